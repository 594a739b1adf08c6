// Reader of build.cfg: one "description; value" line a setting.
#include "codegen/buildcfg.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "codegen/banks.h"
#include "codegen/dates.h"
#include "codegen/reader.h"
#include "codegen/state.h"
#include "codegen/workspace.h"
#include "platform/console.h"
#include "platform/paths.h"

namespace vq {

std::string startupAdd;

namespace {

// Passes over the description up to ";" on the current line. False at the end
// of the file.
bool toValue(FILE* f) {
    std::string tok;
    while (true) {
        int k = getToken(tok, f);
        if (k == ';') return true;
        if (k == kSourceEnd) return false;
    }
}

// A value token: a name or number. Anything else is reported; the setting
// stays as it was.
bool valueToken(FILE* f, std::string& v) {
    std::string tok;
    int k = getToken(tok, f);
    if (k == kName || k == kNumber) {
        v = tok;
        return true;
    }
    if (k != kSourceEnd) conPrintf("\r\nBad entry in k.cfg file \r\n");
    if (k != kLineEnd) pushBackToken();
    return false;
}

// A file-name value: the word after the ";" up to a blank, so that folder
// names with "/" are kept whole.
bool fileValue(FILE* f, std::string& v) {
    std::string w;
    if (readWord(w, f) != 0) {
        conPrintf("\r\nBad entry in k.cfg file \r\n");
        return false;
    }
    v = w;
    return true;
}

void restOfLine(FILE* f) { skipLine(f); }

// The workspace bank and its index are made anew (emptied) under the names of
// lines 1 and 2. A name with a blank in it is read up to the blank, so "my
// model.bnk" and "my model.ind" would both be the file "my", and the bank and
// its index would be written into that one file. Such a line stops the run;
// a name in double quotes keeps its blanks.
void wholeFileValue(FILE* f, int line, std::string& v) {
    fileValue(f, v);
    std::string rest;
    int c;
    while ((c = readLine(f)) != '\n' && c != -1)
        if (c != '\r') rest += static_cast<char>(c);
    pushBackChar(c);
    const size_t from = rest.find_first_not_of(" \t");
    if (v.empty() || from == std::string::npos) return;
    rest = rest.substr(from, rest.find_last_not_of(" \t") + 1 - from);
    conPrintf("\r\nBad entry in k.cfg file \r\n");
    conPrintf("\nError:  the file name on line %d of build.cfg, %s %s, holds a blank; write it in double quotes "
              "or without the blank.\n",
              line, v.c_str(), rest.c_str());
    fatalExit(1);
}

std::string rootOf(const std::string& name, std::string& ext) {
    size_t slash = name.find_last_of("/\\");
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = name.find('.', start);
    if (dot == std::string::npos) {
        ext.clear();
        return name;
    }
    ext = name.substr(dot + 1);
    return name.substr(0, dot);
}

FILE* openWorkspaceFile(const std::string& name) {
    FILE* f = createWorkspaceFile(name);
    if (!f) {
        conPrintf("\r\nCannot open %s.\r\n", name.c_str());
        conPrintf("\nError:  cannot open bank.\n");
        fatalExit(1);
    }
    return f;
}

}  // namespace

int readBuildCfg() {
    FILE* f = hostfopen("build.cfg", "r");
    if (!f) {
        conPrintf("\r\nProvide build.cfg file\r\n");
        fatalExit(1);
    }
    std::string wsName, indName, defName, defIndex, v;
    struct Closer {
        FILE* f;
        ~Closer() { fclose(f); }
    } closer{f};

    if (toValue(f)) { wholeFileValue(f, 1, wsName); restOfLine(f); }
    if (toValue(f)) { wholeFileValue(f, 2, indName); restOfLine(f); }
    if (toValue(f)) { fileValue(f, defName); restOfLine(f); }
    if (toValue(f)) { fileValue(f, defIndex); restOfLine(f); }
    if (toValue(f)) { if (fileValue(f, v)) cfg.includePath = v; restOfLine(f); }
    if (toValue(f)) restOfLine(f);
    if (toValue(f)) {
        if (valueToken(f, v)) cfg.limits[0] = strtod(v.c_str(), nullptr);
        for (int i = 1; i < 3; ++i) {
            std::string tok;
            int k;
            while ((k = getToken(tok, f)) != kNumber && k != kLineEnd && k != kSourceEnd) {
            }
            if (k != kNumber) {
                pushBackToken();
                break;
            }
            cfg.limits[i] = strtod(tok.c_str(), nullptr);
        }
        restOfLine(f);
    }
    if (toValue(f)) { if (valueToken(f, v)) cfg.baseYear = atoi(v.c_str()); restOfLine(f); }
    if (toValue(f)) {
        if (valueToken(f, v)) {
            int m = atoi(v.c_str());
            if (m < 1 || m > 12) {
                conPrintf("\r\nBad entry in k.cfg file \r\n");
                conPrintf("\nError:  the first month covered must be from 1 to 12.\n");
                fatalExit(1);
            }
            cfg.firstMonth = m;
        }
        restOfLine(f);
        // The first limit's date gives the frequency the run starts with. The
        // workspace keeps the first month as written: taking the frequency for
        // it would start a monthly workspace in December and a quarterly one
        // in the second quarter, and drop the data typed before. An annual
        // workspace starts with its year.
        dateIndex(cfg.limits[0]);
        if (curFreq == 1) cfg.firstMonth = 1;
    }
    if (toValue(f)) {
        // A count that is no number at all ("-5" reads as a sign) is refused
        // like one out of range: kept unset, it would make a workspace bank
        // of no observations that every series is lost in.
        bool read = valueToken(f, v);
        int n = read ? atoi(v.c_str()) : 0;
        if (!read || n < 1 || n > 32767) {
            if (read) conPrintf("\r\nBad entry in k.cfg file \r\n");
            conPrintf("\nError:  the number of observations must be from 1 to 32767.\n");
            fatalExit(1);
        }
        cfg.nobs = n;
        if (cfg.allocLen < cfg.nobs) cfg.allocLen = cfg.nobs + 20;
        restOfLine(f);
    }
    if (toValue(f)) { if (valueToken(f, v)) cfg.manualSplit = v[0]; restOfLine(f); }
    if (toValue(f)) { if (valueToken(f, v)) cfg.globalInc = v[0]; restOfLine(f); }
    if (toValue(f)) {
        std::string tok;
        if (getToken(tok, f) == kName && tok == "add") {
            std::string rest;
            int k;
            while ((k = getToken(tok, f)) != kLineEnd && k != kSourceEnd)
                rest += (k == kQuoted ? "\"" + tok + "\"" : tok) + " ";
            startupAdd = rest;
        }
    }

    if (takeInputFault()) fatalExit(1);

    // The workspace files are emptied; never let them be the default bank.
    std::string ext;
    std::string root = rootOf(defName, ext);
    if (!defName.empty() && (ext == "bnk" || ext == "cbk" || ext == "hbk")) {
        static const char* const kPairs[][2] = {{"bnk", "ind"}, {"cbk", "cin"}, {"hbk", "hin"}};
        std::string second;
        for (auto& p : kPairs)
            if (ext == p[0]) second = p[1];
        for (const std::string& w : {wsName, indName}) {
            if (w.empty()) continue;
            for (const std::string& b : {defName, root + "." + second, defIndex}) {
                if (!b.empty() && samefile(w, b)) {
                    conPrintf("\r\nThe workspace file %s is the default bank file %s.\r\n", w.c_str(), b.c_str());
                    conPrintf("\nError:  build.cfg would overwrite the default bank; it is left as it is.\n");
                    fatalExit(1);
                }
            }
        }
    }
    if (wsName.empty() || indName.empty()) {
        conPrintf("\r\nCannot open %s.\r\n", wsName.empty() ? "the workspace" : "the workspace index");
        conPrintf("\nError:  cannot open bank.\n");
        fatalExit(1);
    }
    if (samefile(wsName, indName)) {
        // Records and index written over each other make one file that no
        // program can read as a bank.
        conPrintf("\r\nThe workspace file %s is the workspace index file %s.\r\n", wsName.c_str(), indName.c_str());
        conPrintf("\nError:  cannot open bank.\n");
        fatalExit(1);
    }
    ws.bnkName = wsName;
    ws.indName = indName;
    ws.bnk = openWorkspaceFile(wsName);
    ws.ind = openWorkspaceFile(indName);

    int status = 0;
    if (!defName.empty()) {
        if (ext != "bnk" && ext != "cbk" && ext != "hbk") {
            conPrintf("Unrecognized bank type %s\n", defName.c_str());
            fatalExit(1);
        }
        std::string line = root + "\r\n";
        readerSetLine(line);
        int r = ext == "bnk" ? bankCmd(nullptr) : ext == "cbk" ? cbkCmd(nullptr) : hbkCmd(nullptr);
        readerBackToLine();
        if (r != 0) status = -1;
    }
    return status;
}

}  // namespace vq
