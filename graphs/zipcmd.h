// The zip setting's command: graphs drawn without showing the graph window or
// pausing on them (the regression commands read the same setting).
#pragma once

#include "lang/cmdtable.h"

// zip [word]: on, unless the word is "off" or begins with n. With no source,
// no command box line and no line list (the pause dialog's button) it reads
// nothing and turns zip on. Returns 0.
CmdStatus zipcmd(CmdSource* src, const CmdEntry& e);
CmdStatus zipcmd(CmdSource* src);
// The one way to change the setting: zipflag and the Regression>Zip check
// move together.
void setzip(bool on);
