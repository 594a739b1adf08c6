// KREG.INI: reading and writing the window's settings, and the per-user files.
#include "shell/settings.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "platform/atomicfile.h"
#include "platform/ini.h"

namespace {
// Each current value is the default, so a missing key changes nothing, except that the character
// set is cut to one byte: 257 becomes 1 and -1 becomes 255.
void readFont(FontSetting& f, const IniFile& ini, const char* sec) {
    f.name = ini.getString(sec, "FontName", f.name);
    f.size = static_cast<int>(ini.getInt(sec, "FontSize", f.size));
    f.color = static_cast<int>(ini.getInt(sec, "FontColor", f.color));
    f.charset = static_cast<int>(ini.getInt(sec, "Charset", f.charset)) & 0xFF;
}

// The style becomes exactly the flags that are set, each read with the
// font's current style as its default.
void readStyle(FontSetting& f, const IniFile& ini, const char* sec) {
    f.bold = ini.getBool(sec, "Bold", f.bold);
    f.italic = ini.getBool(sec, "Italic", f.italic);
    f.underline = ini.getBool(sec, "Underline", f.underline);
    f.strikeout = ini.getBool(sec, "StrikeOut", f.strikeout);
}

// The key names must stay the same as in readStyle, or a saved style would not be found at the
// next start.
void writeStyle(const FontSetting& f, IniFile& ini, const char* sec) {
    ini.setBool(sec, "Bold", f.bold);
    ini.setBool(sec, "Italic", f.italic);
    ini.setBool(sec, "Underline", f.underline);
    ini.setBool(sec, "StrikeOut", f.strikeout);
}

int geti(const IniFile& ini, const char* sec, const char* key, long def) {
    return static_cast<int>(ini.getInt(sec, key, def));
}
}  // namespace

// Fonts, colours and the two flags are references to the engine's globals, so constructing another
// Settings later resets what the whole program uses. resultsBack and editorColor are set after
// their fonts, because they refer to the background of the same global records.
Settings::Settings() {
    results = FontSetting{"Fixedsys", 7, clYellow, 1};
    resultsBack = clBlue;
    autoSize = true;
    autoComplete = true;
    editorFont = FontSetting{"Courier", 8, clBlack, 1};
    editorColor = 0;
}

// The order matters: the pause dialog needs the placed graph window, the editor needs the placed
// main window, and the editor font and colour start from the results values. Moving a later block
// up would feed it old values.
void loadsettings(Settings& s, const IniFile& ini, int W, int H) {
    s.lastPath = ini.getString("Misc", "LastPath", s.lastPath);
    // The default here is fixed and not the value in s, as with Decimals, the places and
    // ExecuteBoxEntry: without their keys these go back to first-run values.
    s.panelTop = ini.getBool("Misc", "PanelTop", false);

    readFont(s.results, ini, "Results");
    s.resultsBack = geti(ini, "Results", "BackColor", s.resultsBack);
    s.autoSize = ini.getBool("Results", "AutoSize", s.autoSize);
    readStyle(s.results, ini, "Results");
    s.autoComplete = ini.getBool("Results", "AutoComplete", s.autoComplete);
    s.showDecimals = geti(ini, "Show", "Decimals", 2);

    Rect m{geti(ini, "Placement", "Left", -1000), geti(ini, "Placement", "Top", -1000),
           geti(ini, "Placement", "Width", 0), geti(ini, "Placement", "Height", 0)};
    // s.main receives what placeMain makes of the stored numbers and the work area, so it can
    // differ from the file; savesettings later writes the corrected place.
    s.main = placeMain(m, W, H);
    s.executeBoxEntry = ini.getString("ExecuteBox", "ExecuteBoxEntry", "");

    Rect g{geti(ini, "Graph Placement", "Left", -1000), geti(ini, "Graph Placement", "Top", -1000),
           geti(ini, "Graph Placement", "Width", 0), geti(ini, "Graph Placement", "Height", 0)};
    s.graph = placeGraph(g, W, H);
    // The keys are looked up separately because a default of 0 could not tell a missing CATop from
    // a stored 0. placePause is told both.
    auto catop = ini.get("Graph Placement", "CATop");
    auto caleft = ini.get("Graph Placement", "CALeft");
    PausePlace p = placePause(s.graph, kPauseDialogHeight, catop.has_value(), geti(ini, "Graph Placement", "CATop", 0),
                              caleft.has_value(), geti(ini, "Graph Placement", "CALeft", 0), H);
    s.pauseTop = p.top;
    s.pauseLeft = p.left;

    // Negative numbers wrap: a stored -1 becomes 4294967295 where unsigned has 32 bits.
    // savesettings casts back to int and writes -1 again.
    EditorPlace e{static_cast<unsigned>(ini.getInt("Editor Placement", "Width", 0)),
                  static_cast<unsigned>(ini.getInt("Editor Placement", "Height", 0)),
                  static_cast<unsigned>(ini.getInt("Editor Placement", "Top", 0)),
                  static_cast<unsigned>(ini.getInt("Editor Placement", "Left", 0))};
    s.editor = placeEditor(e, s.main, W, H);

    const char* lm = "Last Model Run";
    s.lastTmModelRun = ini.getString(lm, "LastTmModelRun", s.lastTmModelRun);
    s.lastTmModelHistName = ini.getString(lm, "LastTmModelHistName", s.lastTmModelHistName);
    s.lastTmModelSimName = ini.getString(lm, "LastTmModelSimName", s.lastTmModelSimName);
    s.lastTableName = ini.getString(lm, "LastTableName", s.lastTableName);
    s.macroStart = ini.getString(lm, "Macro Model Start Date", s.macroStart);
    s.macroStop = ini.getString(lm, "Macro Model Stop Date", s.macroStop);
    s.macroResults = ini.getString(lm, "Macro Model Results Name", s.macroResults);
    s.macroFix = ini.getString(lm, "Macro Model Fix File", s.macroFix);

    readFont(s.graphFont, ini, "Graph Settings");
    readStyle(s.graphFont, ini, "Graph Settings");
    // The editor font starts as the results font just read.
    FontSetting ed = s.results;
    // The copy brings name, size, colour and character set from the results font, but the editor
    // keeps its own style flags. Without these two lines a bold results font would make the editor
    // bold by default.
    ed.bold = s.editorFont.bold, ed.italic = s.editorFont.italic;
    ed.underline = s.editorFont.underline, ed.strikeout = s.editorFont.strikeout;
    // This overwrites the global editor font, background included, so editorColor must be read
    // after it.
    s.editorFont = ed;
    readFont(s.editorFont, ini, "Editor Settings");
    readStyle(s.editorFont, ini, "Editor Settings");
    // An editor section without BackColor takes the background of the results pane.
    s.editorColor = geti(ini, "Editor Settings", "BackColor", s.resultsBack);
    s.modelInterface = geti(ini, "Options", "TmInterface", s.modelInterface);
    s.exogFileName = ini.getString("Options", "ExogFileName", s.exogFileName);
    for (int i = 0; i < 3; ++i) s.web[i] = ini.getString("Web", kWebKeys[i], s.web[i]);
}

