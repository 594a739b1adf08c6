// Bank construction by type letter.
#include "series/bankopen.h"

#include "lang/output.h"
#include "matrix/vamfile.h"
#include "series/compbank.h"
#include "series/hashbank.h"
#include "series/kbank.h"
#include "series/vormik.h"

bool bankavailable(char type) {
    return type == 'w' || type == 'v' || type == 'c' || type == 'h' || type == 'd';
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
        return new VamFile(root, 0);
    case 'c':
        return new CompBank(root, 0);
    case 'h':
        return new HashBank(root, 0);
    case 'd':
        return new Vormik(root, descfile ? descfile : "vormik.dat");
    default:
        return nullptr;
    }
}
