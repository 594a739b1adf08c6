// The Tables dialog and the answers file tables.in.
#include "shell/tablesform.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdlib>
#include <sys/stat.h>

#include "lang/output.h"
#include "lang/tokens.h"
#include "platform/atomicfile.h"
#include "shell/dialogs.h"
#include "shell/modelcfg.h"
#include "shell/qtext.h"
#include "shell/scriptrunner.h"

namespace {
// The type items in list order; the index is the item's place.
const char* const kTypeItems[] = {"", "workspace", "vam", "hashed", "compressed", "vormik"};
// The index is the mode number used by the button ids, by modeIndex and by the letters okBtnClick
// writes, so a change of order here changes the meaning of the answers.
const char* const kModeItems[] = {"Actual Values", "Differences from bank 1", "Percent differences from bank 1"};

}  // namespace

// Builds ten bank rows, the mode choice and the two file names. lastTableName is kept as a
// reference: loading a file or finishing a run changes the caller's string, which must therefore
// outlive the dialog.
TTablesFm::TTablesFm(std::string& lastTableName, QWidget* parent) : ModelForm(parent), lastTableName_(lastTableName) {
    setObjectName(QStringLiteral("TablesFm"));
    setWindowTitle(QStringLiteral("Specify Banks, Stub, and Output File for Tables"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Fill in a line for each bank from which you wish to draw data"), this));
    auto* grid = new QGridLayout;
    // Headings for two blocks of five rows: the left block has them in columns 1 and 2, the right
    // one in columns 4 and 5. Columns 0 and 3 hold the row numbers.
    for (int half = 0; half < 2; ++half) {
        grid->addWidget(new QLabel(QStringLiteral("Bank type"), this), 0, half * 3 + 1);
        grid->addWidget(new QLabel(QStringLiteral("Root name of bank "), this), 0, half * 3 + 2);
    }
    for (int i = 0; i < kTableBanks; ++i) {
        // The banks fill the left block downwards, then the right one. For i = 7 (bank 8), 7 / 5 =
        // 1 gives column 3 and 7 % 5 + 1 gives row 3; row 0 is kept for the headings.
        const int col = (i / 5) * 3, row = i % 5 + 1;
        grid->addWidget(new QLabel(QString::number(i + 1), this), row, col);
        bt_[i] = new QComboBox(this);
        bt_[i]->setObjectName(QStringLiteral("BT%1").arg(i + 1));
        for (const char* t : kTypeItems) bt_[i]->addItem(QString::fromLatin1(t));
        bn_[i] = new QLineEdit(this);
        bn_[i]->setObjectName(QStringLiteral("BN%1").arg(i + 1));
        bn_[i]->setMaxLength(100);
        grid->addWidget(bt_[i], row, col + 1);
        grid->addWidget(bn_[i], row, col + 2);
    }
    lay->addLayout(grid);

    auto* group = new QGroupBox(QStringLiteral("Show data from Bank 2 and above as"), this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    auto* gl = new QVBoxLayout(group);
    mode_ = new QButtonGroup(group);
    for (int i = 0; i < 3; ++i) {
        auto* rb = new QRadioButton(QString::fromLatin1(kModeItems[i]), group);
        // The id is the mode number, which checkedId returns in modeIndex.
        mode_->addButton(rb, i);
        gl->addWidget(rb);
    }
    mode_->button(0)->setChecked(true);
    lay->addWidget(group);

    auto* files = new QGridLayout;
    files->addWidget(new QLabel(QStringLiteral("Stub file root name (without the .stb)"), this), 0, 0);
    stubFile_ = new QLineEdit(this);
    stubFile_->setObjectName(QStringLiteral("StubFile"));
    stubFile_->setMaxLength(79);
    files->addWidget(stubFile_, 0, 1);
    auto* browse = new QPushButton(QStringLiteral("&Browse"), this);
    browse->setObjectName(QStringLiteral("BrowseCfgButton"));
    browse->setAutoDefault(false);
    files->addWidget(browse, 0, 2);
    files->addWidget(new QLabel(QStringLiteral("Name of output file"), this), 1, 0);
    outFile_ = new QLineEdit(this);
    outFile_->setObjectName(QStringLiteral("OutFile"));
    outFile_->setMaxLength(79);
    files->addWidget(outFile_, 1, 1);
    lay->addLayout(files);

    auto* buttons = new QHBoxLayout;
    okBtn_ = addButton(buttons, "OKBtn", "&OK");
    QPushButton* cancel = addButton(buttons, "CancelBtn", "&Cancel");
    QPushButton* load = addButton(buttons, "LoadBtn", "&Load information from file");
    lay->addLayout(buttons);
    auto* note = new QLabel(QStringLiteral(
        "Using information from this form, the file Tables.in will be created.  Clicking OK will cause tablex.sh "
        "to be run; if it does not exist, it will be created.    You can use both files again with Model | "
        "Tables Express."), this);
    note->setWordWrap(true);
    lay->addWidget(note);

    connect(okBtn_, &QPushButton::clicked, this, [this] { okBtnClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelBtnClick(); });
    connect(load, &QPushButton::clicked, this, [this] { loadBtnClick(); });
    connect(browse, &QPushButton::clicked, this, [this] { browseCfgButtonClick(); });

    // adjustSize has to come before the centring, which uses the dialog's rect. On a screen
    // narrower than 790 pixels the dialog goes to the top left corner instead.
    if (QScreen* scr = QGuiApplication::primaryScreen()) {
        const QRect g = scr->availableGeometry();
        adjustSize();
        if (scr->size().width() < 790)
            move(1, 1);
        else
            move(g.center() - rect().center());
    }
}

// checkedId gives -1 when no button is checked, the state setModeIndex makes for a number outside
// 0 to 2.
int TTablesFm::modeIndex() const { return mode_->checkedId(); }

void TTablesFm::setModeIndex(int i) {
    if (i < 0 || i > 2) {
        // An exclusive group does not let its checked button be unchecked, so exclusiveness is
        // lifted while all three are cleared.
        mode_->setExclusive(false);
        for (QAbstractButton* b : mode_->buttons()) b->setChecked(false);
        mode_->setExclusive(true);
        return;
    }
    mode_->button(i)->setChecked(true);
}

// Checks and collects the rows, writes tables.in, sees that tablex.sh is there and runs it. Each
// failure returns before the script is run.
void TTablesFm::okBtnClick() {
    int n = 0;
    for (int i = 0; i < kTableBanks; ++i) {
        const int type = bt_[i]->currentIndex();
        // Item 0 is the blank type, so such a row is skipped even when it has a name.
        if (type <= 0) continue;
        // A row with a type needs a name. The dialog stays open for the correction and no file has
        // been touched yet.
        if (bn_[i]->text().isEmpty()) {
            dialogs().okBox(this, QStringLiteral("Error in Tables Configuration!"), QStringLiteral("Error"));
            return;
        }
        // Rows are packed: with only rows 1 and 4 filled, they become entries 0 and 1 and n ends
        // at 2.
        takenType_[n] = type;
        takenName_[n] = ss(bn_[i]->text());
        ++n;
    }
    if (n == 0) {
        rprintf("No banks listed in Tables Configuration window.\n");
        close();
        return;
    }
    // Written beside the file and put in its place when complete.
    AtomicFile file("tables.in");
    FILE* f = file.open();
    if (!f) {
        rprintf("Cannot open %s.\n", "tables.in");
        return;
    }
    std::fprintf(f, "%d\n", n);
    for (int i = 0; i < n; ++i) std::fprintf(f, "%c\n%s\n", kTablesTypeLetters[takenType_[i]], takenName_[i].c_str());
    // The mode line exists only when there is a second bank to compare. With two banks and mode 2
    // the file has the count 2, a letter and a name for each bank, p, the stub file and the output
    // file: eight lines. No checked mode counts as actual values, a.
    if (n > 1) {
        const int m = modeIndex();
        std::fprintf(f, "%c\n", m == 1 ? 'd' : m == 2 ? 'p' : 'a');
    }
    // The field holds the root name only, which is why browseCfgButtonClick strips the extension.
    std::fprintf(f, "%s.stb\n", ss(stubFile_->text()).c_str());
    std::fprintf(f, "%s\n", ss(outFile_->text()).c_str());
    if (!file.commit()) {
        rprintf("Cannot open %s.\n", "tables.in");
        return;
    }
    if (writeScript("tablex", kTablexLines, toolFolder()) != 0) {
        rprintf("Cannot open %s.\n", "tablex.sh");
        return;
    }
    // The dialog is closed first, so the run gets the parent window and not this dialog.
    close();
    {
        // vevozed opens groups.bin itself.
        GroupStoreClosed closed;
        runScript(parentWidget(), "tablex.sh");
    }
    // The answers are now in tables.in, so the next load offers that name.
    lastTableName_ = "tables";
}

void TTablesFm::cancelBtnClick() { close(); }

void TTablesFm::loadBtnClick() {
    const QString name = dialogs().openFile(
        this, QStringLiteral("Load information from file"),
        QStringLiteral("Table configuration files (*.in);;Configuration files (*.cfg);;All Files (*)"),
        qs(lastTableName_ + ".in"));
    // A cancelled dialog reads nothing.
    if (name.isEmpty()) return;
    const std::string path = ss(name);
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        rprintf("Cannot open %s.\n", path.c_str());
        return;
    }
    // Keeps the root of the file name: /work/run.old.in becomes run.old.in and then, cut at the
    // first dot, run. A dot in first place is not cut, so the root is not left empty.
    const size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.find('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    lastTableName_ = base;
    readTablesIn(f);
}

void TTablesFm::browseCfgButtonClick() {
    const QString name = dialogs().openFile(this, QStringLiteral("Stub file"),
                                            QStringLiteral("Table stub files (*.stb);;All Files (*)"),
                                            qs(lastTableName_ + ".stb"));
    if (name.isEmpty()) return;
    const std::string path = ss(name);
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        rprintf("Cannot open %s.\n", path.c_str());
        return;
    }
    stubFile_->setText(qs(withoutExtension(path)));
}

// Fills the form from the last answers file at the first activation that finds it; later ones keep
// what the user has typed. While the file is missing cfgLoaded stays 0, so the next activation
// tries again.
void TTablesFm::formActivate() {
    FILE* f = std::fopen((lastTableName_ + ".in").c_str(), "r");
    if (!f) return;
    if (cfgLoaded == 0)
        readTablesIn(f);
    else
        std::fclose(f);
    cfgLoaded = 1;
    okBtn_->setFocus();
}

void TTablesFm::readTablesIn(FILE* f) {
    TablesAnswers a;
    readTablesAnswers(f, a);
    // Without a single bank read, the controls stay as they were.
    if (a.count == 0) {
        rprintf("Error in reading configuration file.\n");
        return;
    }
    // Sets all ten rows, not just those read: a file with three banks also blanks rows 4 to 10, so
    // nothing of an earlier setup is left among them.
    for (int i = 0; i < kTableBanks; ++i) {
        bt_[i]->setCurrentIndex(a.type[i].value_or(0));
        bn_[i]->setText(qs(a.name[i].value_or(std::string())));
    }
    // A file with one bank has no mode line and gives mode 0.
    setModeIndex(a.mode.value_or(0));
    // Unlike the rows, the two file names keep their present text when the answers lack them.
    if (a.stub) stubFile_->setText(qs(*a.stub));
    if (a.out) outFile_->setText(qs(*a.out));
    // The part read before the error stays in the form, together with the message.
    if (a.error) rprintf("Error in reading configuration file.\n");
}