// The index ties each key to Settings::web, for reading and for writing. A change of order here
// would hand stored addresses to the wrong menu entries.
const char* const kWebKeys[3] = {"OnlineHelp", "Updates", "HomePage"};

// Section and key names must match those in loadsettings letter for letter; a key changed on one
// side alone falls back to its default at the next start.
void savesettings(const Settings& s, IniFile& ini) {
    ini.set("Misc", "LastPath", s.lastPath);
    ini.setBool("Misc", "PanelTop", s.panelTop);
    ini.set("Results", "FontName", s.results.name);
    ini.setInt("Results", "FontSize", s.results.size);
    ini.setInt("Results", "FontColor", s.results.color);
    ini.setInt("Results", "BackColor", s.resultsBack);
    ini.setBool("Results", "AutoSize", s.autoSize);
    ini.setInt("Results", "Charset", s.results.charset);
    writeStyle(s.results, ini, "Results");
    ini.setBool("Results", "AutoComplete", s.autoComplete);
    ini.setInt("Show", "Decimals", s.showDecimals);
    ini.setInt("Placement", "Width", s.main.width);
    ini.setInt("Placement", "Height", s.main.height);
    ini.setInt("Placement", "Top", s.main.top);
    ini.setInt("Placement", "Left", s.main.left);
    ini.set("ExecuteBox", "ExecuteBoxEntry", s.executeBoxEntry);
    Rect g = s.graph;
    // Works on a copy, since s is const. Only a width of -999 counts as unset; the place then
    // written is left 980, top 441, 345 wide and 320 high.
    if (g.width == -999) g = Rect{980, 441, 345, 320};
    ini.setInt("Graph Placement", "Width", g.width);
    ini.setInt("Graph Placement", "Height", g.height);
    ini.setInt("Graph Placement", "Top", g.top);
    ini.setInt("Graph Placement", "Left", g.left);
    ini.setInt("Graph Placement", "CATop", s.pauseTop);
    ini.setInt("Graph Placement", "CALeft", s.pauseLeft);
    // Unsigned in the window; written as the platform writes an int.
    ini.setInt("Editor Placement", "Width", static_cast<int>(s.editor.width));
    ini.setInt("Editor Placement", "Height", static_cast<int>(s.editor.height));
    ini.setInt("Editor Placement", "Top", static_cast<int>(s.editor.top));
    ini.setInt("Editor Placement", "Left", static_cast<int>(s.editor.left));
    const char* lm = "Last Model Run";
    ini.set(lm, "LastTmModelRun", s.lastTmModelRun);
    ini.set(lm, "LastTmModelHistName", s.lastTmModelHistName);
    ini.set(lm, "LastTmModelSimName", s.lastTmModelSimName);
    ini.set(lm, "LastTableName", s.lastTableName);
    ini.set(lm, "Macro Model Start Date", s.macroStart);
    ini.set(lm, "Macro Model Stop Date", s.macroStop);
    ini.set(lm, "Macro Model Results Name", s.macroResults);
    ini.set(lm, "Macro Model Fix File", s.macroFix);
    // Both fonts go out with the same keys. The results font is written apart because AutoSize
    // stands between its keys.
    for (auto [sec, f] : {std::pair<const char*, const FontSetting*>{"Graph Settings", &s.graphFont},
                          {"Editor Settings", &s.editorFont}}) {
        ini.set(sec, "FontName", f->name);
        ini.setInt(sec, "FontSize", f->size);
        ini.setInt(sec, "FontColor", f->color);
        ini.setInt(sec, "Charset", f->charset);
        writeStyle(*f, ini, sec);
    }
    // editorColor is a field of the editor font record, but the loop above leaves it out, so it
    // needs its own line.
    ini.setInt("Editor Settings", "BackColor", s.editorColor);
    ini.setInt("Options", "TmInterface", s.modelInterface);
    ini.set("Options", "ExogFileName", s.exogFileName);
    for (int i = 0; i < 3; ++i) ini.set("Web", kWebKeys[i], s.web[i]);
}

