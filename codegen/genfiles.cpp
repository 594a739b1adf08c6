// Writers of the generated sources, declarations and scripts.
#include "codegen/genfiles.h"

#include <cstdarg>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "codegen/addcmd.h"
#include "codegen/commandloop.h"
#include "codegen/cppnames.h"
#include "codegen/state.h"
#include "codegen/vectors.h"
#include "codegen/workspace.h"
#include "platform/atomicfile.h"
#include "platform/binio.h"
#include "platform/console.h"
#include "platform/paths.h"

namespace vq {

// Creates and finishes the text files of a run: the C++ sources with their declarations, the data
// files and the command scripts. The open files live in the shared gen, and the print helpers
// write to whichever is current there. Order matters: openFixedFiles makes the time stamp that
// later headers repeat, openLaterFiles starts callall.cpp, breakCmd opens a source file, and
// iaddCmd fills it with one function for each added file. finishRun then writes what depends on
// the complete workspace and closes everything through closeText, which is what puts a file in
// place.
GenFiles gen;

namespace {

// Collects failures while files are finished and closed; finishRun returns kQuit either way, so
// the caller learns of them through finishTrouble.
bool trouble = false;

void vfilePrintf(FILE* f, const char* fmt, va_list ap) {
    // With no file open the text is dropped, so the print helpers may be called when there is no
    // current source file.
    if (f) vfprintf(f, fmt, ap);
}

// Every generated file is written beside its name and takes the place of the
// file of that name only when closed whole: a run that cannot write one (a
// full disk) leaves the old file as it was and ends in trouble.
std::map<FILE*, std::unique_ptr<AtomicFile>>& generated() {
    static std::map<FILE*, std::unique_ptr<AtomicFile>> open;
    return open;
}

FILE* createText(const char* name) {
    auto f = std::make_unique<AtomicFile>(name);
    FILE* fp = f->open();
    // The map owns the AtomicFile while the rest of the code handles only the FILE pointer. A file
    // made here must therefore be closed with closeText, not with a bare fclose.
    if (fp) generated()[fp] = std::move(f);
    return fp;
}

// Closes a file createText made into its place; false after a message when
// it could not be written whole.
bool closeText(FILE* fp) {
    auto it = generated().find(fp);
    // A stream that createText did not make is simply closed. The pointer must not be null;
    // callers test it first.
    if (it == generated().end()) return fclose(fp) == 0;
    std::unique_ptr<AtomicFile> f = std::move(it->second);
    // The entry goes before the commit and whatever its outcome, because a later file may be given
    // the same FILE address.
    generated().erase(it);
    if (f->commit()) return true;
    conPrintf("\nError:  cannot write %s (%s); the old file is left as it was.\n", f->target().c_str(),
              f->error().c_str());
    return false;
}

}  // namespace

std::string timeStamp() {
    time_t now = time(nullptr);
    struct tm lt;
    localtime_r(&now, &lt);
    int h = lt.tm_hour;
    const char* phrase;
    if (h <= 11) phrase = " in the morning, on ";
    else if (h == 12) phrase = " Lunch Time!, on ";
    else if (h <= 15) phrase = " in the afternoon, on ";
    else if (h <= 18) phrase = " in the evening, on ";
    else if (h == 19) phrase = " Dinner Time!, on ";
    else if (h <= 21) phrase = " in the evening, on ";
    else phrase = " at night, on ";
    // Turns the 24-hour clock into a 12-hour one: 0 becomes 12, 12 stays and 13 becomes 1. The
    // morning or afternoon phrase is chosen from the unconverted hour.
    int h12 = h > 12 ? h - 12 : (h == 0 ? 12 : h);
    return strPrintf("It is now %2d:%02d:%02d%s%02d/%02d/%02d.\n", h12, lt.tm_min, lt.tm_sec, phrase, lt.tm_mon + 1,
                     lt.tm_mday, lt.tm_year + 1900);
}

void codePrintf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vfilePrintf(gen.cpp, fmt, ap);
    va_end(ap);
}

