// The xl sub-commands that read: cells into a series of the workspace bank or
// into a sector of a VAM vector, one cell into the held string, a run of date
// cells into the date buffer; and the held series name and string that
// mkseries makes and modify edits.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "series/datecmds.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "matrix/vamfile.h"
#include "matrix/vorm.h"
#include "series/getseries.h"
#include "series/kbank.h"
#include "series/missing.h"
#include "series/workspace.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/xlcmd.h"

namespace {

// The last line of a script may end without a newline, so the end of the file closes the arguments
// as well.
bool xlreadended(int k) { return k == TK_EOL || k == TK_EOF; }
bool readwordish(int k) { return k == TK_WORD || k == TK_STRING; }

// Reads the rest of the date form after the first cell. Without a second column the same cell
// serves as both corners; with one, a row must follow it, and the text that ReadDates gives back
// becomes the held string.
int readDateForm(CmdSource* src, const std::string& col, int row) {
    std::string col2, row2, out;
    int kind = 0;
    if (xlColumnArg(src, col2, kind) != 0) {
        // The token that was no column belongs to whatever comes next, so it goes back, unless the
        // line has ended and there is nothing to return.
        if (!xlreadended(kind)) xlGiveBack(kind);
        return theExcel.ReadDates(col, row, out, col, row) == 0 ? 0 : -1;
    }
    if (xlRowArg(src, row2, kind) != 0) {
        rprintf("\nError:  in \"xl read column1 row1 date column2\", following argument must specify the second "
                "row.\n");
        return -1;
    }
    const int r2 = std::atoi(row2.c_str());
    // One of the two coordinates must stay the same. From a1, both a12 (same column) and l1 (same
    // row) pass, while b2 differs in both and is refused.
    if (Excel::ColLettersToNum(col) != Excel::ColLettersToNum(col2) && row != r2) {
        rprintf("\nError:  in \"xl read column1 row1 date column2 row2\", either a single row or single column "
                "must be specified.\n");
        return -1;
    }
    if (theExcel.ReadDates(col, row, out, col2, r2) != 0) return -1;
    theExcel.setLastString(out);
    return 0;
}

// Writes values (index 0 the workspace start) into sector n of a vector of
// the VAM file of the slot, over the f range the caller has set.
int toVamVector(VamFile* vf, const std::string& name, std::vector<float>& series, const KDate& first,
                const KDate& last) {
    // Drops the bank letter and the point, which storeRead has checked: b.out3 leaves out3.
    const std::string elem = name.substr(2);
    std::vector<char> stem(elem.size() + 1);
    int rowpart = 0;
    // The stem is then looked up as the vector's name and n serves as the sector. The buffer has
    // room for the whole of elem and its closing zero.
    const int n = splitelem(elem.c_str(), stem.data(), &rowpart);
    // A sector has to be named, so the last character must be a digit. The test for empty comes
    // first because back() may not be called on an empty string.
    if (elem.empty() || !isdigit_k(static_cast<unsigned char>(elem.back()))) {
        rprintf("\r\nError:  in xl.\n");
        rprintf("Name \"%s\" is supplied without either a sector number or\n", name.c_str());
        rprintf("a row number.\n");
        rprintf("Returning...\r\n");
        okcancel("Warning!", "");
        return -1;
    }
    const int e = vf->find(stem.data());
    if (e < 0) {
        rprintf("\r\nNo such series or vector as %s\r\n", name.c_str());
        return -1;
    }
    const int type = vf->elemtype(e);
    // Matrices get a refusal of their own; the next test then turns away every remaining type
    // except v and l.
    if (type == 'm') {
        rprintf("\nError:  at this time, you cannot read matrices\n");
        rprintf("with the xl command.\n");
        return -1;
    }
    if (type != 'v' && type != 'l') {
        rprintf("\nError:  xl reads only macro data series and vectors.\n");
        return -1;
    }
    if (n < 1) {
        rprintf("\nError:  in xl command, %s is not a valid vector.\n", name.c_str());
        return -1;
    }
    if (vf->loadcmd(stem.data(), 'x', 0) == -1) {
        rprintf("\nError:  in xl command, cannot load vector.\n");
        return -1;
    }
    // The buffer arrives with index 0 at the workspace start, so it passes through tovamdates
    // before putseries takes it for the VAM file.
    if (vf->tovamdates(series.data()) != 0) return -1;
    // Both ends of the file's range are compared with the dates read, since a period of one
    // frequency does not match a period of another.
    if (KDate(vf->getFirstYear()).frequency != first.frequency ||
        KDate(vf->getLastYear()).frequency != last.frequency) {
        rprintf("\nError:  in xl, dates declared are not of the same frequency\n");
        rprintf("as the Vam bank dates.\n");
        return -1;
    }
    if (vf->putseries(n, series.data(), 0) == -1) {
        rprintf("\nError:  in xl, cannot write vector to vam bank.\n");
        return -1;
    }
    return 0;
}

// Chooses where the values go by the form of the name. A point as second character means a
// lettered bank, so b.out3 looks at slot 1, and of those banks just the VAM kind is written; any
// other name goes to the workspace. The values belong at index i1 of series, which counts from the
// workspace start.
int storeRead(CmdSource* src, const std::string& name, const std::vector<float>& values, int i1,
              std::vector<float>& series, const KDate& first, const KDate& last) {
    if (name.size() > 1 && name[1] == '.') {
        const char letter = name[0];
        if (letter < 'a' || letter > 'z') {
            rprintf("\nError:  %c is not a valid bank letter.\n", letter);
            return -1;
        }
        const int slot = letter - 'a';
        switch (banktype[slot]) {
        case 'w':
            rprintf("\nError:  writing to assigned KBanks banks is not supported\n");
            rprintf("in the xl command.  In the future, Kuvo may offer this capability.\n");
            rprintf("For now, assign the bank as the workspace bank, and then call\n");
            rprintf("xl.  Do not include a bank letter with the series name.\n");
            return -1;
        case 'c':
            rprintf("\nError:  writing to compressed banks is not supported\n");
            rprintf("in the xl command.\n");
            return -1;
        case 'h':
            rprintf("\nError:  writing to hash banks is not supported\n");
            rprintf("in the xl command.\n");
            return -1;
        case 'd':
            rprintf("\nError:  writing to Vormik banks is not supported\n");
            rprintf("in the xl command.\n");
            return -1;
        case 'v':
            // A slot marked v whose bank is not a VamFile falls through to the message that the
            // bank is not open.
            if (auto* vf = dynamic_cast<VamFile*>(banks[slot])) {
                std::copy(values.begin(), values.end(), series.begin() + i1);
                return toVamVector(vf, name, series, first, last);
            }
            [[fallthrough]];
        default:
            rprintf("\nError:  bank not open in the xl command.\n");
            return -1;
        }
    }
    if (!wsbank) {
        rprintf("Error:  cannot write \"%s\" to workspace in \"xl read\".\n", name.c_str());
        return -1;
    }
    // The call without buffers just asks whether the series is there. A nonzero answer is taken as
    // a new series, whose periods outside the values read stay MISSING.
    if (getseries(name.c_str(), nullptr, nullptr, src, 0) != 0) {
        std::copy(values.begin(), values.end(), series.begin() + i1);
        wsbank->setfreq(first.frequency);
    } else {
        // A series that cannot be read is not overwritten with what was.
        if (getseries(name.c_str(), series.data(), nullptr, src, 1) == GS_READERROR) return -1;
        // The cells are placed by the dates' own periods: into a series of
        // another frequency they would land on the wrong observations.
        if (curfreq != 0 && curfreq != first.frequency) {
            rprintf("\nError:  frequency of dates for xl command does not match frequency of series.\n");
            return -1;
        }
        // The old observations were loaded into series above, so those outside the dates read are
        // kept. With i1 = 10 and three values, indexes 10 to 12 are replaced and the rest go back
        // as they were.
        std::copy(values.begin(), values.end(), series.begin() + i1);
        wsbank->setfreq(curfreq);
    }
    if (wsbank->addser(name.c_str(), series.data(), 'y', -1) < 0) {
        rprintf("Error:  cannot write \"%s\" to workspace in \"xl read\".\n", name.c_str());
        return -1;
    }
    return 0;
}

// Replaces target by replacement in text as long as target occurs. A
// replacement that holds the target would make the text grow for ever, and
// is refused; the text is also never let grow past a bound, whatever the pair.
int replaceAll(std::string& text, const std::string& target, const std::string& replacement) {
    // Replacing a by ba is refused, for instance, since each step would leave a new a to find. An
    // empty target would be refused here too, because it is found in every string.
    if (replacement.find(target) != std::string::npos) {
        rprintf("\nError:  in \"xl modify\", the replacement text \"%s\" contains the text to be replaced "
                "\"%s\".\n",
                replacement.c_str(), target.c_str());
        return -1;
    }
    // The bound is 1048576 characters. It is needed besides the test above because a pair can pass
    // that test and still make the text grow over many steps.
    constexpr size_t bound = 1 << 20;
    std::string out = text;
    // The search starts again from the front after each replacement, so a target formed by joining
    // old and new text is replaced too. With ab replaced by b, aab becomes ab and then b.
    for (size_t at; (at = out.find(target)) != std::string::npos;) {
        out.replace(at, target.size(), replacement);
        if (out.size() > bound) {
            rprintf("\nError:  in \"xl modify\", replacing \"%s\" with \"%s\" makes the text too long.\n",
                    target.c_str(), replacement.c_str());
            return -1;
        }
    }
    // The work is done on a copy, so after a refusal the caller's text is as it was.
    text = out;
    return 0;
}

// Reads the two texts for either form of xl modify. An empty quoted string is refused for both, so
// a target cannot be deleted by replacing it with nothing.
int readPair(CmdSource* src, std::string& target, std::string& replacement) {
    int k = xltoken(src, target);
    if (xlreadended(k) || target.empty()) {
        rprintf("\nError:  need to supply text to be replaced in \"xl modify strreplace <target>.\"\n");
        return -1;
    }
    k = xltoken(src, replacement);
    if (xlreadended(k) || replacement.empty()) {
        rprintf("\nError:  need to supply replacement text in \"xl modify strreplace <target> <replacement>.\"\n");
        return -1;
    }
    return 0;
}

}  // namespace

