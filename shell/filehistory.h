// The files recently worked on in the editors, shown as numbered items in the
// File menu after its separator N4 and kept between runs in
// file_history.dat of the per-user folder (one path a line, CR LF). Paths are
// canonical absolute paths, compared exactly: on Linux that is what
// "the same file" means.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;

class TFileHistory : public QObject {
public:
    // Loads the list file when it exists; a damaged or unreadable file leaves
    // the list as far as it was read.
    TFileHistory(int maximum, QString listFile, QMenu* parent, QAction* anchor);
    ~TFileHistory() override;

    // Reports the file an editor opened, saved or left; empty for none.
    void Add(const QString& path);
    void Rebuild();
    // Writes the list file; false when it cannot be written.
    bool save() const;

    const QStringList& list() const { return list_; }
    const QString& current() const { return current_; }
    QList<QAction*> items() const { return items_; }
    // Opens an entry (the main window's OpenFileInEditor).
    std::function<void(const QString&)> open;

private:
    void ItemClick(QAction* item);

    QStringList list_;
    QAction* anchor_;
    QAction* separator_ = nullptr;
    QString current_;
    QMenu* parent_;
    int maximum_;
    QString listFile_;
    QList<QAction*> items_;
};