void codePuts(const std::string& s) {
    // Written as it stands, so text containing percent signs belongs here and not in codePrintf,
    // which would read them as formats.
    if (gen.cpp) fputs(s.c_str(), gen.cpp);
}

void datPrintf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vfilePrintf(gen.dat, fmt, ap);
    va_end(ap);
}

void dimPrintf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vfilePrintf(gen.dim, fmt, ap);
    va_end(ap);
}

void openFixedFiles() {
    // Taken once, so that the headers of all the files in a run carry the same time.
    gen.stamp = timeStamp();
    gen.heartH = createText("heart.h");
    if (!gen.heartH) {
        conPrintf("Unable to open HEART.H for writing!  Exiting.\r\n");
        fatalExit(2);
    }
    gen.chk = createText("vanteq.chk");
    if (!gen.chk) {
        conPrintf("Unable to open VANTEQ.CHK for writing!  Exiting.\r\n");
        fatalExit(2);
    }
    fprintf(gen.heartH, "//HEART.H -- Created by Vanteq %s\n// %s\n\n", kVersion, gen.stamp.c_str());
    // The include guard opened here is closed in finishRun, after iaddCmd has added its
    // prototypes.
    fprintf(gen.heartH, "#ifndef HEART_H\n#define HEART_H\n\n");
    fprintf(gen.chk, "VANTEQ.CHK -- Created by Vanteq %s\n// %s\n\n", kVersion, gen.stamp.c_str());
}

void openLaterFiles() {
    gen.callall = createText("callall.cpp");
    if (!gen.callall) {
        conPrintf("Unable to open CALLALL.CPP for writing.  Exiting...\r\n");
        fatalExit(2);
    }
    FILE* c = gen.callall;
    fprintf(c, "// CALLALL.CPP -- Created by Vanteq %s\n// %s\n\n", kVersion, gen.stamp.c_str());
    fprintf(c, "#ifndef CALLALL_CPP\n");
    fprintf(c, "#define CALLALL_CPP\n");
    fprintf(c, "#include \"lib/source/tylosys.h\"\n");
    fprintf(c, "#if defined(INCL_MACRO)\n");
    fprintf(c, "#include \"heart.h\"");
    fprintf(c, "\n#include \"user.h\"");
    // The body of callall stays open while iaddCmd adds its calls; finishRun writes the closing
    // brace and both #endif lines.
    fprintf(c, "\nvoid callall(){\n");
    gen.dat = createText("heart.dat");
    gen.dim = createText("heart.dim");
    gen.skip = createText("skipall.fix");
    if (!gen.dat || !gen.dim || !gen.skip) {
        conPrintf("\nError:  cannot create heart.dat, heart.dim or skipall.fix.\n");
        fatalExit(1);
    }
    // Holds the place of the regression count, which is not yet known. finishRun writes over it in
    // the same six-character width, so the text after it is not disturbed.
    fprintf(gen.dim, "%6d\n", 0);
}

