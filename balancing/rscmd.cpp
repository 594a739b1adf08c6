// The rs (resector) command: rs create reads an aggregation key, rs formagg
// forms a concordance, and the nine conversion sub-commands read vectors and
// matrices from VAM files year by year over the f dates, convert them with
// the global resector and write each year's result back.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "balancing/resector.h"
#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "matrix/vamrouter.h"
#include "matrix/pmatrix.h"
#include "matrix/vamfile.h"
#include "matrix/vamio.h"
#include "series/workspace.h"

namespace {
constexpr int TOKLEN = 78;
const char* const CREATESYNTAX =
    "ReSector Syntax:  rs create <filename> [<Number of Columns> <Maximum Number of Sectors>]\n";
const char* const FORMAGGSYNTAX = "ReSector Syntax:  rs formagg <Number From> <Number To>\n";

// Digits are read up to the first character that is not one, so "85.9" gives 85, and a value
// outside the int range is held at its end: where long has 64 bits, 3000000000 becomes 2147483647
// instead of wrapping to a negative count.
int tonumber(const char* tok) {
    long v = std::strtol(tok, nullptr, 10);
    return static_cast<int>(std::clamp(v, static_cast<long>(INT_MIN), static_cast<long>(INT_MAX)));
}

// A name may come as either of these two token kinds; a number, an ended line or an aborted read
// is refused by the callers.
bool istext(int k) { return k == TK_WORD || k == TK_STRING; }

// Skips what is left of the command's line unless the line already ended.
void restofline(FILE* fp, int lastkind) {
    // Callers pass the kind of the token they read last, which is why their k has to be kept up to
    // date through every optional argument.
    if (lastkind != TK_EOL && lastkind != TK_EOF && lastkind != TK_ABORT) skipcmd(fp);
}

// Reads a name and up to two optional numbers, looking for the second only when the first was
// there. The global object is not touched until the whole argument list has been accepted, so a
// syntax error leaves the present key and its concordances usable.
CmdStatus rscreate(FILE* fp) {
    char name[LINEBUF_SIZE], tok[LINEBUF_SIZE];
    // The key file's name runs to the next blank, quoted or not (sub/key.txt).
    int k = getpathtoken(name, fp, TOKLEN);
    // A bare "rs create" is a request for help and not an error: it prints the syntax, returns
    // CMD_OK and leaves any key in place.
    if (k == TK_EOL || k == TK_EOF) {
        rprintf("%s", CREATESYNTAX);
        return CMD_OK;
    }
    if (!istext(k)) {
        rprintf("Error:  in rs create command, invalid <filename>\n");
        rprintf("%s", CREATESYNTAX);
        return CMD_ERR;
    }
    // These stand for whatever is omitted: with only the number 5 after the file name, five
    // columns are read and up to 2500 key lines are accepted.
    int ncols = ReSector::DefaultCols(), maxsecs = ReSector::DefaultMaxSecs();
    k = gettoken(tok, fp, 0, TOKLEN);
    // Being positional, the number of columns must be given before a maximum number of sectors can
    // be. Any other token than a number or the end of the line is an error, not a default.
    if (k == TK_NUMBER) {
        ncols = tonumber(tok);
        k = gettoken(tok, fp, 0, TOKLEN);
        if (k == TK_NUMBER) {
            maxsecs = tonumber(tok);
        } else if (k != TK_EOL && k != TK_EOF) {
            rprintf("Error:  in rs create command, invalid <Maximum Number of Sectors> argument\n");
            rprintf("%s", CREATESYNTAX);
            return CMD_ERR;
        }
    } else if (k != TK_EOL && k != TK_EOF) {
        rprintf("Error:  in rs create command, invalid <Number of Columns> argument\n");
        rprintf("%s", CREATESYNTAX);
        return CMD_ERR;
    }
    restofline(fp, k);
    try {
        // From here the old key is gone, even when the new file cannot be opened or holds a bad
        // value. Create sets its Created mark as its last step, so after a failure the other
        // sub-commands stop at notcreated instead of working on half a key.
        resector.clear();
        if (resector.Create(name, ncols, maxsecs) != 0) return CMD_ERR;
    } catch (...) {
        // Running out of memory while the key lines are stored ends here as a message and an error
        // status.
        rprintf("\nError:  cannot create new resector object.\n");
        return CMD_ERR;
    }
    return CMD_OK;
}

// Returns true after printing the message, so callers only have to return. It is asked before any
// argument is read, since without a key no count can name a classification.
bool notcreated(const char* sub) {
    if (resector.IsCreated()) return false;
    rprintf("\nError:  in rs %s, a Resector object first must be formed with the rs create command:\n", sub);
    rprintf("%s", CREATESYNTAX);
    return true;
}

// Forms the concordance for one ordered pair: 400 to 85 does not also give 85 to 400. The
// conversions look concordances up and do not form them, so each pair they walk needs its own
// formagg after rs create. Forming a pair again replaces the earlier result.
CmdStatus rsformagg(FILE* fp) {
    if (notcreated("formagg")) return CMD_ERR;
    char tok[LINEBUF_SIZE];
    if (gettoken(tok, fp, 0, TOKLEN) != TK_NUMBER) {
        rprintf("Error:  in rs formagg command, invalid <NFrom> argument.\n");
        rprintf("%s", FORMAGGSYNTAX);
        return CMD_ERR;
    }
    // No range test is made on either count, because FormAgg matches them against the counts in
    // the key's first line and refuses one that names no column.
    const int nfrom = tonumber(tok);
    if (gettoken(tok, fp, 0, TOKLEN) != TK_NUMBER) {
        rprintf("Error:  in rs formagg command, invalid <Nto> argument.\n");
        rprintf("%s", FORMAGGSYNTAX);
        return CMD_ERR;
    }
    const int nto = tonumber(tok);
    // The second number was just read, so the line cannot have ended yet and its rest has to be
    // skipped.
    restofline(fp, TK_NUMBER);
    try {
        // A nonzero result and an exception both fall through to the one message below. FormAgg
        // builds the new concordance aside and moves it in last, so after either an earlier one
        // for the pair is still there.
        if (resector.FormAgg(nfrom, nto) == 0) return CMD_OK;
    } catch (...) {
    }
    rprintf("\nError:  in rs formagg, cannot form resector aggregation.\n");
    return CMD_ERR;
}

// ---------------------------------------------------------------------------
// The conversion sub-commands.

enum class Conv { AggVector, CtrlVec, RdCtrlVec, CrossAggVector, AggMatRows, AggMatrix, CtrlMatRows, CtrlMat,
                  CrossAggMatRows };

// What one conversion reads and says: its numbers (with the syntax line after
// each one's error and after a range error), its names (with the syntax line
// after each one's error), the type letters each name accepts, and which name
// must lie in the default VAM file.
struct ConvSpec {
    // Matched exactly against the sub-command's word, and printed in most of its messages.
    const char* word;
    Conv conv;
    // Two, three or four. The first two are always a from and a to count; a third is the
    // classification in between, except for aggmatrix, whose third and fourth are the from and to
    // counts of the columns.
    int nnums;
    const char* numword[4];
    const char* numshort[4];
    const char* rangeshort;
    // Two or three. Position 0 is the input or detailed entry, 1 the output or aggregate, 2 the
    // split vector; convert uses the same positions for its buffers. Table slots past nnums or
    // nnames stay null and are not read, since the loops stop at these counts.
    int nnames;
    const char* nameword[3];
    const char* namefull[3];
    // The first letter also decides whether messages call the argument a matrix or a vector, so
    // 'm' has to stay in front in "mp".
    const char* accept[3];    // type letters
    const char* findword[3];  // "vector" or "matrix" in the lookup failure
    // Names the entry the conversion writes: 0 where the detailed vector is scaled in place, 1 for
    // an output. Only a prefixed name has to be tested against it, as one without a prefix is
    // looked up in the default file anyway.
    int mustdefault;          // 0-based name that must be in the default VAM file
};

// The _S texts show only the numbers and the _F texts the names as well. Numbered variants belong
// to one sub-command and are chosen by the argument that failed, so a change to one does not reach
// the others.
#define AGGV_S "ReSector Syntax:  rs aggvector <Number From> <Number To>\n"
#define AGGV_F "ReSector Syntax:  rs aggvector <Number From> <Number To> <Input Vector>  <Output Vector>  <Split Vector> \n"
#define CTRLV_S "ReSector Syntax:  rs ctrlvec <Number From> <Number To>\n"
#define CTRLV_F "ReSector Syntax:  rs ctrlvec <Number From> <Number To> <Detailed Vector>  <Aggregate Vector>\n"
#define RDV_S "ReSector Syntax:  rs rdctrlvec <Number From> <Number To>\n"
#define RDV_F "ReSector Syntax:  rs rdctrlvec <Number From> <Number To> <Detailed Vector>  <Aggregate Vector>\n"
#define CXV_S1 "ReSector Syntax:  rs crossaggvector <Number From> <Number To>\n"
#define CXV_S2 "ReSector Syntax:  rs crossaggvector <Number From> <Number To> <Number InBetween>\n"
#define CXV_S3 "ReSector Syntax:  rs crossaggvector <Number From> <Number To> <Number In Between>\n"
#define CXV_F1                                                                                               \
    "ReSector Syntax:  rs crossaggvector <Number From> <Number To> <Number In Between> <Input Vector>  <Output " \
    "Vector>  <Split Vector>\n"
#define CXV_F2                                                                                                     \
    "ReSector Syntax:  rs crossaggvector <Number From> <Number To> <Number In Between> <Input Vector><Output Vector>" \
    "  <Split Vector>\n"
#define AMR_S "ReSector Syntax:  rs aggmatrows <Number From> <Number To>\n"
#define AMR_F "ReSector Syntax:  rs aggmatrows <Number From> <Number To> <Input Matrix>  <Output Matrix>  <Split Vector> \n"
#define AM_S1 "ReSector Syntax:  rs aggmatrix <Number Row From> <Number Row To>\n"
#define AM_S2 \
    "ReSector Syntax:  rs aggmatrix <Number Row From> <Number Row To> <Number Column From> <Number Column To>\n"
#define AM_S3 "ReSector Syntax:  rs aggmatrix <Number From> <Number To>\n"
#define AM_F1 "ReSector Syntax:  rs aggmatrix <Number From> <Number To> <Input Matrix>  <Output Matrix>\n"
#define AM_F2 "ReSector Syntax:  rs aggmatrix <Number From> <Number To> <Input Matrix>  <Output Matrix> \n"
#define CMR_S "ReSector Syntax:  rs ctrlmatrows <Number From> <Number To>\n"
#define CMR_F "ReSector Syntax:  rs ctrlmatrows <Number From> <Number To> <Input Matrix>  <Output Matrix>\n"
#define CM_S "ReSector Syntax:  rs ctrlmat <Number From> <Number To>\n"
#define CM_F "ReSector Syntax:  rs ctrlmat <Number From> <Number To> <Input Matrix> <Output Matrix>\n"
#define CXM_S1 "ReSector Syntax:  rs crossaggmatrows <Number From> <Number To> <Number In Between>\n"
#define CXM_S2 "ReSector Syntax:  rs crossaggmatrows <Number From> <Number To> <Number InBetween>\n"
#define CXM_F1                                                                                                  \
    "ReSector Syntax:  rs crossaggmatrows <Number From> <Number To> <Number In Between> <Input Matrix> <Output " \
    "Matrix> <Split Vector>\n"
#define CXM_F2                                                                                                   \
    "ReSector Syntax:  rs crossaggmatrows <Number From> <Number To> <Number In Between> <Input Matrix>  <Output " \
    "Matrix>  <Split Vector> \n"

// One row drives all the parsing and checking of a sub-command. For example, aggmatrows takes two
// numbers and three names: a full or packed matrix, a full matrix in the default file, and a
// vector of type 'v' or 'l'. The order of the rows carries no meaning, since the words differ and
// each row names its own Conv. A new conversion needs a row here and a case in each switch of
// convert.
const ConvSpec convs[] = {
    {"aggvector", Conv::AggVector, 2, {"<NFrom>", "<Nto>"}, {AGGV_S, AGGV_S}, AGGV_S, 3,
     {"<Input Vector>", "<Output Vector>", "<Split>"}, {AGGV_F, AGGV_F, AGGV_F}, {"vl", "vl", "vl"},
     {"vector", "vector", "vector"}, 1},
    {"ctrlvec", Conv::CtrlVec, 2, {"<NFrom>", "<Nto>"}, {CTRLV_S, CTRLV_S}, CTRLV_S, 2,
     {"<Detailed Vector>", "<Aggregate Vector>"}, {CTRLV_F, CTRLV_F}, {"vl", "vl"}, {"vector", "vector"}, 0},
    {"rdctrlvec", Conv::RdCtrlVec, 2, {"<NFrom>", "<Nto>"}, {RDV_S, RDV_S}, RDV_S, 2,
     {"<Detailed Vector>", "<Aggregate Vector>"}, {RDV_F, RDV_F}, {"vl", "vl"}, {"vector", "vector"}, 0},
    {"crossaggvector", Conv::CrossAggVector, 3, {"<NFrom>", "<Nto>", "<Nbetween>"}, {CXV_S1, CXV_S2, CXV_S2},
     CXV_S3, 3, {"<Input Vector>", "<Output Vector>", "<Split>"}, {CXV_F1, CXV_F2, CXV_F1}, {"vl", "vl", "vl"},
     {"vector", "vector", "vector"}, 1},
    {"aggmatrows", Conv::AggMatRows, 2, {"<NFrom>", "<Nto>"}, {AMR_S, AMR_S}, AMR_S, 3,
     {"<Input Matrix>", "<Output Matrix>", "<Split Vector>"}, {AMR_F, AMR_F, AMR_F}, {"mp", "m", "vl"},
     {"vector", "matrix", "vector"}, 1},
    {"aggmatrix", Conv::AggMatrix, 4, {"<NRowFrom>", "<NRowTo>", "<NColumnFrom>", "<NColumnTo>"},
     {AM_S1, AM_S1, AM_S2, AM_S2}, AM_S3, 2, {"<Input Matrix>", "<Output Matrix>"}, {AM_F1, AM_F2}, {"m", "m"},
     {"vector", "matrix"}, 1},
    {"ctrlmatrows", Conv::CtrlMatRows, 2, {"<NFrom>", "<Nto>"}, {CMR_S, CMR_S}, CMR_S, 2,
     {"<Input Matrix>", "<Output Matrix>"}, {CMR_F, CMR_F}, {"mp", "mp"}, {"vector", "matrix"}, 1},
    {"ctrlmat", Conv::CtrlMat, 2, {"<NFrom>", "<Nto>"}, {CM_S, CM_S}, CM_S, 2, {"<Input Matrix>", "<Output Matrix>"},
     {CM_F, CM_F}, {"mp", "mp"}, {"vector", "matrix"}, 1},
    {"crossaggmatrows", Conv::CrossAggMatRows, 3, {"<NFrom>", "<Nto>", "<Nbetween>"}, {CXM_S1, CXM_S1, CXM_S2},
     CXM_S1, 3, {"<Input Matrix>", "<Output Matrix>", "<Split Vector>"}, {CXM_F1, CXM_F1, CXM_F2},
     {"mp", "mp", "vl"}, {"vector", "matrix", "vector"}, 1},
};

const char* const ORDINAL[3] = {"third", "fourth", "fifth"};

// An entry named on the command line, found in its VAM file.
struct Ent {
    // Borrowed from the bank table or from defaultvam; an Ent never frees it.
    VamFile* vam = nullptr;
    std::string name;  // without its bank prefix
    int idx = -1;
    char type = 0;
    // Stays empty for the other types. Packed matrices are read and stored through this path, not
    // through vamread and vamwrite.
    std::string pmpath;  // packed-matrix file of a 'p' entry
};

// Finds name i of the conversion: 0, or -1 after a message.
int resolve(const ConvSpec& cs, int i, const char* tok, Ent& e) {
    // A prefix is one character and a point with at least one character after it: "b.out" is entry
    // "out" in slot 1, while "b." is too short and is taken as a whole name in the default file.
    const bool prefixed = std::strlen(tok) > 2 && tok[1] == '.';
    const bool matrixarg = cs.accept[i][0] == 'm';
    const char* kind = matrixarg ? "matrix" : "vector";
    if (i == cs.mustdefault && prefixed) {
        VamFile* dv = defaultvam();
        // Slots count from 'a' as 0, so 'c' is 2. A prefix is accepted here only if it names the
        // slot that is the default at this moment.
        const int slot = tok[0] - 'a';
        if (!dv || slot < 0 || slot >= NBANKSLOTS || slot != defvam) {
            rprintf("Error:  In rs %s, %s argument must be a %s in the default vam bank.\n", cs.word, ORDINAL[i], kind);
            return -1;
        }
    }
    if (prefixed) {
        // Only the letters a to z name slots.
        const int slot = tok[0] - 'a';
        // The bounds are tested before the table is indexed. A capital 'B' gives -31 and a digit
        // is negative too, so both end in this message.
        if (slot < 0 || slot >= NBANKSLOTS || !banks[slot]) {
            rprintf("Error:  No banks loaded in slot %c\r\n", tok[0]);
            return -1;
        }
        // This test must come before the cast below, which is valid only for a bank that really is
        // a VamFile.
        if (banktype[slot] != 'v') {
            // A bank of series holds no entry of a VAM type.
            rprintf("Error:  In rs %s, %s argument must be a %s\n", cs.word, ORDINAL[i], kind);
            return -1;
        }
        e.vam = static_cast<VamFile*>(banks[slot]);
        e.name = tok + 2;
    } else {
        e.vam = defaultvam();
        if (!e.vam) {
            rprintf("No default Vam file has been assigned.\n");
            rprintf("Use vam command to assign a Vam file, then dvam to make it the default.\n");
            return -1;
        }
        e.name = tok;
    }
    e.idx = e.vam->find(e.name.c_str());
    if (e.idx < 0) {
        rprintf("\nError:  in rs %s, cannot find %s %s.\n", cs.word, cs.findword[i], e.name.c_str());
        return -1;
    }
    e.type = e.vam->getType(e.idx);
    // The test for a zero type is needed because strchr also finds the terminating zero of the
    // accept string, so an entry without a type would otherwise pass as accepted.
    if (!e.type || !std::strchr(cs.accept[i], e.type)) {
        rprintf("Error:  In rs %s, %s argument must be a %s\n", cs.word, ORDINAL[i], kind);
        return -1;
    }
    // The packed file's recorded name is found through the entry's lag. If pmfilepath gives no
    // path, that name is used as it stands, and a null name becomes an empty string so that no
    // std::string is built from null.
    if (e.type == 'p') {
        const char* pm = e.vam->getPmFile(e.vam->getLag(e.idx));
        e.pmpath = pmfilepath(*e.vam, pm ? pm : "");
        if (e.pmpath.empty()) e.pmpath = pm ? pm : "";
    }
    return 0;
}

// Decimals follow the frequency of the date: one for a frequency of 4, three for those other than
// 1 and 4.
void troubleloading(const char* word, const KDate& d) {
    const double f = d.tofloat();
    if (d.frequency == 1)
        rprintf("Error:  In rs %s, trouble loading data in period %4f\n", word, f);
    else if (d.frequency == 4)
        rprintf("Error:  In rs %s, trouble loading data in period %6.1f\n", word, f);
    else
        rprintf("Error:  In rs %s, trouble loading data in period %8.3f\n", word, f);
}

// NumMapped is negative when a count names no column, for which it has already printed a message,
// or when the pair was never formed. A formed concordance that no key line filled counts 0 and
// passes, so this proves that formagg was run and not that any sector is linked.
bool verify(const char* word, int nfrom, int nto, const char* syntax) {
    if (resector.NumMapped(nfrom, nto) >= 0) return true;
    rprintf("Error:  In rs %s, no mapping established from %d sectors to %d sectors.\n", word, nfrom, nto);
    rprintf("%s", syntax);
    return false;
}

// The years to convert: the f dates cut to every file's periods (an unset
// side of the f dates leaves the files' own end).
void yearrange(const Ent* ents, int n, KDate& first, KDate& last) {
    // With f dates of 1980 to 2030 and files covering 1990 to 2020 and 1985 to 2010, the result is
    // 1990 to 2010. If the spans do not meet, first ends up after last and the year loop does
    // nothing.
    first = fdatek[0];
    last = fdatek[1];
    for (int i = 0; i < n; ++i) {
        const KDate bf = ents[i].vam->firstkdate();
        // The last period is the first plus the count less one: 26 periods from 1985 end in 2010.
        const KDate bl = bf + (ents[i].vam->getNumPeriods() - 1);
        // A date with frequency 0 is unset and takes the file's end without being compared. Once
        // the first file has filled it in, later files can only narrow the range.
        if (first.frequency == 0 || first.tofloat() < bf.tofloat()) first = bf;
        if (last.frequency == 0 || last.tofloat() > bl.tofloat()) last = bl;
    }
}

int readvec(Vector<float>& v, const Ent& e, float date) { return vamread(v, e.vam, e.name.c_str(), date); }
int readmat(Matrix<float>& m, const Ent& e, float date) { return vamread(m, e.vam, e.name.c_str(), date); }

// The year loop and its conversion, after the arguments were read.
int convert(const ConvSpec& cs, const int* num, Ent* ents) {
    const char* word = cs.word;
    // With two numbers on the line num[2] is 0, and for aggmatrix it is a column count; nbetween
    // has its meaning only in the two cross conversions.
    const int nfrom = num[0], nto = num[1], nbetween = num[2];
    // Taken from the first entry alone. The test below makes it hold for both matrices where both
    // may be packed; aggmatrows can have only its input packed, and aggmatrix neither.
    const bool packed = ents[0].type == 'p';
    if (cs.conv == Conv::CtrlMatRows || cs.conv == Conv::CtrlMat || cs.conv == Conv::CrossAggMatRows) {
        if ((ents[0].type == 'p') != (ents[1].type == 'p')) {
            rprintf("Error:  In rs %s, both matrices either must be full or packed.\n", word);
            return -1;
        }
    }
    KDate first, last;
    // Every name counts, the split vector included, so a split file that ends early shortens the
    // conversion.
    yearrange(ents, cs.nnames, first, last);
    // A view held by another file named here would later be written back
    // over the years converted now.
    for (int i = 0; i < cs.nnames; ++i)
        if (ents[i].vam->loaded()) ents[i].vam->store();

    // Positions match those of ents, so the split vector is v[2] even where v[0] and v[1] stay
    // empty. The sizes do not depend on the year, and the same buffers serve the whole loop.
    Vector<float> v[3];
    Matrix<float> m[2];
    Pmatrix pm[2];
    switch (cs.conv) {
    case Conv::AggVector:
        // The final 1, 1 makes the indices start at 1, as sector numbers do in the key. The split
        // vector has one element for each sector aimed at, hence nto here and nbetween in the
        // cross conversions.
        v[0].resize(nfrom, 1, 1, 1);
        v[1].resize(nto, 1, 1, 1);
        v[2].resize(nto, 1, 1, 1);
        if (!verify(word, nfrom, nto, FORMAGGSYNTAX)) return -1;
        break;
    case Conv::CtrlVec:
    case Conv::RdCtrlVec:
        v[0].resize(nfrom, 1, 1, 1);
        v[1].resize(nto, 1, 1, 1);
        if (!verify(word, nfrom, nto, FORMAGGSYNTAX)) return -1;
        break;
    case Conv::CrossAggVector:
        v[0].resize(nfrom, 1, 1, 1);
        v[1].resize(nto, 1, 1, 1);
        v[2].resize(nbetween, 1, 1, 1);
        // Two concordances are walked, from the source to the classification in between and from
        // there to the target. "rs crossaggvector 85 36 400" needs 85 to 400 and 400 to 36; the
        // direct pair 85 to 36 is not asked for.
        if (resector.NumMapped(nfrom, nbetween) < 0) {
            rprintf("Error:  In rs crossagvector, no mapping established from %d sectors to %d sectors.\n", nfrom,
                    nbetween);
            rprintf("%s", FORMAGGSYNTAX);
            return -1;
        }
        if (resector.NumMapped(nbetween, nto) < 0) {
            rprintf("Error:  In rs crossagvector, no mapping established from %d sectors to %d sectors.\n", nbetween,
                    nto);
            rprintf("%s", FORMAGGSYNTAX);
            return -1;
        }
        break;
    case Conv::AggMatRows:
        if (packed) {
            if (pm[0].declare(*ents[0].vam, ents[0].name.c_str(), 'y', 'n', ents[0].pmpath.c_str()) != 0) return -1;
        } else {
            // Both dimensions come from the entry in the file here and not from the counts on the
            // command line.
            m[0].resize(ents[0].vam->rows(ents[0].idx), ents[0].vam->cols(ents[0].idx), 1, 1);
        }
        m[1].resize(ents[1].vam->rows(ents[1].idx), ents[1].vam->cols(ents[1].idx), 1, 1);
        v[2].resize(nto, 1, 1, 1);
        if (!verify(word, nfrom, nto, FORMAGGSYNTAX)) return -1;
        break;
    case Conv::AggMatrix:
        m[0].resize(ents[0].vam->rows(ents[0].idx), ents[0].vam->cols(ents[0].idx), 1, 1);
        m[1].resize(ents[1].vam->rows(ents[1].idx), ents[1].vam->cols(ents[1].idx), 1, 1);
        // Rows and columns have separate mappings: with the numbers 400 85 60 20, the pairs 400 to
        // 85 and 60 to 20 must both have been formed.
        if (!verify(word, num[0], num[1], "ReSector Syntax:  rs formagg <Number Row From> <Number Row To>\n"))
            return -1;
        if (!verify(word, num[2], num[3],
                    "ReSector Syntax:  rs formagg <Number Row From> <Number Row To> <Number Column From> <Number "
                    "Column To>\n"))
            return -1;
        break;
    case Conv::CtrlMatRows:
    case Conv::CtrlMat:
        if (packed) {
            for (int i = 0; i < 2; ++i)
                if (pm[i].declare(*ents[i].vam, ents[i].name.c_str(), 'y', 'n', ents[i].pmpath.c_str()) != 0) return -1;
        } else {
            // Rows follow the counts on the command line and only the columns come from the
            // entries, unlike in aggmatrows and aggmatrix.
            m[0].resize(nfrom, ents[0].vam->cols(ents[0].idx), 1, 1);
            m[1].resize(nto, ents[1].vam->cols(ents[1].idx), 1, 1);
        }
        if (!verify(word, nfrom, nto, FORMAGGSYNTAX)) return -1;
        break;
    case Conv::CrossAggMatRows:
        if (packed) {
            rprintf("Error:  In rs crossaggmatrows, packed matrices currently not supported.\n");
            return -1;
        }
        m[0].resize(nfrom, ents[0].vam->cols(ents[0].idx), 1, 1);
        m[1].resize(nto, ents[1].vam->cols(ents[1].idx), 1, 1);
        v[2].resize(nbetween, 1, 1, 1);
        if (!verify(word, nfrom, nbetween, FORMAGGSYNTAX)) return -1;
        if (!verify(word, nbetween, nto, FORMAGGSYNTAX)) return -1;
        break;
    }

    char dtext[KDATE_TEXTLEN];
    // Both ends are included, and one step is one period of the date's own frequency. An empty
    // range is not an error: nothing is written and the result is 0.
    for (KDate d = first; d <= last; d = d + 1) {
        if (addprintflag != 0) rprintf("Calculating %s.\n", d.format(dtext, '4'));
        const float date = d.tofloat();
        int bad = 0;
        switch (cs.conv) {
        case Conv::AggVector:
        case Conv::CrossAggVector:
            // The output is read along with the inputs, so the conversion is handed the file's
            // present values for that year. Reading stops at the first failure, and bad becomes 1
            // whatever code the read returned.
            bad = readvec(v[0], ents[0], date) || readvec(v[1], ents[1], date) || readvec(v[2], ents[2], date);
            break;
        case Conv::CtrlVec:
        case Conv::RdCtrlVec:
            bad = readvec(v[0], ents[0], date) || readvec(v[1], ents[1], date);
            break;
        case Conv::AggMatRows:
            // Only the input can be packed here; the output and the split are read the same way in
            // both forms.
            bad = (packed ? pm[0].read(ents[0].pmpath.c_str(), date) : readmat(m[0], ents[0], date)) ||
                  readmat(m[1], ents[1], date) || readvec(v[2], ents[2], date);
            break;
        case Conv::AggMatrix:
            bad = readmat(m[0], ents[0], date) || readmat(m[1], ents[1], date);
            break;
        case Conv::CtrlMatRows:
        case Conv::CtrlMat:
            if (packed)
                bad = pm[0].read(ents[0].pmpath.c_str(), date) || pm[1].read(ents[1].pmpath.c_str(), date);
            else
                bad = readmat(m[0], ents[0], date) || readmat(m[1], ents[1], date);
            break;
        case Conv::CrossAggMatRows:
            bad = readmat(m[0], ents[0], date) || readmat(m[1], ents[1], date) || readvec(v[2], ents[2], date);
            break;
        }
        if (bad) {
            troubleloading(word, d);
            return -1;
        }
        // Every case below writes only while r is 0, so a year whose conversion failed is not
        // written back. A failed write sets r as well and ends the loop in the same way.
        int r = 0;
        switch (cs.conv) {
        case Conv::AggVector:
            r = resector.AggVector(nfrom, nto, v[0], v[1], v[2]);
            if (r == 0) r = vamwrite(v[1], ents[1].vam, ents[1].name.c_str(), date);
            break;
        case Conv::CrossAggVector:
            r = resector.CrossAggVector(nfrom, nto, nbetween, v[0], v[1], v[2]);
            if (r == 0) r = vamwrite(v[1], ents[1].vam, ents[1].name.c_str(), date);
            break;
        case Conv::CtrlVec:
            // In the control conversions the aggregate is the given side and the detailed data are
            // adjusted to it, so it is entry 0 that is written back.
            r = resector.CtrlVec(nfrom, nto, v[0], v[1]);
            if (r != 0) rprintf("\nError:  In rs ctrlvec command.\n");
            if (r == 0) r = vamwrite(v[0], ents[0].vam, ents[0].name.c_str(), date);
            break;
        case Conv::RdCtrlVec:
            r = resector.RdCtrlVec(nfrom, nto, v[0], v[1]);
            if (r == 0) r = vamwrite(v[0], ents[0].vam, ents[0].name.c_str(), date);
            break;
        case Conv::AggMatRows:
            // The type of the first buffer selects the overload; the result is a full matrix in
            // either case and is written the same way.
            r = packed ? resector.AggMatRows(nfrom, nto, pm[0], m[1], v[2])
                       : resector.AggMatRows(nfrom, nto, m[0], m[1], v[2]);
            if (r == 0) r = vamwrite(m[1], ents[1].vam, ents[1].name.c_str(), date);
            break;
        case Conv::AggMatrix:
            r = resector.AggMatrix(num[0], num[1], num[2], num[3], m[0], m[1]);
            if (r == 0) r = vamwrite(m[1], ents[1].vam, ents[1].name.c_str(), date);
            break;
        case Conv::CtrlMatRows:
            // A packed result goes back to its own file through pm[0], from which it was read; a
            // full one goes through the VAM file.
            if (packed) {
                r = resector.CtrlMatRows(nfrom, nto, pm[0], pm[1]);
                if (r == 0) r = pm[0].store(ents[0].pmpath.c_str(), date);
            } else {
                r = resector.CtrlMatRows(nfrom, nto, m[0], m[1], date);
                if (r == 0) r = vamwrite(m[0], ents[0].vam, ents[0].name.c_str(), date);
            }
            break;
        case Conv::CtrlMat:
            if (packed) {
                r = resector.CtrlMat(nfrom, nto, pm[0], pm[1]);
                if (r == 0) r = pm[0].store(ents[0].pmpath.c_str(), date);
            } else {
                r = resector.CtrlMat(nfrom, nto, m[0], m[1]);
                if (r == 0) r = vamwrite(m[0], ents[0].vam, ents[0].name.c_str(), date);
            }
            break;
        case Conv::CrossAggMatRows:
            r = resector.CrossAggMatRows(nfrom, nto, nbetween, m[0], m[1], v[2]);
            if (r == 0) r = vamwrite(m[1], ents[1].vam, ents[1].name.c_str(), date);
            break;
        }
        if (r != 0) return -1;
    }
    return 0;
}

// Takes the arguments in three passes: numbers, then names, then the lookup of each name. All
// syntax errors are thus reported before any bank is searched, and convert starts only when every
// entry has been found with an accepted type.
CmdStatus rsconvert(FILE* fp, const ConvSpec& cs) {
    const char* word = cs.word;
    if (notcreated(word)) return CMD_ERR;
    // Done before the arguments are read, so it happens even if the command then fails on its
    // syntax. The files named in the command get the same treatment in convert.
    if (VamFile* dv = defaultvam(); dv && dv->loaded()) dv->store();
    try {
        char tok[LINEBUF_SIZE];
        int num[4] = {0, 0, 0, 0};
        // The upper bound is the default of 2500, whatever maximum rs create was given. It also
        // keeps zero and negative counts away from the resizing of the buffers.
        auto inrange = [](int n) { return n >= 1 && n <= ReSector::DefaultMaxSecs(); };
        for (int i = 0; i < cs.nnums; ++i) {
            if (gettoken(tok, fp, 0, TOKLEN) != TK_NUMBER) {
                rprintf("Error:  in rs %s command, invalid %s argument.\n", word, cs.numword[i]);
                rprintf("%s", cs.numshort[i]);
                return CMD_ERR;
            }
            num[i] = tonumber(tok);
            // aggmatrix tests each pair once it is read, the others all at the end.
            const bool pairend = cs.conv == Conv::AggMatrix && i == 1;
            // For "rs aggmatrix 400 3000 60 20" the first pair is tested at i = 1 and 3000 is
            // refused before 60 is read. A good first pair is not tested again, as at i = 3 the
            // loop covers only numbers 2 and 3. With three numbers, the others run it once, over 0
            // to 2.
            if (pairend || i == cs.nnums - 1) {
                for (int j = pairend ? 0 : (cs.conv == Conv::AggMatrix ? 2 : 0); j <= i; ++j)
                    if (!inrange(num[j])) {
                        rprintf("Error:  in rs %s command, argument is out of range.\n", word);
                        rprintf("%s", cs.rangeshort);
                        return CMD_ERR;
                    }
            }
        }
        // Each name has a buffer of its own because all are read before the first is resolved.
        char names[3][LINEBUF_SIZE];
        int k = 0;
        for (int i = 0; i < cs.nnames; ++i) {
            k = gettoken(names[i], fp, 0, TOKLEN);
            if (!istext(k)) {
                rprintf("Error:  in rs %s command, invalid %s argument.\n", word, cs.nameword[i]);
                rprintf("%s", cs.namefull[i]);
                return CMD_ERR;
            }
        }
        // The last token was a word or a string, so the line is still open and whatever follows
        // the last name is skipped.
        restofline(fp, k);
        Ent ents[3];
        // The other conversions leave the comparison of the two kinds to convert, after all names
        // are resolved. Here a mixed or packed pair is reported even if the split vector does not
        // exist either.
        const bool splitlast = cs.conv == Conv::CrossAggMatRows;
        for (int i = 0; i < cs.nnames; ++i) {
            if (splitlast && i == 2) {
                // Both matrices are of one kind, and not packed, before the split is looked up.
                if ((ents[0].type == 'p') != (ents[1].type == 'p')) {
                    rprintf("Error:  In rs %s, both matrices either must be full or packed.\n", word);
                    return CMD_ERR;
                }
                if (ents[0].type == 'p') {
                    rprintf("Error:  In rs crossaggmatrows, packed matrices currently not supported.\n");
                    return CMD_ERR;
                }
            }
            if (resolve(cs, i, names[i], ents[i]) != 0) return CMD_ERR;
        }
        return convert(cs, num, ents) == 0 ? CMD_OK : CMD_ERR;
    } catch (...) {
        // An exception can come from the middle of the year loop; years written before it stay
        // written.
        rprintf(cs.conv == Conv::AggMatrix ? "\nError:  cannot form resector aggmatrix.\n"
                                           : "\nError:  cannot form resector aggregation.\n");
        return CMD_ERR;
    }
}
}  // namespace

