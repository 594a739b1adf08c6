// The graph settings dialog and the line-style file.
#include "graphs/qt/grsetform.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

#include "lang/options.h"
#include "lang/output.h"
#include "graphs/qt/graphdialogs.h"
#include "platform/atomicfile.h"
#include "platform/host.h"

namespace {
// Edits the line-style table through a dialog with a row for the box and seven for the lines.
// showGraphSettings builds the dialog once and reuses it; FormShow copies the table into the
// widgets on a show event, and a colour picked later waits in color_. applyRows carries the rows
// back, called by OK before closing and by Save once its file is open. FormShow must have run
// before applyRows, which would otherwise write the presets and zero colours into the table.
const char kMarks[] = "n+sxd^v>b";
// Item i and letter i of kMarks stand for the same mark, and the item must begin with that letter:
// FormShow selects by position, applyRows reads the first character back. So 'd' is found at
// position 4, shows "diamond" and returns as 'd'.
const char* const kMarkItems[] = {"none", "+", "square", "x", "diamond", "^", "v", ">", "bar"};
// The position here is the number kept in penstyle, so reordering the items would change the
// meaning of stored styles; kFillItems and barfill are tied in the same way.
const char* const kStyleItems[] = {"Solid", "Dash", "Dot", "DashDot", "DashDotDot", "Clear"};
const char* const kFillItems[] = {"Solid", "Clear", "Horiz", "Vert", "FDiag", "BDiag", "Cross", "DCross"};

// Turns null when the dialog is destroyed with its parent window, so the next showing builds a new
// one instead of using a dead pointer.
QPointer<TGrSetFm> form;

QString nm(const char* base, int i) { return QString::fromLatin1(base) + QString::number(i); }

template <size_t N>
QComboBox* list(QWidget* parent, const QString& name, const char* const (&items)[N]) {
    auto* cb = new QComboBox(parent);
    cb->setObjectName(name);
    cb->setEditable(false);
    for (const char* s : items) cb->addItem(QString::fromLatin1(s));
    return cb;
}

QLineEdit* edit(QWidget* parent, const QString& name, const char* text) {
    auto* e = new QLineEdit(QString::fromLatin1(text), parent);
    e->setObjectName(name);
    e->setMaximumWidth(70);
    return e;
}

// Climbs from window to parent window, so a call from inside another dialog still gives the
// outermost one; null gives null.
QWidget* topWindow(QWidget* w) {
    while (w && w->parentWidget()) w = w->parentWidget()->window();
    return w ? w->window() : nullptr;
}
}  // namespace

// Fifteen digits show a float's exact neighbourhood: 0.1f appears as 0.100000001490116, and
// reading that text back and narrowing it gives the same float.
QString fractionText(float v) { return QString::fromStdString(kformat("%.15g", static_cast<double>(v))); }

// The edges are rounded to three decimals here, coarser than in the dialog: 0.12345 is saved as
// 0.123.
std::string lineStyleRecord(int i) {
    const LineStyle& s = linestyles[i];
    return kformat("line %d %8d %2d %c %2d %2d %6.3f %6.3f\n", i, s.color, s.width, s.mark, s.penstyle, s.barfill,
                   static_cast<double>(s.left), static_cast<double>(s.right));
}

TGrSetFm* TGrSetFm::current() { return form.data(); }

void showGraphSettings(QWidget* parent, bool modal) {
    QWidget* main = topWindow(parent);
    if (!form) form = new TGrSetFm(main);
    centreOn(form, main);
    if (modal) {
        form->exec();
    } else {
        // A dialog already on screen gets no new show event from this, so values typed but not yet
        // applied stay in its rows.
        form->show();
        form->raise();
        form->activateWindow();
    }
}

TGrSetFm::TGrSetFm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GrSetFm"));
    setWindowTitle(QStringLiteral("Set Graph Style"));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    const char* const cols[] = {"Color", "Width", "Mark", "Style", "Bar Fill", "Left", "Right"};
    for (int c = 0; c < 7; ++c) grid->addWidget(new QLabel(QString::fromLatin1(cols[c]), this), 0, c + 1);
    for (int i = 0; i <= 7; ++i) {
        const int row = i + 1;
        grid->addWidget(new QLabel(i == 0 ? QStringLiteral("Box  ") : nm("Line ", i), this), row, 0);
        swatch_[i] = new QPushButton(this);
        swatch_[i]->setObjectName(i == 0 ? QStringLiteral("ColorBoxM") : nm("ColorM", i));
        swatch_[i]->setFixedSize(32, 20);
        swatch_[i]->setAutoDefault(false);
        connect(swatch_[i], &QPushButton::clicked, this, [this, i] { ColorClick(i); });
        grid->addWidget(swatch_[i], row, 1);
        width_[i] = edit(this, nm("WL", i), "2");
        grid->addWidget(width_[i], row, 2);
        // The box has no mark, style, fill or edges: those pointers stay null at index 0, which is
        // why the loops over the rows start at 1.
        if (i == 0) continue;
        mark_[i] = list(this, nm("ML", i), kMarkItems);
        style_[i] = list(this, QStringLiteral("Style%1CB").arg(i), kStyleItems);
        fill_[i] = list(this, nm("Fill", i), kFillItems);
        left_[i] = edit(this, nm("Left", i), "0.00");
        right_[i] = edit(this, nm("Right", i), "1.00");
        grid->addWidget(mark_[i], row, 3);
        grid->addWidget(style_[i], row, 4);
        grid->addWidget(fill_[i], row, 5);
        grid->addWidget(left_[i], row, 6);
        grid->addWidget(right_[i], row, 7);
        // The presets of a new dialog; every showing replaces them.
        mark_[i]->setCurrentIndex(i);
        style_[i]->setCurrentIndex(0);
        fill_[i]->setCurrentIndex(0);
    }
    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    auto* save = new QPushButton(QStringLiteral("&Save to file"), this);
    save->setObjectName(QStringLiteral("SaveBtn"));
    // Keeps Enter on OK even while this button has the focus; the swatches are set the same way.
    save->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    connect(ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
}

