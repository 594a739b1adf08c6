// Changes to the fonts and colours of the results pane and the editor windows
// (mainfont, edfont and mainautofontsize of command/options.h), and to the
// command box's automatic completion (autocompleteflag). Whoever changes
// them, the window's commands or a dialog of the window, goes through these
// setters, so the window hears of every change and applies it at once: the
// pane, the Auto Font Size and Autocomplete checks and every open editor.
#pragma once

#include <functional>

#include "lang/options.h"

enum class FontTarget : char {
    Results = 'm',  // the results pane and the Auto Font Size check
    Editors = 'e',  // every open editor window
    CommandBox = 'b',  // the box's completion and File>Autocomplete's check
};

// The window's hook; none (the headless program) leaves the change stored.
void setwindowfonthook(std::function<void(FontTarget)> hook);
// Tells the hook that the state of that target changed.
void windowfontchanged(FontTarget t);

void setmainfont(const FontState& f);  // font and background of the pane
void setedfont(const FontState& f);    // font and background of the editors
void setmaincolor(int color);          // background of the pane
void setedcolor(int color);            // background of the editors
void setmainautofontsize(bool on);
void setautocomplete(bool on);