// The token after the start cell picks the form: string reads one cell into the held string, date
// goes to readDateForm, and any other word must be a direction, followed by the series name and
// the dates. In that last form the cells are read completely before storeRead touches a bank.
int xlRead(CmdSource* src) {
    try {
        std::string col, row, tok;
        if (xlStartCellArg(src, "xl read", col, row) != 0) return -1;
        const int r = std::atoi(row.c_str());
        const int k = xltoken(src, tok);
        // A quoted text here selects the string form too, whatever it says.
        if ((k == TK_WORD && tok == "string") || k == TK_STRING) {
            std::string out;
            if (theExcel.ReadString(col, r, out) != 0) return -1;
            theExcel.setLastString(out);
            return 0;
        }
        if (k == TK_WORD && tok == "date") return readDateForm(src, col, r);
        if (k != TK_WORD) {
            rprintf("\nError:  in xl read, a valid direction must follow the row and column parameters.\n");
            return -1;
        }
        // xlDirectionArg reads the direction from the line itself, so the word looked at here has
        // to go back first.
        ungettoken();
        char direction = 0;
        if (xlDirectionArg(src, direction) != 0) {
            rprintf("\nError:  in \"xl read column row\", following argument must\n");
            rprintf("specify the direction:  \"down,\" \"right,\" \"up\" or \"left.\"\n");
            return -1;
        }
        std::string name;
        const int nk = xltoken(src, name);
        // A number where the name should be means that the name was left out. If mkseries has left
        // a held name it is used, and the number goes back to be read as a date: in xl read b 3
        // down 1990 2000, the 1990 is the start date.
        if (nk == TK_NUMBER && theExcel.seriesNameLength() > 0) {
            ungettoken();
            name = theExcel.getSeriesName();
        } else if (!readwordish(nk)) {
            rprintf("\nError:  in \"xl read column row direction\", following argument must\n");
            rprintf("specify the data series name.\n");
            return -1;
        }
        // The current f range stands for whichever dates the line does not give.
        KDate first = fdatek[0], last = fdatek[1];
        bool byDates = false;
        const int dk = xltoken(src, tok);
        // Just the first six letters are compared, so xldate and xldates both pass.
        if (readwordish(dk) && tok.compare(0, 6, "xldate") == 0) {
            if (!theExcel.hasDates()) {
                rprintf("\nError:  in \"xl read <column> <row> <direction> <series name> [xldates]\"\n");
                rprintf("        no xl dates have been set.\n");
                return -1;
            }
            // dateLabel takes no argument, so which date it gives depends on the call made just
            // before it. Each label must be read before the other date is selected.
            theExcel.earliestDate();
            first = KDate(std::strtof(theExcel.dateLabel().c_str(), nullptr));
            theExcel.latestDate();
            last = KDate(std::strtof(theExcel.dateLabel().c_str(), nullptr));
            byDates = true;
        } else {
            xlGiveBack(dk);
            if (xlDatesArg(src, first, last) == -1) {
                rprintf("\nError:  in \"xl read <column> <row> <direction> <series name> [<start date> [<end "
                        "date>]]\"\n");
                rprintf("        next arguments must specify the dates.\n");
                return -1;
            }
        }
        std::vector<float> series(WORKLEN, MISSING);
        // The workspace start is built in the frequency of the dates read, so that the differences
        // below count periods of that frequency. With annual dates, a base year of 1970 and a
        // range of 1980 to 1989, i1 is 10, i2 is 19 and ten values are read.
        const KDate start(static_cast<short>(wsbaseyear), static_cast<short>(wsfirstmonth), first.frequency);
        const int i1 = first - start, i2 = last - start;
        if (xlDateSpan(i1, i2, MAXOBS) != 0) return -1;
        // A reversed range has to stop here, because i2 - i1 + 1 is used as a size just below.
        if (i2 < i1) {
            rprintf("\nError:  in dates for xl command.\n");
            return -1;
        }
        std::vector<float> values(static_cast<size_t>(i2 - i1 + 1), MISSING);
        // The cells go into a buffer of their own, so a failed read leaves before any series has
        // been looked up or changed.
        if (theExcel.ReadNumberArray(col, r, direction, i2 - i1 + 1, values.data(), byDates) != 0) return -1;
        // The store works over the dates read; the f range comes back on every way out.
        FdatesGuard keep;
        setfdate(0, first.tofloat());
        setfdate(1, last.tofloat());
        return storeRead(src, name, values, i1, series, first, last);
    } catch (const SheetError&) {
        rprintf("\nError:  in Excel read command.\n");
        return -1;
    }
}

