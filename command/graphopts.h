// The graph option commands: they set what the next graph looks like (titles,
// legend, fixed axis values, axis labels, automatic printing, line styles) in
// the option globals of command/options.h.
#pragma once

#include <cstddef>

#include "lang/cmdtable.h"

// The longest title texts kept; the rest of a longer line is dropped.
constexpr size_t MAXTITLE = 89;
constexpr size_t MAXSUBTITLE = 80;
constexpr size_t MAXVAXTITLE = 39;

CmdStatus titlecmd(CmdSource* src, const CmdEntry& e);
CmdStatus subtitlecmd(CmdSource* src, const CmdEntry& e);
CmdStatus vaxtitlecmd(CmdSource* src, const CmdEntry& e);
CmdStatus legendcmd(CmdSource* src, const CmdEntry& e);
CmdStatus rangecmd(CmdSource* src, const CmdEntry& e);  // hrange ('h') and vrange ('v')
CmdStatus vaxlabcmd(CmdSource* src, const CmdEntry& e);
CmdStatus autoprintcmd(CmdSource* src, const CmdEntry& e);
CmdStatus linecmd(CmdSource* src, const CmdEntry& e);
CmdStatus gtfilecmd(CmdSource* src, const CmdEntry& e);
CmdStatus gtitlecmd(CmdSource* src, const CmdEntry& e);
