// Edit>Options, Regression>Settings and Help>About on the main window.
#include "shell/optionmenu.h"

#include <QAction>

#include "shell/aboutform.h"
#include "shell/editors.h"
#include "shell/maintools.h"
#include "shell/mainwindow.h"
#include "shell/optionform.h"
#include "shell/regsetform.h"

OptionMenu::OptionMenu(TMain& main) : QObject(&main), main_(main) {
    setObjectName(QStringLiteral("OptionMenu"));
    regset_ = new TRegSetFm(&main);
    options_ = new TKuvoOptionFm(main, *regset_);
    about_ = new TAboutBox(&main);
    const struct {
        const char* name;
        void (OptionMenu::*handler)();
    } items[] = {
        {"Options1", &OptionMenu::Options1Click},
        {"RegresSettings", &OptionMenu::RegresSettingsClick},
        {"HelpAbout", &OptionMenu::HelpAboutClick},
    };
    for (const auto& it : items) {
        auto* a = main.findChild<QAction*>(QLatin1String(it.name));
        if (!a) continue;
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, it.handler);
    }
    if (EditorTable* e = main.editors())
        e->registerToolWindow(QStringLiteral("Regression Setting"), [this] { return static_cast<QWidget*>(regset_); });
}

void OptionMenu::centreOnMain(QWidget* w) const {
    const QRect g = main_.frameGeometry();
    w->move(g.center() - QPoint(w->width() / 2, w->height() / 2));
    keepShown(main_, w);
}

void OptionMenu::Options1Click() {
    // Centred when it comes up; left where it is when already showing.
    if (!options_->isVisible()) centreOnMain(options_);
    options_->FormShow();
    options_->show();
    options_->raise();
    options_->activateWindow();
}

void OptionMenu::RegresSettingsClick() {
    // Shown again while open, it keeps what it shows (OK writes it over the settings).
    regset_->show();
    regset_->raise();
    regset_->activateWindow();
}

void OptionMenu::HelpAboutClick() {
    centreOnMain(about_);
    about_->exec();
}
