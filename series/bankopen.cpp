// Bank construction by type letter.
#include "series/bankopen.h"

#include "lang/output.h"
#include "series/compbank.h"
#include "series/hashbank.h"
#include "series/kbank.h"
#include "series/vormik.h"

// Maps a bank's type letter to the class that reads it. The letter 'v' goes through a function
// pointer and counts as available only once that pointer is set, while the other letters construct
// their class directly. openbank itself prints nothing for an unknown letter, so callers ask
// bankavailable first.
DataBank* (*vambankopener)(const char* root) = nullptr;

bool bankavailable(char type) {
    if (type == 'v') return vambankopener != nullptr;
    return type == 'w' || type == 'c' || type == 'h' || type == 'd';
}

void banknotavailable(char type) {
    const char* kind = type == 'c' ? "compressed" : type == 'h' ? "hashed" : type == 'd' ? "Vormik" : "such";
    rprintf("Error:  %s banks are not available in this build.\n", kind);
}

DataBank* openbank(char type, const char* root, const char* descfile) {
    switch (type) {
    case 'w':
        // The header gives the real base year, size and first period.
        return new KBank(root, "Read", 1965, 200, 1, 0);
    case 'v':
        return vambankopener ? vambankopener(root) : nullptr;
    case 'c':
        return new CompBank(root, 0);
    case 'h':
        return new HashBank(root, 0);
    case 'd':
        // A null descfile falls back to the usual name.
        return new Vormik(root, descfile ? descfile : "vormik.dat");
    default:
        return nullptr;
    }
}
