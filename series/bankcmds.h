// The bank commands (bank, cbk, hbk, vmk, vam, close, dvam, show, btitle) and
// the commands on the workspace bank: wsbank, del, rename, wsi and zap.
#pragma once

#include "lang/cmdtable.h"

CmdStatus wsbankcmd(CmdSource* src, const CmdEntry& e);
CmdStatus delrenamecmd(CmdSource* src, const CmdEntry& e);
CmdStatus wsicmd(CmdSource* src, const CmdEntry& e);
CmdStatus zapcmd(CmdSource* src, const CmdEntry& e);

// bank, cbk, hbk, vmk and vam: e.k1 is the type letter of the bank.
CmdStatus bankcmd(CmdSource* src, const CmdEntry& e);
CmdStatus closecmd(CmdSource* src, const CmdEntry& e);
CmdStatus dvamcmd(CmdSource* src, const CmdEntry& e);
CmdStatus showcmd(CmdSource* src, const CmdEntry& e);
CmdStatus btitlecmd(CmdSource* src, const CmdEntry& e);

// Deletes the bank of a slot (a VAM file writes its changed view back first)
// and frees it; the default VAM file and the bank of the last series found
// are forgotten with it.
void freeslot(int slot);

class DataBank;
// Asked before the close command frees a bank: true keeps the bank (the
// window's grid of a VAM file holds edits that its user chose to keep).
// Unset headless.
extern bool (*bankkeptopen)(DataBank* bank);
// Asks bankkeptopen about the bank of a slot before anything frees it (close,
// a bank command put on the slot, the Bank menu's assignment): true, with
// "Bank x not closed.", when the bank stays.
bool slotkeptopen(int slot);

// The maximum observations of the bank that btitle showed last, kept for the
// spreadsheet's series output.
extern int btitlemaxobs;
