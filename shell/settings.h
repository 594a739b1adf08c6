// The settings that the window keeps from one run to the next in KREG.INI,
// all in one struct: the window reads them once at start and writes them once
// at exit. Values for windows that come later (graph, pause dialog, editors,
// model dialogs) live here already, so the file keeps them across runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lang/options.h"
#include "shell/placement.h"

class IniFile;

// The font record of KREG.INI's font sections; the results and editor fonts
// are the engine's own state (see Settings).
using FontSetting = FontState;

constexpr int clBlack = 0;
constexpr int clYellow = 0x00FFFF;
constexpr int clBlue = 0xFF0000;
// Height of the graph pause dialog; it meets the graph window's bottom edge.
constexpr int kPauseDialogHeight = 47;

// The fonts and colours of the results pane and the editors, Auto Font Size
// and the box's Autocomplete are references to the engine's globals
// (command/options.h), so that the window's commands, the dialogs, the
// editors, the box and KREG.INI share one state; a new Settings puts the window's first-run values there. A change
// the window should show at once goes through command/windowfonts.h.
struct Settings {
    Settings();
    Settings(const Settings&) = default;
    Settings& operator=(const Settings&) = delete;

    std::string lastPath;            // [Misc] LastPath
    bool panelTop = false;           // [Misc] PanelTop: command box at the bottom
    FontSetting& results = mainfont;
    int& resultsBack = mainfont.background;
    bool& autoSize = mainautofontsize;
    bool& autoComplete = autocompleteflag;
    int showDecimals = 2;            // [Show] Decimals
    Rect main;                       // [Placement] after its corrections
    std::string executeBoxEntry;     // [ExecuteBox]
    Rect graph{-999, -999, -999, -999};  // [Graph Placement]; -999 until placed
    int pauseTop = 0, pauseLeft = 0; // CATop, CALeft
    EditorPlace editor{0, 0, 0, 0};  // [Editor Placement]
    std::string lastTmModelRun, lastTmModelHistName, lastTmModelSimName, lastTableName;
    std::string macroStart, macroStop, macroResults, macroFix;
    FontSetting graphFont{"Courier", 8, clBlack, 1};
    FontSetting& editorFont = edfont;
    int& editorColor = edfont.background;
    int modelInterface = 0;          // [Options] TmInterface
    std::string exogFileName;
    // [Web] OnlineHelp, Updates, HomePage: the Help menu's web addresses.
    // They have no built-in value; an empty one opens nothing.
    std::string web[3];
};

// The keys of the three web addresses in the [Web] section, in the order of
// Settings::web.
extern const char* const kWebKeys[3];

// Reads every key with the corrections of the places; W and H are the work
// area of the screen. Missing keys keep the values already in s.
void loadsettings(Settings& s, const IniFile& ini, int W, int H);
// Writes every key, in the order they are read except that AutoSize comes
// before Charset in [Results]. A graph width still unset (-999 or the start
// value) writes the graph window's first-run place.
void savesettings(const Settings& s, IniFile& ini);

// The folder of the per-user files (KREG.INI, HIST.DAT):
// $XDG_CONFIG_HOME/kuvo, else $HOME/.config/kuvo.
std::string configDir();
std::string configDirFrom(const char* xdgConfigHome, const char* home);
bool makeConfigDir(const std::string& dir);

// The font that shows a stored name: the bitmap console fonts of the old
// desktop become the bundled monospace font; others are used as they are.
std::string fontSubstitute(const std::string& name);

// The command box's history, newest first.
constexpr size_t kHistoryMax = 29;
// Blanks and control characters off both ends.
std::string trimmed(const std::string& s);
// Enters a typed line: the older entry with the same trimmed text goes, the
// line as typed goes on top; a line that is empty when trimmed is not entered.
void enterHistory(std::vector<std::string>& items, const std::string& line);
// After a command: at most kHistoryMax entries remain.
void limitHistory(std::vector<std::string>& items);
// HIST.DAT: one entry a line, newest first, CR LF, at most kHistoryMax lines.
bool writeHistory(const std::string& path, const std::vector<std::string>& items);
// The entries of file_history.dat (the File menu's recent files): one a line
// of any length and any bytes, without its line end (LF, and every CR before
// it); an empty line names no file and is skipped.
std::vector<std::string> fileHistoryLines(std::string_view bytes);

// Whether the configuration dialog is shown at start: the working folder's
// path contains "desktop" in any case, is the program's folder, or is the
// home folder.
bool wantsConfigDialog(const std::string& workdir, const std::string& progdir, const std::string& home);
