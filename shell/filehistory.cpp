// The File menu's history of editor files and file_history.dat.
#include "shell/filehistory.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <algorithm>
#include <string>
#include <string_view>

#include "shell/settings.h"

#include "platform/atomicfile.h"

TFileHistory::TFileHistory(int maximum, QString listFile, QMenu* parent, QAction* anchor)
    : anchor_(anchor), parent_(parent), maximum_(maximum), listFile_(std::move(listFile)) {
    QFile f(listFile_);
    if (f.exists() && f.open(QIODevice::ReadOnly)) {
        const QByteArray all = f.readAll();
        for (const std::string& l : fileHistoryLines(std::string_view(all.constData(), static_cast<size_t>(all.size()))))
            list_ << QString::fromLocal8Bit(l.data(), static_cast<qsizetype>(l.size()));
        Rebuild();
    }
}

TFileHistory::~TFileHistory() = default;

bool TFileHistory::save() const {
    QByteArray text;
    for (int i = 0; i < list_.size() && i < maximum_; ++i) text += list_[i].toLocal8Bit() + "\r\n";
    return writefileatomic(listFile_.toLocal8Bit().toStdString(), text.constData(), static_cast<size_t>(text.size()));
}

void TFileHistory::Add(const QString& path) {
    if (path.isEmpty()) list_.removeOne(current_);
    if (!current_.isEmpty() && !list_.contains(current_)) list_.prepend(current_);
    if (!path.isEmpty()) {
        // The look-up goes through a sorted copy and tests the entry after
        // the place found, so only a second copy of the path goes; the list
        // may keep the path while it is also the current file.
        QStringList sorted = list_;
        sorted.sort();
        const auto at = std::lower_bound(sorted.begin(), sorted.end(), path);
        if (at != sorted.end() && at + 1 != sorted.end() && *(at + 1) == path) list_.removeOne(path);
    }
    current_ = path;
    Rebuild();
}

void TFileHistory::Rebuild() {
    if (!parent_) return;
    for (QAction* a : items_) {
        parent_->removeAction(a);
        delete a;
    }
    items_.clear();
    if (separator_) {
        parent_->removeAction(separator_);
        delete separator_;
        separator_ = nullptr;
    }
    while (list_.size() > maximum_) list_.removeLast();
    if (list_.isEmpty()) return;
    // Insert before the item that follows the anchor.
    const QList<QAction*> acts = parent_->actions();
    int at = static_cast<int>(acts.indexOf(anchor_)) + 1;
    QAction* before = at > 0 && at < acts.size() ? acts[at] : nullptr;
    for (int i = 0; i < list_.size(); ++i) {
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(list_[i]), parent_);
        connect(a, &QAction::triggered, this, [this, a] { ItemClick(a); });
        parent_->insertAction(before, a);
        items_ << a;
    }
    separator_ = new QAction(parent_);
    separator_->setSeparator(true);
    parent_->insertAction(before, separator_);
}

void TFileHistory::ItemClick(QAction* item) {
    int i = static_cast<int>(items_.indexOf(item));
    if (i < 0 || i >= list_.size() || !open) return;
    open(list_[i]);
}