std::string configDirFrom(const char* xdg, const char* home) {
    // An XDG path must be absolute to count; a relative one is ignored.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/kuvo";
    // Both pointers may be null, as getenv returns for an unset variable. With HOME unset or empty
    // the folder is /tmp/.config/kuvo.
    return std::string(home && home[0] ? home : "/tmp") + "/.config/kuvo";
}

std::string configDir() { return configDirFrom(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

bool makeConfigDir(const std::string& dir) {
    // Makes each leading folder in turn: "/a/b" makes "/a", then "/a/b". Starting at 1 keeps the
    // leading slash from giving an empty name. An empty dir skips the loop, and the stat below
    // fails.
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at != dir.size() && dir[at] != '/') continue;
        std::string part = dir.substr(0, at);
        // A folder that exists already is no error, so the call can be repeated at every start.
        // New folders are open to their owner only.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st{};
    // EEXIST is also reported when a plain file has the name, so the last part is checked to be a
    // folder.
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The whole name must match, in any case: "FixedSys" is replaced, "Courier New" is returned
// unchanged.
std::string fontSubstitute(const std::string& name) {
    static const struct { const char* stored; const char* shown; } table[] = {
        {"fixedsys", "DejaVu Sans Mono"},
        {"courier", "DejaVu Sans Mono"},
        {"terminal", "DejaVu Sans Mono"},
    };
    std::string low;
    // tolower is undefined for negative values other than EOF, and char may be signed; the cast
    // keeps bytes above 127 in range.
    for (char c : name) low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& row : table)
        if (low == row.stored) return row.shown;
    return name;
}

std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    // For a text of blanks only, a and b meet and the result is empty. The unsigned comparison
    // above keeps bytes from 128 up, so UTF-8 letters at the ends survive.
    return s.substr(a, b - a);
}

// With "a", "b" in the list, entering " b " gives " b ", "a". At most one older entry is removed,
// so a list that already holds duplicates keeps the others. The length is not limited here;
// limitHistory does that.
void enterHistory(std::vector<std::string>& items, const std::string& line) {
    std::string t = trimmed(line);
    if (t.empty()) return;
    for (size_t i = 0; i < items.size(); ++i) {
        if (trimmed(items[i]) == t) {
            items.erase(items.begin() + static_cast<long>(i));
            break;
        }
    }
    items.insert(items.begin(), line);
}

void limitHistory(std::vector<std::string>& items) {
    // The newest entries stand first, so cutting the end drops the oldest. Without the size test,
    // resize would fill a short list up with empty entries.
    if (items.size() > kHistoryMax) items.resize(kHistoryMax);
}

bool writeHistory(const std::string& path, const std::vector<std::string>& items) {
    std::string text;
    // The limit is applied again here, so a list not yet cut is written short: of 30 entries the
    // first 29 go out. The list itself stays as it is.
    for (size_t i = 0; i < items.size() && i < kHistoryMax; ++i) text += items[i] + "\r\n";
    return writefileatomic(path, text);
}

std::vector<std::string> fileHistoryLines(std::string_view bytes) {
    std::vector<std::string> out;
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        std::string_view l = bytes.substr(0, end);
        // l is a view that was taken before this step, so moving bytes on does not change it. A
        // last line without a line end is taken whole and leaves bytes empty, which ends the loop.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        while (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        // The view is copied into a string of its own, so the result does not depend on the
        // caller's buffer. "a\r\n\nb" gives "a" and "b".
        if (!l.empty()) out.emplace_back(l);
    }
    return out;
}

// The paths are compared as text: a trailing slash or a symbolic link makes two names of one
// folder differ.
bool wantsConfigDialog(const std::string& workdir, const std::string& progdir, const std::string& home) {
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string w = lower(workdir);
    if (w.find("desktop") != std::string::npos) return true;
    if (w == lower(progdir)) return true;
    // Unlike the two tests above, this one minds upper and lower case. An empty home, as from an
    // unset variable, matches nothing.
    return !home.empty() && workdir == home;
}
