// The catalogue tables, the allocators and the console helpers of vevozed.
#include "vevozed/kmessage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/console.h"
#include "series/atfuncs.h"
#include "series/missing.h"
#include "series/rhs.h"
#include "series/workspace.h"

namespace vz {

namespace {

// Serves numbered message texts and uses them in the failure reports of the offset allocators,
// next to console prompts and text and series helpers. The first KMessage object copies these
// constant rows into one table per category, and lookups read the copies. The tables, the object
// count and the built flag are shared by all KMessage objects, so a returned text lasts only until
// the last object goes. catalogue() makes one object that is not deleted here, which keeps the
// tables from then on. Arrays from the allocators must go back through the matching free function
// with the same bounds.
struct Entry {
    int number;
    const char* text;
};

// Each category is one table of its filled slots; the rest stay null.
// msgbk
const Entry msgbkTexts[] = {
    {0, "\r\nFormat is \r\nbank <filename>\r\n"},
    {1, "\r\nCannot open %s\r\nNo bank now assigned\r\n"},
    {2, "\r\n Cannot open index file %s\r\nNo bank now assigned\r\n"},
    {3, "\r\nTitle of assigned bank:\r\n%s"},
    {4, "\r\nBase year %d; first month covered %d"},
    {5, "\r\nMax observations per series %d.  "},
    {6, "Contains %d series."},
    {7, "\r\nCannot position to write "},
    {8, "\r\nCannot write %s on %f"},
    {9, "\r\nNo room for any more variables in data bank\r\n"},
    {10, "\r\nSeries = %d; Characters in names = %d"},
    {11, " \r\nCannot fseek.\r\n"},
    {12, "\r\nCannot write index file.\r\n"},
    {13, "\r\nIndex file not written \r\n"},
    {14, "\r\nIndex file not written.\r\n"},
    {15, "\r\nCannot fseek.\r\n"},
    {16, "\r\nCannot read index file.\r\n"},
    {17, "\r\nIndex file not read \r\n"},
    {18, "\r\nIndex file not read.\r\n"},
    {19, "\r\nIndex file read.\r\n"},
    {20, "\r\nProvide k.cfg file\r\n"},
    {21, "\r\nProvide build.cfg file\r\n"},
    {22, "\r\nCannot open assigned bank index\r\n"},
    {23, "\r\nCannot read assigned bank.\r\n"},
    {24, "\r\nCannot open %s.\r\n"},
    {27, "\r\nBad entry in config file \r\n"},
    {28, "\r\nCannot seek on ws bank.\r\n"},
    {29, "\r\nCannot write on ws .bnk file.\r\n"},
    {30, "\r\nNo name on data command."},
    {31, "\r\nNo name on data command."},
    {32, "\r\nDate before beginning of workspace\r\n"},
    {33, "\r\nJunk on data line"},
    {34, "\r\nNo name on data command."},
    {35, "\r\nAll observations for a quarter must be on the same line."},
    {36, "\r\nError in date on data line."},
    {37, "\r\nJunk on data line"},
    {38, "\r\nall observations for a quarter must be on the same line. "},
    {39, "Give series names:\r\n"},
    {40, "\r\nNo more than 20 series allowed on matdat command.\r\n"},
    {41, "\r\nObservation outside range of workspace bank. %s\r\n"},
    {42, "\r\nBad format; see help menu\r\n"},
    {43, "\r\nSupplied = sign"},
    {44, " \r\n error in bup command; check parentheses"},
    {45, "\r\nBad format\r\n"},
    {46, "\r\nCannot find %s\r\n"},
    {47, "\r\nBad format\r\n"},
    {48, "\r\n%s has %d observations per year."},
    {49, "\r\nNew frequency (Return for no change):"},
    {50, "\r\nNew title (Return for no change):"},
    {51, "\r\nFormat is: btitle <a | w>"},
    {52, "\r\nTitle:\r\n%s"},
    {53, "\r\nBase year %d; first month covered %d."},
    {54, "\r\nMax observations per series %d.  "},
    {55, "Contains %d series."},
    {56, "\r\nFormat is \r\nwsbank <filename>\r\n"},
    {57, "\r\nCannot open %s\r\nNo workspace assigned.\r\n"},
    {58, "\r\n Cannot open index file %s\r\nNo workspace assigned.\r\n"},
    {59, "\r\nTitle of workspace:\r\n%s"},
    {60, "\r\nBase year %d; first month covered %d"},
    {61, "\r\nMax observations per series %d.  "},
    {62, "Contains %d series.\n"},
    {63, "Unrecognized bank type %s\n"},
    {64, "Illegal bank number: %d\r\n"},
    {65, "\r\nThis bank assigned as bank: %c.\r\n"},
    {66, "\r\nBase year %d."},
    {67, "\r\nIllegal name: %s.\r\n"},
};
// msgk
const Entry msgkTexts[] = {
    {0, "\r\nCore left %lu Core required %lu ."},
    {1, "\r\nThis machine has too little RAM to use the default sizes"},
    {2, "\r\nfor data banks.  You get the midget version."},
    {3, "\r\nIt requires %lu."},
    {4, "\r\nTap any key to continue."},
    {5, "\r\nNot a K command.\r\n"},
    {6, "\r\n no name in add command.\r\n"},
    {7, "\r\n cannot open %s "},
    {8, "Missing bracket. "},
    {9, "Date must be a valid K date. \r\n"},
    {10, "Missing right brace. \r\n"},
    {11, "\r\nDate: %dyear %dmonth %dday"},
    {12, "  Time: %02d:%02d:%02d.%02d"},
    {13, "Lag must be an integer\r\n"},
    {21, "\r\n\r\n Please press:"},
    {22, "\r\n Enter To begin normally."},
    {23, "\r\n a     To set range of the workspace."},
    {24, "\r\n b     To recover the workspace of the previous run of K"},
    {25, "\r\n=>"},
    {26, "\r\n Last two digits of desired base year of workspace: "},
    {27, "\r\nMaximum number of observations is %d"},
    {28, "\r\nNumber of observations per series:"},
    {29, "\r\nFirst month covered:"},
    {30, "\r\nType  help  for help; type  q  to quit."},
    {31, "\r\nCould not read index."},
    {32, "\r\nCould not read bank."},
    {33, "\r\nFormat is: fadd <CommandFile> <ArgumentFile>\r\n"},
    {34, "\nArithmetic error in last operation. Do not trust result.\n"},
};
// msglsc
const Entry msglscTexts[] = {
    {0, "\r\nFormat is \r\n addprint <y | n>\r\n"},
    {1, "\r\naddprint is %d\r\n"},
    {2, " \r\n no left side variable "},
    {3, "\r\n No = in f command; one supplied."},
    {4, " \r\n error in f command; check parentheses"},
    {5, "\r\n Number of bank must be between 0 and 9.\r\n"},
    {7, "\r\nThe format is \r\n listnames <ws | assigned | nbank> [wildcard]\r\nwhere the wildcard can be either '*' for any number of characters,\r\n or '^' for any single character."},
    {8, "Cannot open %s"},
    {11, "=== more ===="},
    {12, "Present limits are %7.3f %7.3f %7.3f\r\n"},
    {13, "\r\nNeed at least two dates in limits command\r\n"},
    {14, "Usage:  mode [forecast | test]\r\n"},
    {15, "Present mode is forecast\r\n"},
    {16, "Present mode is test\r\n"},
    {17, "\r === tap space bar for more; tap Esc to break ==="},
    {18, "\r\n Can't open %s\r\n"},
    {20, "\r\n First date is before beginning of workspace bank. \r\n"},
    {21, "\r\n Need two dates. \r\n"},
    {22, "\r\n Second date is too far out. \r\n"},
    {23, "\r\n Give seriesnames on second line. \r\n"},
    {24, "Give seriesnames >"},
    {26, "\r\n No more than 20 names.\r\n"},
    {27, "\r\n%s has wrong frequency.\r\n"},
    {28, "\r\nNo name in type command. \r\n "},
    {29, "\r\n First date is before begining of workspace bank. \r\n "},
    {30, "\r\nDates do not match frequency of series.\r\n"},
    {31, "\r\n second date too far out. \r\n"},
    {32, "\r\nFormat is \r\n save <filename | off> \r\n"},
    {33, "\r\nFormat is \r\n punch <filename | off> \r\n"},
    {34, "\r\nBefore using pch, you must open file with punch command.\r\n"},
    {35, "\r\nFormat is\r\n pch <name> <number>\r\n"},
    {36, "\r\nThe format is \r\n cmtype <yes | no>"},
    {37, "\r\nFollow ed with the name of the file to be edited.\r\n"},
    {38, "\r\nError in vrange; see Help for plots."},
    {39, "Present print dates are %7.3f %7.3f\r\n"},
    {40, "\r\nNeed two dates.\r\n"},
    {41, "Present graph dates are %7.3f %7.3f %7.3f\r\n"},
    {42, "\r\nNeed at least two dates.\r\n"},
    {43, "\r\nFormat is \r\n wri <y | n>\r\n"},
    {44, "\r\nThe index of the work-space bank will be written whenever a variable is added.\r\n"},
    {45, "\r\nCaution: the ws.ind file is NOT being written when a variable is added.\r\n"},
    {46, "It will be written if you do \"q\" or \"wri y\".\r\n"},
    {47, "Usage: vaxlab <in | out>"},
    {58, "\r\nFormat is \r\n missing <y | n>\r\n"},
    {59, "\r\nmissing is %c\r\n"},
    {60, "\r\nFormat is \r\n catch <filename | off> \r\n"},
};
// msgrhs
const Entry msgrhsTexts[] = {
    {0, "error: missing )"},
    {1, "\r\nUnrecognized element in expression\r\n"},
    {2, "\r\nBad syntax in expression.\r\n"},
    {3, "\r\nFrequency conflict in expression.\r\n"},
    {5, "@ must be followed by function name"},
    {6, " %s is not a recognized function"},
    {7, "syntax error in @cum(output,input,spill)"},
    {8, "syntax error in @peak(output,input,spill)"},
    {9, "\r\n error in %s function \r\n"},
    {10, "Indicator shorter than source.\n"},
    {20, "syntax error in conversion function"},
    {21, "\r\nError in inint.\r\n"},
    {22, "syntax error in interpolation function"},
    {23, "\r\nCannot open %s\r\n"},
    {24, "\r\nError in @interp function.\r\n"},
    {25, ":\t\t\t\t\tTap any key to continue."},
};
// msgutil
const Entry msgutilTexts[] = {
    {0, "\r\nEnd of File on input.\r\n"},
    {1, "Not enough space for %s, %d to %d.\n"},
    {2, "Not enough space for %s, %d,%d,%d,%d.\n"},
    {3, "Unable to allocate memory for row %d in %s.\r\n"},
};

// slots is the size of the built table and count the number of rows given for it. Numbers may have
// gaps: msgutil has 10 slots and 4 rows, so its numbers 4 to 9 give null.
struct Category {
    const char* name;
    int slots;
    const Entry* entries;
    int count;
};

// Taking the array by reference lets the compiler count the rows, so count follows when a row is
// added. A plain pointer would not compile here.
template <size_t N>
constexpr int countof(const Entry (&)[N]) {
    return static_cast<int>(N);
}

// A category's position here is also its index in tables. A new row numbered at or above slots is
// dropped without a message, so raise slots along with it.
const Category categories[] = {
    {"msgbk", 70, msgbkTexts, countof(msgbkTexts)},
    {"msgk", 45, msgkTexts, countof(msgkTexts)},
    {"msglsc", 65, msglscTexts, countof(msglscTexts)},
    {"msgrhs", 40, msgrhsTexts, countof(msgrhsTexts)},
    {"msgutil", 10, msgutilTexts, countof(msgutilTexts)},
};
constexpr int kCategories = 5;
// Stops the build when a category is added or removed without changing kCategories, which sizes
// tables and bounds the loops over both arrays.
static_assert(sizeof categories / sizeof categories[0] == kCategories);

// tables[c] belongs to categories[c]. The pointers are null until the first build and again after
// the last object is destroyed.
Msg* tables[kCategories] = {};
int liveObjects = 0;
bool tablesBuilt = false;

// Must run only while the tables are absent, since it overwrites the pointers without freeing
// them; the KMessage constructor checks tablesBuilt for that. Each new slot starts as null and is
// filled only if a row names it.
void buildTables() {
    for (int c = 0; c < kCategories; ++c) {
        tables[c] = new Msg[static_cast<size_t>(categories[c].slots)];
        for (int e = 0; e < categories[c].count; ++e) {
            const Entry& en = categories[c].entries[e];
            // The assignment goes through Msg::operator=, which copies the text, so the tables
            // never point into the constant rows. If two rows had the same number, the later one
            // would win.
            if (en.number >= 0 && en.number < categories[c].slots) tables[c][en.number] = en.text;
        }
    }
    tablesBuilt = true;
}

// Deleting a table runs ~Msg on each slot and so frees the texts. Clearing the pointers and the
// flag lets a later first object build everything anew.
void freeTables() {
    for (Msg*& t : tables) {
        delete[] t;
        t = nullptr;
    }
    tablesBuilt = false;
}

// The global catalogue is built by the first use (static initialisation order
// across files is not fixed) and lives to the end of the process.
KMessage* globalCatalogue = nullptr;

// failAt is the count at which newBlock gives up on purpose, and allocations is the count so far.
// Both are set together by failAllocation.
int failAt = 0;
int allocations = 0;

// The non-throwing new makes a real shortage look the same as a forced failure: null, which the
// caller reports. For the float, short and int blocks the contents are uninitialised, so callers
// must fill them before reading.
template <class T>
T* newBlock(size_t n) {
    ++allocations;
    if (failAt > 0 && allocations == failAt) return nullptr;
    return new (std::nothrow) T[n];
}

// Shifted pointers are formed as integers so that no pointer arithmetic runs
// outside a heap block.
template <class T>
T* shifted(T* block, long lo) {
    // With lo = 1 and 4-byte floats the address moves back 4 bytes, so v[1] is the first element
    // of the block. A negative lo wraps in the unsigned arithmetic and moves the address forward
    // instead.
    return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(block) - static_cast<std::uintptr_t>(lo) * sizeof(T));
}
// Undoes shifted, giving back the address that new returned. It needs the same lo and element
// type, or delete[] would get a wrong address.
template <class T>
T* unshifted(T* v, long lo) {
    return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(v) + static_cast<std::uintptr_t>(lo) * sizeof(T));
}

