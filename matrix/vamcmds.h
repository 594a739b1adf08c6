// The VAM commands that enter element data (vf, vdata, vupdate), load a view
// (load) and show or change the VAM header (vtitle and runname, setveclag,
// pmfile) or list the command words (commands). Each runs on the router's
// default VAM file and returns 0 or -1.
#pragma once

#include "matrix/vamrouter.h"

CmdStatus vfcmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus vdatacmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus vupdatecmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus loadcmdroute(VamFile* vam, CmdSource* src, int mode);
CmdStatus vtitlecmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus setveclagcmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus pmfilecmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus commandscmd(VamFile* vam, CmdSource* src, int mode);
