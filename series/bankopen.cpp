// Bank construction by type letter.
#include "series/bankopen.h"

#include "command/output.h"
#include "series/kbank.h"

DataBank* openbank(char type, const char* root, const char* /*descfile*/) {
    switch (type) {
    case 'w':
        // The header gives the real base year, size and first period.
        return new KBank(root, "Read", 1965, 200, 1, 0);
    case 'c':
    case 'h':
    case 'v':
    case 'd': {
        const char* kind = type == 'c' ? "compressed" : type == 'h' ? "hashed" : type == 'v' ? "VAM" : "Vormik";
        rprintf("Error:  %s banks are not available in this build.\n", kind);
        return nullptr;
    }
    default:
        return nullptr;
    }
}