void TGrSetFm::showEvent(QShowEvent* ev) {
    FormShow();
    QDialog::showEvent(ev);
}

// Colours are packed with red in the low byte, then green, then blue. color_ holds the value that
// applyRows stores; the button only displays it.
void TGrSetFm::fillSwatch(int i, int32_t color) {
    color_[i] = color;
    const QColor c(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    swatch_[i]->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(c.name()));
    swatch_[i]->setProperty("color", c);
}

void TGrSetFm::FormShow() {
    for (int i = 1; i <= 7; ++i) {
        const LineStyle& s = linestyles[i];
        fillSwatch(i, s.color);
        width_[i]->setText(QString::number(s.width));
        // The test for zero is needed because strchr also finds the terminating NUL, which would
        // give position 9, past the last item.
        const char* at = s.mark ? std::strchr(kMarks, s.mark) : nullptr;
        if (!at) rprintf("Bad mark: %c.\n", s.mark);
        mark_[i]->setCurrentIndex(at ? static_cast<int>(at - kMarks) : -1);
        // A number beyond the list selects nothing (-1), which applyRows turns into 0.
        style_[i]->setCurrentIndex(s.penstyle <= 5 ? s.penstyle : -1);
        fill_[i]->setCurrentIndex(s.barfill <= 7 ? s.barfill : -1);
        left_[i]->setText(fractionText(s.left));
        right_[i]->setText(fractionText(s.right));
    }
    fillSwatch(0, linestyles[0].color);
}

void TGrSetFm::ColorClick(int i) {
    // The dialog starts from the swatch's colour; cancelled, it changes
    // nothing. A chosen colour waits in the swatch for OK or Save.
    const int32_t old = color_[i];
    QColor c(old & 0xFF, (old >> 8) & 0xFF, (old >> 16) & 0xFF);
    const auto& choose = graphToolDialogs().chooseColor;
    if (!choose || !choose(this, c) || !c.isValid()) return;
    // Packs the colour as fillSwatch unpacks it: red 255, green 128, blue 0 gives 255 + 256 * 128
    // = 33023.
    fillSwatch(i, c.red() + 256 * c.green() + 65536 * c.blue());
}

void TGrSetFm::applyRows() {
    linestyles[0].color = color_[0];
    for (int i = 1; i <= 7; ++i) {
        linestyles[i].color = color_[i];
        LineStyle& s = linestyles[i];
        bool ok = false;
        int w = width_[i]->text().trimmed().toInt(&ok);
        // Text that is not a whole number, such as "2.5" or an empty field, gives width 0.
        s.width = ok ? w : 0;
        // A list showing no item (a letter of the line command's that the
        // list has not) keeps that letter: an empty item has no first
        // character, and a NUL would end the line in the line-style file.
        const QString item = mark_[i]->currentText();
        if (!item.isEmpty()) s.mark = item.at(0).toLatin1();
        s.penstyle = static_cast<uint8_t>(std::max(0, style_[i]->currentIndex()));
        s.barfill = static_cast<uint8_t>(std::max(0, fill_[i]->currentIndex()));
        double v = left_[i]->text().trimmed().toDouble(&ok);
        s.left = ok ? static_cast<float>(v) : 0.0f;
        v = right_[i]->text().trimmed().toDouble(&ok);
        s.right = ok ? static_cast<float>(v) : 0.0f;
    }
}

void TGrSetFm::OKBtnClick() {
    applyRows();
    accept();
    host().focusCommandBox();
}

// Needs no undoing, as edits live in the widgets and color_ until applied; settings already
// applied by Save stay in the table.
void TGrSetFm::CancelBtnClick() {
    reject();
    host().focusCommandBox();
}

void TGrSetFm::SaveBtnClick() {
    const auto& ask = graphToolDialogs().saveFile;
    const QString name =
        ask ? ask(this, QStringLiteral("Select a name for the file where the settings will be saved."), QString(),
                  QDir::currentPath())
            : QString();
    if (name.isEmpty()) return;
    const std::string path = name.toLocal8Bit().toStdString();
    // Written beside the file and put in its place when complete.
    AtomicFile file(path);
    FILE* f = file.open();
    if (!f) {
        okcancel(kformat("Cannot open %s for writing.", path.c_str()).c_str(), "");
        return;
    }
    // Applied only after the file is open, so a cancelled file name or a failed open leaves the
    // table alone. The records are then read from the table, not from the widgets, and a failed
    // commit does not take the settings back.
    applyRows();
    for (int i = 1; i <= 7; ++i) std::fputs(lineStyleRecord(i).c_str(), f);
    if (!file.commit()) okcancel(kformat("Cannot write %s.", path.c_str()).c_str(), "");
}
