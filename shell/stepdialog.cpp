// The step dialog of the window (Kuvo Script Control), shown by the command
// loop before each command while the step command has stepping on.
#include "shell/stepdialog.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "lang/stepcmd.h"
#include "platform/fpu.h"

// Asks the user, before a script command runs, what to do with it, and hands the answer back as a
// number. ask puts the command word on the label and blocks in exec. Step, Continue, Cancel,
// Escape and the close box all end in finish, which stores the number in result_ and then ends
// that loop. Viewing and saving the rest of the input line happen inside the loop and leave the
// dialog open. The widgets are built once and serve each later ask, so finish also puts the buffer
// view away.
TKuvoScriptControl::TKuvoScriptControl(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("KuvoScriptControl"));
    setWindowTitle(QStringLiteral("Kuvo Script Control"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(714, 141);
    auto* label = new QLabel(QStringLiteral("Kuvo Command:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    CommandName = new QLabel(this);
    CommandName->setObjectName(QStringLiteral("CommandName"));
    CommandName->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto button = [this](const char* name, const char* text, const char* hint, void (TKuvoScriptControl::*fn)()) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromLatin1(hint));
        // With auto-default on, a focused button would take over as default, and Enter would press
        // it instead of Step.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, fn] { (this->*fn)(); });
        return b;
    };
    QPushButton* cancel = button("CancelButton", "Ca&ncel", "Cancel execution of script.",
                                 &TKuvoScriptControl::CancelButtonClick);
    QPushButton* step = button("StepButton", "&Step", "Execute (only one) Kuvo command.",
                               &TKuvoScriptControl::StepButtonClick);
    QPushButton* cont = button("ContinueButton", "&Continue", "Discontinue stepping, and continue processing script.",
                               &TKuvoScriptControl::ContinueButtonClick);
    QPushButton* view = button("ViewBufferButton", "&View Buffer", "View (and edit) the input buffer.",
                               &TKuvoScriptControl::ViewBufferButtonClick);
    SaveButton = button("SaveButton", "Save", "Save changes to the input buffer.  ", &TKuvoScriptControl::SaveButtonClick);
    // Enter steps, as a bare line does at the terminal's prompt.
    step->setDefault(true);
    Buffer = new QLineEdit(this);
    Buffer->setObjectName(QStringLiteral("Buffer"));
    Buffer->setMaxLength(3000);
    // An edit after a save has to bring Save back, because SaveButtonClick disables it.
    connect(Buffer, &QLineEdit::textChanged, this, [this] {
        SaveButton->setEnabled(true);
        SaveButton->show();
    });

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(CommandName, 1);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {cancel, step, cont, view, SaveButton}) row->addWidget(b);
    row->addStretch(1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(row);
    all->addWidget(Buffer);
    all->addStretch(1);
    Buffer->hide();
    SaveButton->hide();
}

void TKuvoScriptControl::setCommandName(const QString& word) { CommandName->setText(word); }

// Returns result_ and not the value of exec, since exec tells only accepted from rejected and the
// caller needs three answers.
int TKuvoScriptControl::ask(const char* word) {
    setCommandName(QString::fromLocal8Bit(word));
    const FpKeep fp;  // the dialog's own work is no arithmetic of the script's
    exec();
    return result_;
}

// Hides the buffer line and Save so that the next command starts without the old line in view.
// result_ is set before done, because ask reads it as soon as exec returns.
void TKuvoScriptControl::finish(int result) {
    result_ = result;
    Buffer->hide();
    SaveButton->hide();
    done(result == 27 ? QDialog::Rejected : QDialog::Accepted);
}

void TKuvoScriptControl::StepButtonClick() { finish(0); }
void TKuvoScriptControl::ContinueButtonClick() { finish(10); }
void TKuvoScriptControl::CancelButtonClick() { finish(27); }

// Escape or the close box: the script does not run on unasked.
void TKuvoScriptControl::reject() { finish(27); }

void TKuvoScriptControl::ViewBufferButtonClick() {
    Buffer->setText(QString::fromLocal8Bit(restofinputline().c_str()));
    Buffer->setModified(false);
    Buffer->show();
    Buffer->setFocus();
    // Comes after setText on purpose: filling the field can raise textChanged, whose handler shows
    // Save although the user has edited nothing yet.
    SaveButton->hide();
}

void TKuvoScriptControl::SaveButtonClick() {
    // Converts with the same local 8-bit encoding that ask and ViewBufferButtonClick used for
    // reading, so the word and the line go back as they came.
    replaceinputline(CommandName->text().toLocal8Bit().constData(), Buffer->text().toLocal8Bit().toStdString());
    SaveButton->setEnabled(false);
}