// Gives hi - lo + 1 elements, so 1..10 holds ten and 5..5 holds one. An empty range (hi below lo)
// takes the failure path without counting as an allocation.
template <class T>
T* makeVector(long lo, long hi, const char* name) {
    T* block = hi < lo ? nullptr : newBlock<T>(static_cast<size_t>(hi - lo + 1));
    if (!block) {
        // The catalogue text is the format, so the arguments must keep its order of %s, %d, %d.
        // The bounds are long and are cast because %d reads an int.
        conPrintf(catalogue().text("msgutil", 1), name, static_cast<int>(lo), static_cast<int>(hi));
        return nullptr;
    }
    return shifted(block, lo);
}

// Null is tested before unshifting, because moving a null pointer by a non-zero lo would give a
// non-null address for delete[].
template <class T>
void freeVector(T* v, long lo) {
    if (v) delete[] unshifted(v, lo);
}

}  // namespace

Msg::~Msg() { delete[] text_; }

// The copy is made before the old text is freed, so assigning a slot its own text works and a
// throwing new leaves the slot unchanged. Null empties the slot. Pointers taken earlier from get()
// end here.
Msg& Msg::operator=(const char* text) {
    char* copy = nullptr;
    if (text) {
        size_t n = std::strlen(text);
        copy = new char[n + 1];
        std::memcpy(copy, text, n + 1);
    }
    delete[] text_;
    text_ = copy;
    return *this;
}