// Builds a series name from quoted prefixes, the text of one cell and quoted suffixes, then adds a
// series of that name to the workspace with all values MISSING. Prefix x, a cell holding gdp and
// suffix us give xgdpus.
int xlMkseries(CmdSource* src) {
    std::string tok;
    if (xltoken(src, tok) != TK_NUMBER) {
        rprintf("\nError:  in \"xl mkseries column\", the first argument must provide the frequency.\n");
        return -1;
    }
    const int freq = std::atoi(tok.c_str());
    if (freq != 1 && freq != 4 && freq != 12) {
        rprintf("\nError:  in \"xl mkseries column\", the frequency must be 1, 4, or 12.\n");
        return -1;
    }
    std::string name, col, row;
    int k;
    while ((k = xltoken(src, tok)) == TK_STRING) name += tok;
    // The token that ended the run of prefixes is the start of the column, so it goes back for
    // xlColumnArg.
    if (!xlreadended(k)) xlGiveBack(k);
    int kind = 0;
    if (xlreadended(k) || xlColumnArg(src, col, kind) != 0) {
        rprintf("\nError:  in \"xl mkseries <frequency>\", the following argument \n");
        rprintf("must specify the column to be read or provide a prefix in quotes.\n");
        return -1;
    }
    if (xlRowArg(src, row, kind) != 0) {
        rprintf("\nError:  in \"xl mkseries <frequency> [\"<prefix>\"] <column>\",\n");
        rprintf("the next argument must specify the row.\n");
        return -1;
    }
    try {
        // The cell's text is added after the prefixes. Both kinds of exception end the command
        // here with no further message from this function.
        name += theExcel.readcell(col, row);
    } catch (const Errors&) {
        return -1;
    } catch (const SheetError&) {
        return -1;
    }
    while ((k = xltoken(src, tok)) == TK_STRING) name += tok;
    // After the suffixes the line must be at its end; a word or number left over is refused before
    // any name is set.
    if (!xlreadended(k)) {
        rprintf("\nError:  extra text in xl mkseries (%s).\n", tok.c_str());
        rprintf("Syntax:  \"xl mkseries <frequency>[\"<prefix>\"]<column><row>[\"<suffix>\"]\",\n");
        return -1;
    }
    // The test is made on the joined name, not on the cell's text, so a prefix can make a cell
    // usable: 42 with the prefix s becomes s42.
    if (name.empty() || !isletter_k(static_cast<unsigned char>(name[0]))) {
        rprintf("\nError:  invalid series name specified in xl mkseries (%s).\n", name.c_str());
        rprintf("Series names must start with a letter.\n");
        return -1;
    }
    if (static_cast<int>(name.size()) > XL_MAXSERIESNAME) {
        rprintf("\nError:  series name in xl mkseries is too long (%d characters; at most %d).\n",
                static_cast<int>(name.size()), XL_MAXSERIESNAME);
        return -1;
    }
    // The name is held for later commands: xl read takes it when the line gives no name, and the
    // serr form of xl modify renames the series it stands for.
    theExcel.setSeriesName(name);
    if (!wsbank) return -1;
    const std::vector<float> empty(MAXOBS, MISSING);
    wsbank->setfreq(freq);
    return wsbank->addser(name.c_str(), empty.data(), 'y', -1) < 0 ? -1 : 0;
}

