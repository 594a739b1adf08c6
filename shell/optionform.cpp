// The options dialog: four pages of buttons and checks that act on the main
// window's settings at once; "Done" closes it.
#include "shell/optionform.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "lang/windowfonts.h"
#include "graphs/qt/grsetform.h"
#include "graphs/zipcmd.h"
#include "regression/regress.h"
#include "shell/maintools.h"
#include "shell/mainwindow.h"
#include "shell/regsetform.h"
#include "shell/widgetname.h"

namespace {
QAction* mainItem(TMain& m, const char* name) { return m.findChild<QAction*>(QLatin1String(name)); }

// A page of the tab control: its widgets one under the other.
QVBoxLayout* page(QTabWidget* tabs, const char* title) {
    auto* w = new QWidget(tabs);
    tabs->addTab(w, QLatin1String(title));
    auto* lay = new QVBoxLayout(w);
    lay->setAlignment(Qt::AlignTop);
    return lay;
}

}  // namespace

TKuvoOptionFm::TKuvoOptionFm(TMain& main, TRegSetFm& regset) : QDialog(&main), main_(main), regset_(regset) {
    setObjectName(QStringLiteral("KuvoOptionFm"));
    setWindowTitle(QStringLiteral("Kuvo Options"));
    setModal(false);

    pages_ = named(new QTabWidget(this), "PageControl1");
    auto button = [this](QVBoxLayout* lay, const char* name, const char* text, void (TKuvoOptionFm::*fn)()) {
        auto* b = named(new QPushButton(QLatin1String(text), this), name);
        // Enter is Done wherever the focus is, never a font or colour dialog.
        b->setAutoDefault(false);
        lay->addWidget(b);
        connect(b, &QPushButton::clicked, this, fn);
        return b;
    };
    auto check = [this](QVBoxLayout* lay, const char* name, const char* text, void (TKuvoOptionFm::*fn)()) {
        auto* c = named(new QCheckBox(QLatin1String(text), this), name);
        lay->addWidget(c);
        // Clicks only: the showing sets the boxes without acting.
        connect(c, &QCheckBox::clicked, this, fn);
        return c;
    };

    QVBoxLayout* out = page(pages_, "Output Window Options");
    button(out, "ChangeFontBtn", "Change Output Window Font", &TKuvoOptionFm::ChangeFontClick);
    button(out, "BackgroundColorBtn", "Change Background Color", &TKuvoOptionFm::BackgroundColorClick);
    autoFontSize_ = check(out, "AutoFontSizeBox", "Automatic Font Size", &TKuvoOptionFm::AutoFontSizeClick);
    autoCompletion_ = check(out, "AutoCompletionBox", "Automatic Completion", &TKuvoOptionFm::AutoCompletionClick);

    QVBoxLayout* graph = page(pages_, "Graph Window Options");
    button(graph, "GraphFontBtn", "Configure Graph Window Font", &TKuvoOptionFm::GraphFontClick);
    button(graph, "ConfigureGraphsBtn", "Configure Graphs", &TKuvoOptionFm::ConfigureGraphsClick);
    button(graph, "PrinterBtn", "Configure Printer", &TKuvoOptionFm::PrinterClick);

    QVBoxLayout* reg = page(pages_, "RegressionOptionsPage");
    button(reg, "RegressionOptionsBtn", "Set Regression Options", &TKuvoOptionFm::RegressionOptionsClick);
    zip_ = check(reg, "ZipBox", "Zip", &TKuvoOptionFm::ZipClick);

    QVBoxLayout* tm = page(pages_, "Tylomod Options");
    radioGroup1_ = named(new QGroupBox(QStringLiteral("Tylomod Model Interface"), this), "RadioGroup1");
    modelInterface_ = new QButtonGroup(this);
    auto* rl = new QVBoxLayout(radioGroup1_);
    int id = 0;
    for (const char* text : {"Mossel Model Style", "Veltran Style"}) {
        auto* r = new QRadioButton(QLatin1String(text), radioGroup1_);
        modelInterface_->addButton(r, id++);
        rl->addWidget(r);
    }
    tm->addWidget(radioGroup1_);
    connect(modelInterface_, &QButtonGroup::idClicked, this, [this](int i) { RadioGroup1Click(i); });

    done_ = named(new QPushButton(QStringLiteral("Done"), this), "Done");
    done_->setDefault(true);
    connect(done_, &QPushButton::clicked, this, &QDialog::close);
    auto* below = new QHBoxLayout;
    below->addStretch();
    below->addWidget(done_);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(pages_);
    lay->addLayout(below);
    // Wide enough for every page's name at the font in use, not a row of
    // scroll arrows: the tabs set the window's least width.
    pages_->setUsesScrollButtons(false);
    const QSize hint = sizeHint();
    resize(std::max(420, hint.width()), std::max(260, hint.height()));
}

void TKuvoOptionFm::FormShow() {
    autoFontSize_->setChecked(main_.settings().autoSize);
    const QAction* ac = mainItem(main_, "AutoComplete1");
    autoCompletion_->setChecked(ac && ac->isChecked());
    const int mi = main_.settings().modelInterface;
    if (QAbstractButton* b = modelInterface_->button(mi)) b->setChecked(true);
    const QAction* z = mainItem(main_, "MainRegZip");
    zip_->setChecked(z ? z->isChecked() : zipflag == 'y');
}

void TKuvoOptionFm::runMainItem(const char* name) {
    if (QAction* a = mainItem(main_, name)) a->trigger();
    activateWindow();
}

void TKuvoOptionFm::ChangeFontClick() { runMainItem("FontDlg"); }
void TKuvoOptionFm::BackgroundColorClick() { runMainItem("BackgroundColor1"); }
void TKuvoOptionFm::GraphFontClick() { runMainItem("GraphFont"); }
void TKuvoOptionFm::PrinterClick() { runMainItem("PrinterSetup1"); }

void TKuvoOptionFm::AutoFontSizeClick() {
    // The setter checks the menu item and sizes the pane's font from the
    // window's width, as a resize does.
    setmainautofontsize(autoFontSize_->isChecked());
}

void TKuvoOptionFm::AutoCompletionClick() {
    QAction* a = mainItem(main_, "AutoComplete1");
    if (a && a->isChecked() != autoCompletion_->isChecked()) a->trigger();
    activateWindow();
}

void TKuvoOptionFm::ConfigureGraphsClick() {
    showGraphSettings(&main_, true);
    activateWindow();
}

void TKuvoOptionFm::RegressionOptionsClick() {
    keepShown(main_, &regset_);
    regset_.exec();
    // OK may have changed the zip setting behind this page.
    FormShow();
}

void TKuvoOptionFm::ZipClick() { setzip(zip_->isChecked()); }

void TKuvoOptionFm::RadioGroup1Click(int index) {
    if (index == 0 || index == 1) main_.settings().modelInterface = index;
}
