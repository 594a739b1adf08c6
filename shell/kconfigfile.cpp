// The configuration dialog's reader and writer of k.cfg.
#include "shell/kconfigfile.h"

#include "lang/output.h"
#include "platform/atomicfile.h"
#include "series/kcfg.h"
#include "shell/modelcfg.h"

// Turns k.cfg into the dialog's values and back. Reading starts from the defaults and overwrites
// an item only when its entry could be read, so a short or damaged file still gives a full set.
// The reader goes by the position of the lines and not by their descriptions, so the writer must
// keep the same order and number of lines.
KcfgValues kcfgDefaults(const std::string& helpDir) {
    KcfgValues k;
    // In the order of KcfgItem, since the loop copies by index; the KC_PATH slot is replaced by
    // helpDir afterwards.
    const char* d[KC_COUNT] = {"ws.bnk", "ws.ind", "", "", "", "1972", "2005", "2025", "1972", "1", "600", ""};
    for (int i = 0; i < KC_COUNT; ++i) k.v[i] = d[i];
    k.v[KC_PATH] = helpDir;
    return k;
}

KcfgValues readKcfgValues(FILE* f, const std::string& helpDir) {
    KcfgValues k = kcfgDefaults(helpDir);
    if (!f) return k;
    CfgFileInput in(f);
    char buf[80];
    auto entry = [&](int item) {
        if (cfgentry(buf, f, 78) == 0) k.v[item] = cutline(buf);
    };
    for (int item : {KC_WB, KC_WBI, KC_DB, KC_DBI, KC_PATH}) entry(item);
    cfgentry(buf, f, 78);  // line 6, reserved
    if (cfgentry(buf, f, 78) == 0) {
        // One limit fills all three; two make the last repeat the second.
        k.v[KC_RD1] = cutline(buf);
        // gettoken puts its text into buf, so the first limit had to be stored before this call.
        // "1972 2005" gives 1972, 2005, 2005; "1972 x 2025" gives 1972 three times, as the search
        // ends at the first token that is no number.
        const int k2 = gettoken(buf, f, 0, 78);
        if (k2 == TK_NUMBER) {
            k.v[KC_RD2] = buf;
            const int k3 = gettoken(buf, f, 0, 78);
            k.v[KC_RD3] = k3 == TK_NUMBER ? std::string(buf) : k.v[KC_RD2];
        } else {
            k.v[KC_RD2] = k.v[KC_RD3] = k.v[KC_RD1];
        }
    }
    for (int item : {KC_DBY, KC_MONTH, KC_OBS}) entry(item);
    if (cfgentry(buf, f, 78) == 0) {
        std::string line = cutline(buf);
        if (!line.empty()) {
            // The rest of the line as it stands, up to a '#' comment.
            for (;;) {
                const int c = chop(f);
                if (c == '\n' || c == '\r' || c <= 0 || c == 18 || c == 27) break;
                if (c == '#') {
                    skipline(f);
                    break;
                }
                // Tested before a character is added: a line of exactly 100 characters passes
                // without a message, and the 101st brings the error while the first 100 are kept.
                if (line.size() >= kKcfgAddMax) {
                    rprintf("\nError:  in \"add startup file\" line of configuration file.\n");
                    rprintf("Entry must not exceed 100 characters.\n");
                    break;
                }
                line += static_cast<char>(c);
            }
        }
        if (line.size() > kKcfgAddMax) line.resize(kKcfgAddMax);
        k.v[KC_ADDFILE] = line;
    }
    return k;
}

bool writeKcfg(const std::string& path, const KcfgValues& k) {
    // Beside the old k.cfg, in its place only when whole.
    AtomicFile file(path);
    FILE* f = file.open();
    if (!f) return false;
    const auto& v = k.v;
    std::fprintf(f, "Name of workspace; %s\n", v[KC_WB].c_str());
    std::fprintf(f, "Name of workspace index; %s\n", v[KC_WBI].c_str());
    std::fprintf(f, "Name of default bank; %s\n", v[KC_DB].c_str());
    std::fprintf(f, "Name of default bank index; %s\n", v[KC_DBI].c_str());
    std::fprintf(f, "Path to help files; %s\n", v[KC_PATH].c_str());
    // The reader reads this line and drops it; without it the limits and all that follows would be
    // taken one line off.
    std::fprintf(f, "Reserved for future use; x\n");
    std::fprintf(f, "Default regression limits; %s %s %s\n", v[KC_RD1].c_str(), v[KC_RD2].c_str(),
                 v[KC_RD3].c_str());
    std::fprintf(f, "Default base year of workspace file; %s\n", v[KC_DBY].c_str());
    std::fprintf(f, "First month covered; %s\n", v[KC_MONTH].c_str());
    std::fprintf(f, "Default maximum number of observations per series in workspace; %s\n", v[KC_OBS].c_str());
    std::fprintf(f, "Add file to run at startup; %s\n", v[KC_ADDFILE].c_str());
    return file.commit();
}