// A given name marks the shared source file: it defines fmatrix and depend, while files named by
// the command declare them extern. Just one file of a program may be opened the first way, or the
// linker meets two definitions. The previous source must be closed beforehand, as breakCommand
// does, since gen.cpp is overwritten here.
int breakCmd(Source src, const std::string& givenName) {
    std::string name = givenName;
    bool shared = !givenName.empty();
    if (name.empty()) {
        std::string tok;
        if (getToken(tok, src) != kName) {
            conPrintf("The break command must be followed by the new filename without .cpp.\n");
            fatalExit(1);
        }
        name = hostpath(tok) + ".cpp";
    }
    gen.cpp = createText(name.c_str());
    if (!gen.cpp) {
        conPrintf("Could not open %s\n", name.c_str());
        fatalExit(1);
    }
    gen.cppName = name;
    // Kept in gen because closeCpp needs it for the closing #endif.
    gen.guard = guardName(name);
    FILE* f = gen.cpp;
    fprintf(f, "// %s -- Created by Vanteq %s\n// %s\n\n", name.c_str(), kVersion, gen.stamp.c_str());
    fprintf(f, "#ifndef %s\n#define %s\n\n", gen.guard.c_str(), gen.guard.c_str());
    fprintf(f, "#include \"lib/source/tylosys.h\"\n");
    fprintf(f, "\n#include \"heart.h\"");
    fprintf(f, "\nextern short t;\n");
    fprintf(f, "\nextern float **coef;\n");
    if (shared) {
        fprintf(f, "\nFILE *fmatrix;");
        fprintf(f, "\nfloat depend;");
    } else {
        fprintf(f, "\nextern FILE *fmatrix;");
        fprintf(f, "\nextern float depend;");
    }
    fprintf(f, "\n#include \"tseries.inc\"");
    fprintf(f, "\n/* end of standard prolog */\n");
    return 0;
}

void closeCpp() {
    if (!gen.cpp) return;
    if (!gen.guard.empty()) fprintf(gen.cpp, "\n#endif // %s\n\n", gen.guard.c_str());
    // Cleared so that the guard cannot be closed a second time in another file.
    gen.guard.clear();
    if (!closeText(gen.cpp)) trouble = true;
    gen.cpp = nullptr;
}

int breakCommand(Source src) {
    closeCpp();
    return breakCmd(src, "");
}

// Turns an added file into a C++ function named after it, then runs the file's commands so that
// their code lands in the function body. A call goes to callall.cpp and a prototype to heart.h, so
// the functions are called in the order in which the files were added.
int iaddCmd(Source src) {
    std::string file;
    int k = getToken(file, src);
    if (k != kName && k != kQuoted) {
        conPrintf("\n no name in add card ");
        return -1;
    }
    std::string path = file;
    for (char& c : path)
        if (c == '/') c = '\\';
    size_t start = 0;
    if (path.rfind("..\\", 0) == 0) start = 3;
    size_t bs = path.find_last_of('\\');
    if (bs != std::string::npos && bs + 1 > start) start = bs + 1;
    std::string fn = path.substr(start);
    // The extension is cut only after the directories are gone, so dots in the path do no harm:
    // ../eq/cons.v2.reg first gives cons.v2.reg and then cons, to which an f is added below.
    fn = fn.substr(0, fn.find('.'));
    fn = codeName(fn) + "f";
    if (!isCppIdentifier(fn)) {
        conPrintf("\nError:  %s cannot be the name of a function.\n", fn.c_str());
        noteError();
        return -1;
    }
    cfg.codeOn = false;
    std::string argList, paramList;
    for (size_t i = 0; i < vectorNames.size(); ++i) {
        // For vectors a and b this gives "a,b" for the call and "Vector& a,Vector& b" for the
        // definition and the prototype. The vectors are those known at this moment; ones declared
        // inside the added file are not passed to it.
        const std::string& v = *vectorNames.get(i);
        argList += (i ? "," : "") + v;
        paramList += (i ? ",Vector& " : "Vector& ") + v;
    }
    // A file whose function name starts with "pseudo" still has its commands run, but with code
    // writing off: it gets no function, prototype or call.
    if (fn.rfind("pseudo", 0) != 0) {
        if (vectorNames.size() > 0) fprintf(gen.callall, "extern Vector %s;\n", argList.c_str());
        fprintf(gen.callall, "%s(%s);\n", fn.c_str(), argList.c_str());
        cfg.codeOn = true;
    }
    if (cfg.codeOn) {
        codePrintf("\nvoid %s(%s){\n", fn.c_str(), paramList.c_str());
        if (gen.heartH) fprintf(gen.heartH, "void %s(%s);\n", fn.c_str(), paramList.c_str());
    }
    if (!enterAddFile(file)) return -1;
    int st;
    {
        AddLevel level(hostfopen(file, "r"));
        if (!level.file) {
            conPrintf("\n cannot open %s ", file.c_str());
            waitKey();
            return -1;
        }
        conPrintf("add %s\n", file.c_str());
        st = commandLoop(level.file);
    }
    if (cfg.codeOn) codePrintf("}\n");
    return st;
}