// Objects hold no data of their own; being counted is what keeps the shared tables in place.
KMessage::KMessage() {
    ++liveObjects;
    if (!tablesBuilt) buildTables();
}

KMessage::~KMessage() {
    if (--liveObjects == 0) freeTables();
}

// Category names must match exactly, including case. The pointer belongs to the table, so callers
// must not free it, and they must allow for null before using it as a format.
const char* KMessage::text(const char* category, int number) const {
    if (!category) return nullptr;
    for (int c = 0; c < kCategories; ++c) {
        if (std::strcmp(category, categories[c].name) != 0) continue;
        if (number < 0 || number >= categories[c].slots || !tables[c]) return nullptr;
        return tables[c][number].get();
    }
    return nullptr;
}

int KMessage::alive() { return liveObjects; }
bool KMessage::built() { return tablesBuilt; }

// Creates the object on the first call, so code running during static initialisation can use it
// too. Its count of one keeps liveObjects above zero when shorter-lived objects go.
KMessage& catalogue() {
    if (!globalCatalogue) globalCatalogue = new KMessage;
    return *globalCatalogue;
}

// The element types are float, short for ivector and int for lvector. The quoted name serves only
// the failure message.
float* vector(long lo, long hi) { return makeVector<float>(lo, hi, "vector"); }
short* ivector(long lo, long hi) { return makeVector<short>(lo, hi, "ivector"); }
int* lvector(long lo, long hi) { return makeVector<int>(lo, hi, "lvector"); }
void free_vector(float* v, long lo) { freeVector(v, lo); }
void free_ivector(short* v, long lo) { freeVector(v, lo); }
void free_lvector(int* v, long lo) { freeVector(v, lo); }