// Edits what earlier commands left held: strr works on the string, serr on the name of the series
// that mkseries made. Four letters are enough to choose the form. Both work on copies, which are
// put back when the whole edit has succeeded.
int xlModify(CmdSource* src) {
    std::string tok;
    const int k = xltoken(src, tok);
    std::string text = theExcel.getLastString();
    std::string sname = theExcel.getSeriesName();
    if (readwordish(k) && tok.compare(0, 4, "strr") == 0) {
        if (text.empty()) {
            rprintf("\nError:  no string to modify in \"xl modify.\"\n");
            return -1;
        }
        std::string target, replacement;
        if (readPair(src, target, replacement) != 0) return -1;
        if (replaceAll(text, target, replacement) != 0) return -1;
        theExcel.setLastString(text);
        theExcel.setSeriesName(sname);
        return 0;
    }
    if (readwordish(k) && tok.compare(0, 4, "serr") == 0) {
        // The held name alone is not enough: the series must still be found in the workspace,
        // since it is renamed there too.
        if (!wsbank || sname.empty() || wsbank->find(sname.c_str()) < 0) {
            rprintf("\nError:  in \"xl modify.\"\n");
            rprintf("Series first must be created by \"mkseries\" command.\n");
            return -1;
        }
        std::string target, replacement;
        if (readPair(src, target, replacement) != 0) return -1;
        std::string renamed = sname;
        if (replaceAll(renamed, target, replacement) != 0) return -1;
        // The bank is renamed before the held name changes, so a refused rename leaves both at the
        // old name. If the target does not occur, the names are equal and the bank is left alone.
        if (renamed != sname && wsbank->renameser(sname.c_str(), renamed.c_str()) < 0) return -1;
        theExcel.setSeriesName(renamed);
        theExcel.setLastString(text);
        return 0;
    }
    rprintf("\nError:  invalid command in \"xl modify.\"\n");
    return -1;
}

// One message serves both failures, a token that is no number and a number that setFrequency
// refuses.
int xlSetFrequency(CmdSource* src) {
    try {
        std::string tok;
        if (xltoken(src, tok) == TK_NUMBER && theExcel.setFrequency(std::atoi(tok.c_str())) == 0) return 0;
        rprintf("Error:  in xl setfreqency, a valid frequency must be specified.\n");
        return -1;
    } catch (const SheetError&) {
        rprintf("\nError:  in Excel setfrequency command.\n");
        return -1;
    }
}