// Writes into the current source file as well as its own files, so it must run before closeCpp. A
// name that cannot be C++ is left out of the declarations and the two functions, yet the scripts
// still list it, as they use the workspace names.
int finishFiles() {
    size_t n = ws.names.size();
    std::vector<std::string> code(n);
    std::vector<bool> usable(n, true);
    for (size_t i = 0; i < n; ++i) {
        code[i] = codeName(ws.names[i]);
        if (!isCppIdentifier(code[i])) {
            usable[i] = false;
            conPrintf("\nError:  %s cannot be a C++ name; it is left out of tseries.inc.\n", ws.names[i].c_str());
            noteError();
        }
    }
    codePrintf("void tserin(){\n");
    FILE* ts = createText("tseries.inc");
    if (!ts) {
        conPrintf("Cannot open tseries.inc\n");
        waitKey();
        return -1;
    }
    size_t declared = 0;
    // Counted ahead, because both the header and the comma after each name need the total.
    for (size_t i = 0; i < n; ++i) declared += usable[i] ? 1 : 0;
    fprintf(ts, "// TSERIES.INC -- Written by Vanteq %s\n// %s\n", kVersion, gen.stamp.c_str());
    fprintf(ts, "//   %d macro variables in model.\n\n", static_cast<int>(declared));
    fprintf(ts, "#ifndef TSERIES_INC\n#define TSERIES_INC\n\n");
    fprintf(ts, "GLOBAL Tseries ");
    size_t written = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!usable[i]) continue;
        codePrintf("%s.in(\"%s\");\n", code[i].c_str(), cppString(ws.names[i]).c_str());
        fputs(code[i].c_str(), ts);
        ++written;
        // The last name gets no comma, since the semicolon follows it; skipped names do not upset
        // this because only written ones are counted.
        if (written < declared) fputs(", ", ts);
        if (written % 8 == 0) fputs("\n", ts);
    }
    codePrintf("}\n");
    fprintf(ts, ";\n");
    fprintf(ts, "\n#endif // TSERIES_INC\n");
    if (!closeText(ts)) return -1;
    codePrintf("void uptseries(){\n");
    codePrintf("//Function to replace missing values or macro vrariable with lagged values.\n");
    for (size_t i = 0; i < n; ++i) {
        if (!usable[i]) continue;
        const char* c = code[i].c_str();
        // The generated test uses a narrow band around -0.000001 instead of equality, which float
        // values might miss. As t rises, the last known value is carried forward through a run of
        // missing ones.
        codePrintf("if(%s[t]< -.0000009 && %s[t]> -.0000011) %s[t] = %s[t-1];\n", c, c, c, c);
    }
    codePrintf("}\n");

    FILE* gr = createText("run.gr");
    if (!gr) {
        conPrintf("Cannot open run.gr\n");
        return -1;
    }
    for (size_t i = 0; i < n; ++i) {
        const char* b = ws.names[i].c_str();
        fprintf(gr, "ti %4d %-10s  ", static_cast<int>(i), b);
        // A nonzero use count makes a variable endogenous; those with zero are the ones given a
        // trend regression further down.
        fputs(ws.useCount[i] != 0 ? "Endogenous variable\n" : "Exogenous variable\n", gr);
        fprintf(gr, "gr b.%s c.%s\n", b, b);
    }
    if (!closeText(gr)) return -1;
    FILE* reg = createText("exogall.reg");
    if (!reg) {
        conPrintf("Cannot open exogall.reg\n");
        return -1;
    }
    FILE* xog = createText("run.xog");
    if (!xog) {
        // The first script is still open here and must be closed before leaving, or it would stay
        // in the map of open files.
        closeText(reg);
        conPrintf("Cannot open run.xog\n");
        return -1;
    }
    fprintf(reg, "bank hist b\nmode f\n");
    fprintf(reg, "tdates <StartType> <EndType>\n");
    fprintf(reg, "limits <StartReg> <EndReg> <EndForecast>\n");
    // kuvo's dos runs its line through the POSIX shell, which has no copy
    // command: the bank hist is copied to base as its two files, so that
    // the trend series are added to a copy of the history bank.
    fprintf(xog, "dos cp hist.bnk base.bnk && cp hist.ind base.ind\nwsb base\n");
    for (size_t i = 0; i < n; ++i) {
        if (ws.useCount[i] != 0) continue;
        const char* b = ws.names[i].c_str();
        fprintf(reg, "ti %s\n", b);
        fprintf(reg, "r b.%s = timet\n", b);
        fprintf(reg, "gr *\n");
        fprintf(reg, "f %s = depvar\n", b);
        fprintf(reg, "save %s.xog\n", b);
        fprintf(reg, "sty %s\n", b);
        fprintf(reg, "save off\n");
        fprintf(xog, "add %s.xog\n", b);
    }
    const bool regok = closeText(reg);
    fprintf(xog, "wsb ws\n");
    // closeText stands first so that run.xog is closed even when exogall.reg has failed.
    return closeText(xog) && regok ? 0 : -1;
}