// Allocates an array of row pointers and then one block per row, shifting both so that m[rlo][clo]
// is the first element. Rows are separate blocks, so the matrix can't be treated as one run of
// floats.
float** matrix(long rlo, long rhi, long clo, long chi) {
    float** rows = rhi < rlo || chi < clo ? nullptr : newBlock<float*>(static_cast<size_t>(rhi - rlo + 1));
    if (!rows) {
        conPrintf(catalogue().text("msgutil", 2), "matrix", static_cast<int>(rlo), static_cast<int>(rhi),
                  static_cast<int>(clo), static_cast<int>(chi));
        return nullptr;
    }
    const size_t nr = static_cast<size_t>(rhi - rlo + 1);
    const size_t nc = static_cast<size_t>(chi - clo + 1);
    for (size_t i = 0; i < nr; ++i) rows[i] = nullptr;
    for (size_t i = 0; i < nr; ++i) {
        float* r = newBlock<float>(nc);
        if (!r) {
            conPrintf(catalogue().text("msgutil", 3), static_cast<int>(rlo + static_cast<long>(i)), "matrix");
            // Frees the rows already made, from i - 1 down to 0, and then the pointer array. The
            // stored row pointers are shifted by clo and must be unshifted first. If the third row
            // fails, rows 1 and 0 are released.
            for (size_t k = i; k-- > 0;) delete[] unshifted(rows[k], clo);
            delete[] rows;
            return nullptr;
        }
        rows[i] = shifted(r, clo);
    }
    return shifted(rows, rlo);
}

