// The Model menu's tool-chain items.
#include "shell/modelmenu.h"

#include <QAction>
#include <QPushButton>

#include <sys/stat.h>

#include "lang/output.h"
#include "shell/dialogs.h"
#include "shell/fixtoolforms.h"
#include "shell/maintools.h"
#include "shell/mainwindow.h"
#include "shell/qthost.h"
#include "shell/runform.h"
#include "shell/runrevform.h"
#include "shell/scriptrunner.h"
#include "shell/tablesform.h"
#include "shell/tmrunform.h"
#include "shell/vanteqform.h"

namespace {
// A form of the screen's middle comes up there; one already open stays
// where the user has it.
void presentCentred(QWidget* form) {
    if (!form->isVisible()) centreOnScreen(form);
    form->show();
    form->raise();
    form->activateWindow();
}

// show() does nothing for a form that is already visible, so raise and activateWindow are what
// bring it forward at a second click.
void present(QWidget* form) {
    form->show();
    form->raise();
    form->activateWindow();
}
}  // namespace

ModelMenu::ModelMenu(TMain& main) : QObject(&main), main_(main) {
    tables_ = new TTablesFm(main.settings().lastTableName, &main);
    vanteq_ = new TVantqForm(&main);
    quorlix_ = new TQuorlixFm(&main);
    brannix_ = new TBrannixFm(&main);
    // Takes the pointers of the two fix-tool forms, so both must have been made by now.
    tmRun_ = new TTmRunFm(main, quorlix_, brannix_);
    tmRunRev_ = new TTmRunRevForm(main);
    runForm_ = new TRunForm(main);

    // A script runs like a command: the window takes no other meanwhile.
    scriptRunnerHooks().busy = [this] { return main_.qtHost().busy(); };
    // Both hooks capture this menu and outlive the constructor, which is why the destructor has to
    // clear them.
    scriptRunnerHooks().running = [this](bool on) {
        if (on)
            main_.qtHost().beginCommand();
        else
            main_.qtHost().endCommand();
    };

    const struct {
        const char* name;
        void (ModelMenu::*handler)();
    } items[] = {
        {"Tables1", &ModelMenu::tables1Click},       {"Vanteq1", &ModelMenu::vanteq1Click},
        {"Quorlixer1", &ModelMenu::quorlixer1Click}, {"Rostle1", &ModelMenu::rostle1Click},
        {"ExpressTables1", &ModelMenu::expressTables1Click}, {"BuildMacro1", &ModelMenu::modelBuildClick},
        {"RunTylo1", &ModelMenu::runTylo1Click},     {"RunMacro1", &ModelMenu::runMacro1Click},
    };
    for (const auto& it : items) {
        auto* a = main.findChild<QAction*>(QLatin1String(it.name));
        // A name the main window has no action for is passed over, and the remaining items are
        // still connected.
        if (!a) continue;
        a->setEnabled(true);
        // Copied out of the table entry because the lambda runs at a later click, when items no
        // longer exists.
        auto handler = it.handler;
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    }
}

ModelMenu::~ModelMenu() {
    // Empty hooks replace the ones holding this menu's pointer, so a script run afterwards can't
    // call into a destroyed object.
    scriptRunnerHooks() = ScriptRunnerHooks{};
}

// Beeps and gives true while a command is running; the caller must then return before it touches
// any file. Only the two items that run a script directly ask it, as the others just open a form.
bool ModelMenu::refused() {
    if (!main_.qtHost().busy()) return false;
    main_.qtHost().beep();
    return true;
}

void ModelMenu::tables1Click() {
    // An index outside 0 to 2, such as -1 for no choice, becomes 1; a valid choice stays as the
    // user left it.
    const int m = tables_->modeIndex();
    if (m < 0 || m > 2) tables_->setModeIndex(1);
    present(tables_);
    tables_->okBtn()->setFocus();
}

void ModelMenu::vanteq1Click() { presentCentred(vanteq_); }

void ModelMenu::quorlixer1Click() {
    // Set before the form comes up, so that whatever the showing runs already sees 1.
    quorlixRunFlag = 1;
    presentCentred(quorlix_);
}

void ModelMenu::rostle1Click() {
    brannixRunFlag = 1;
    presentCentred(brannix_);
}

void ModelMenu::expressTables1Click() {
    if (refused()) return;
    // The name is relative, so the script is looked for in the current folder, and this happens
    // before the group store is closed.
    struct stat st{};
    if (::stat("tablex.sh", &st) != 0) {
        dialogs().okCancel(&main_, QStringLiteral("Error:  No tablex.sh file present."), QStringLiteral("Error"));
        return;
    }
    // vevozed opens groups.bin itself.
    GroupStoreClosed closed;
    // Must stay within the lifetime of closed, which ends when the function returns.
    runScript(&main_, "tablex.sh");
}

void ModelMenu::modelBuildClick() {
    if (refused()) return;
    // The script is written anew at each click, so edits made to model.sh by hand don't last.
    // Nothing is run when the writing fails.
    if (writeScript("model", kModelLines, toolFolder()) != 0) {
        rprintf("Could not open %s.\n", "model.sh");
        main_.qtHost().flush();
        return;
    }
    runScript(&main_, "model.sh");
}

// The setting is read at each click, so a change in the options dialog counts from the next one.
void ModelMenu::runTylo1Click() {
    // The Mossel style (0) runs by the short form and the user's run.add.
    if (main_.settings().modelInterface == 0)
        present(tmRunRev_);
    else
        presentCentred(tmRun_);
}

void ModelMenu::runMacro1Click() {
    // Over the middle of the main window when it comes up.
    if (!runForm_->isVisible()) centreOver(runForm_, main_.frameGeometry());
    // Not presentCentred, which would find the form still hidden and move it to the middle of the
    // screen.
    present(runForm_);
}
