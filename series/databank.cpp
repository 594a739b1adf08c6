// DataBank defaults shared by every kind of bank.
#include "series/databank.h"

#include "lang/output.h"

// Gives banks neutral answers for operations they do not override, along with shared header
// printing, title handling and closing of both files.
DataBank::DataBank() = default;

DataBank::DataBank(const char*) : baseyr(1965), nser(0), freq_(1), maxobs_(1999) {}

DataBank::~DataBank() {
    // A derived destructor that closes these files itself must null them, as CompBank does,
    // because this one still runs afterwards.
    if (pbank) std::fclose(pbank);
    if (ipbank) std::fclose(ipbank);
}

int DataBank::show(const char*, int, CmdSource*) { return 1; }
int DataBank::loadcmd(const char*, char, float) { return 0; }
int DataBank::find(const char*) { return 0; }
int DataBank::rows(int) { return 0; }
int DataBank::cols(int) { return 0; }
int DataBank::elemtype(int) { return 0; }

int DataBank::info(int slot) {
    rprintf("Index file read.\n");
    rprintf("Title of assigned bank:%s\n", title.c_str());
    rprintf("Base year %d; first month covered %d\n", baseyr, firstper);
    rprintf("Max observations per series %d.\n", maxobs_);
    rprintf("Contains %d series.\n", nser);
    // Slot 0 prints no such line; slot 2 is shown as bank c.
    if (slot != 0) rprintflong("\r\nThis bank assigned as bank: %c.\r\n", 'a' + slot);
    return 0;
}

const char* DataBank::settitle(const char* newtitle) {
    // A null title clears the stored one.
    title = newtitle ? newtitle : "";
    return title.c_str();
}