// rhi is needed to count the rows, since the block doesn't record its length. The column end isn't
// needed, because only the start shifts a row.
void free_matrix(float** m, long rlo, long rhi, long clo) {
    if (!m) return;
    float** rows = unshifted(m, rlo);
    for (long i = rhi - rlo; i >= 0; --i) delete[] unshifted(rows[i], clo);
    delete[] rows;
}

// Resets the count, so nth is relative to this call. In a matrix, number 1 is the pointer array
// and number 2 the first row, so 3 makes the second row fail.
void failAllocation(int nth) {
    failAt = nth;
    allocations = 0;
}

void outOfMemory(const char* place) {
    if (place && *place)
        conPrintf("Out of memory at %s.\n", place);
    else
        conPrintf("Out of memory.\n");
    std::exit(1);
}

// 27 is the Escape code. Ending through std::exit means the caller's local objects are not
// destroyed.
int tapKey() {
    conPrintf("\nTap a key to continue.  ESC to exit.");
    int k = getKey();
    if (k == 27) std::exit(1);
    return k;
}

// Null title or text prints as an empty line. The cancel result equals the Escape code whichever
// other key was pressed.
int consoleQuestion(const char* text, const char* title) {
    conPrintf("%s\n%s\n", title ? title : "", text ? text : "");
    int k = getKey();
    return k == 'w' || k == 'W' ? 0 : 27;
}