// Reads the sub-command's word and passes the same stream on, so each handler goes on reading
// where this one stopped. A null src leaves fp null, and it is handed to the token reader as it
// is.
CmdStatus rscmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = src ? src->fp : nullptr;
    try {
        char tok[LINEBUF_SIZE];
        const int k = gettoken(tok, fp, 0, TOKLEN);
        if (k != TK_WORD) {
            // When the line ended there is no argument to quote, so an empty one is shown.
            rprintf("\nError:  \"%s\" is not a valid argument.\n", k == TK_EOL || k == TK_EOF ? "" : tok);
            return CMD_ERR;
        }
        // Words are compared exactly, with no abbreviations. Whatever else a handler might return
        // is reduced to CMD_OK or CMD_ERR.
        if (std::strcmp(tok, "create") == 0) return rscreate(fp) == CMD_OK ? CMD_OK : CMD_ERR;
        if (std::strcmp(tok, "formagg") == 0) return rsformagg(fp) == CMD_OK ? CMD_OK : CMD_ERR;
        for (const ConvSpec& cs : convs)
            if (std::strcmp(tok, cs.word) == 0) return rsconvert(fp, cs) == CMD_OK ? CMD_OK : CMD_ERR;
        rprintf("\nError:  \"%s\" is not a valid argument in resector.\n", tok);
        return CMD_ERR;
    } catch (...) {
        // Catches what the handlers do not catch themselves, such as an exception while rs create
        // or rs formagg is still reading its arguments, which both do outside their own try
        // blocks.
        rprintf("\nError:  trouble with ReSector command.\n");
        return CMD_ERR;
    }
}
