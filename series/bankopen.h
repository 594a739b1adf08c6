// Opens a bank of a given type letter on a root name for a bank slot: the one
// place that knows which bank classes this build has.
#pragma once

class DataBank;

// 'w' KBank (read-only), 'c' CompBank, 'h' HashBank, 'v' VamFile, 'd' Vormik
// (descfile: its description file). Returns the new bank (which may have
// failed to open: ask isopen), or null with a message when the type is not
// available in this build.
DataBank* openbank(char type, const char* root, const char* descfile);

// VAM files are a bank type of the matrix layer above this one, which
// installs their opener at start-up (matrix/vamfile.h, openvambank).
extern DataBank* (*vambankopener)(const char* root);

// True when banks of the type letter can be opened in this build.
bool bankavailable(char type);
// The message for a type that is not available.
void banknotavailable(char type);