// Removes spaces only; tabs and line ends stay. A text of nothing but spaces becomes empty.
void trimTrailingBlanks(char* text) {
    if (!text) return;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') --n;
    text[n] = 0;
}

// strcspn gives the full length when there is no blank, so the write then falls on the existing
// terminator. A leading blank leaves an empty text.
void cutAtBlank(char* text) {
    if (!text) return;
    text[std::strcspn(text, " \t\r\n")] = 0;
}

// Only a space ends the word, and just one is removed: "a  b" becomes " b". A text without a space
// stays whole.
void dropFirstWord(char* text) {
    if (!text) return;
    char* blank = std::strchr(text, ' ');
    // The source and target overlap, which memmove allows and strcpy doesn't. The added 1 carries
    // the terminator along.
    if (blank) std::memmove(text, blank + 1, std::strlen(blank + 1) + 1);
}

// Works in place on values[from..to - 1] and may also read values[from - 1], so that element must
// exist when from is above 0.
int interpolateGaps(float* values, int from, int to) {
    int i = from;
    while (i < to && !ismissing(values[i])) ++i;
    if (i >= to) return to;
    // k is the last index before the gap. It is -1 only when the gap starts at index 0.
    const int k = i - 1;
    while (i < to && ismissing(values[i])) ++i;
    // A gap to the end, or one with nothing before it, has no line to follow.
    if (i >= to || k < 0) return i;
    // For 2, gap, gap, 8 the indices are k = 0 and i = 3, so step is 6 / 3 = 2 and the gap becomes
    // 4, 6.
    const float step = (values[i] - values[k]) / static_cast<float>(i - k);
    for (int j = k + 1; j < i; ++j) values[j] = values[j - 1] + step;
    return i;
}

// The argument is evaluated straight into x, which is also the result, so the gaps are bridged in
// place. A failed opening or a missing closing parenthesis returns through aterror before the
// series is scanned.
int atlshort(float* x, CmdSource* src, char*& cursor, int) {
    if (atopen(src, cursor) != 0 || atarg(x, src, cursor, RHS_RPAREN) != RHS_RPAREN) return aterror("@lshort");
    int i = 0;
    while (i < nobs && x[i] == 0.0f) ++i;
    while (i < nobs) i = interpolateGaps(x, i, nobs);
    return 0;
}

}  // namespace vz