bool writeRunLag() {
    FILE* f = createText("run.lag");
    if (!f) return true;
    // The file is a 16-bit count of the names followed by one byte of maximum lag for each entry,
    // with no text.
    writei16(f, static_cast<int16_t>(ws.names.size()));
    for (uint8_t lag : ws.maxLag) writeu8(f, lag);
    return closeText(f);
}

// The order is fixed: finishFiles needs the source file still open, and the closing lines must be
// written before the files are closed. If the index cannot be written, the scripts and closing
// lines are skipped, but files and workspace are still closed.
int finishRun() {
    trouble = false;
    if (writeIndex() != 0) {
        conPrintf("\nError:  Trouble when finishing.\n");
        trouble = true;
    } else {
        if (finishFiles() != 0) trouble = true;
        if (!writeRunLag()) trouble = true;
        if (gen.dim) {
            // Goes back to the placeholder from openLaterFiles: a count of 12 replaces "     0"
            // with "    12".
            rewind(gen.dim);
            fprintf(gen.dim, "%6d\n", gen.regCount);
        }
        if (gen.callall) {
            fprintf(gen.callall, "\n}\n");
            fprintf(gen.callall, "#endif // INCL_MACRO\n");
            fprintf(gen.callall, "\n#endif // CALLALL_CPP\n");
        }
        if (gen.heartH) {
            fprintf(gen.heartH, "\n#endif // HEART_H\n");
            if (!closeText(gen.heartH)) trouble = true;
            gen.heartH = nullptr;
        } else {
            conPrintf("\nError:  problem printing heart.h\nPlease check the file.\n");
            waitKey();
            trouble = true;
        }
    }
    closeCpp();
    closeGenFiles();
    closeWorkspace();
    return kQuit;
}

bool finishTrouble() { return trouble; }

void closeGenFiles() {
    // Goes through pointers to the fields so that each can be set to null after closing; fields
    // already closed, such as heartH after finishRun, are passed over.
    for (FILE** f : {&gen.heartH, &gen.chk, &gen.callall, &gen.dat, &gen.dim, &gen.skip, &gen.cpp}) {
        if (*f) {
            if (!closeText(*f)) trouble = true;
            *f = nullptr;
        }
    }
}

void resetGenFiles() {
    // Closing comes first, because the fresh GenFiles would discard the open pointers. The flag is
    // cleared last, so trouble from this closing does not carry into the next run.
    closeGenFiles();
    gen = GenFiles{};
    trouble = false;
}

}  // namespace vq
