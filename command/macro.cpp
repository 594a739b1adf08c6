// %-macro expansion.
#include "command/macro.h"

#include "command/output.h"
#include "command/tokens.h"

namespace {
// Replaces %1 to %99 and %% in a script line by their text. expandpct splices the argument over
// the item, and whatever it cannot resolve goes to missingargument, which keeps the '%' as text
// when macromode is 2 and otherwise asks the user, turning Cancel into 27 and OK into -1.
int missingargument() {
    if (macromode == 2) return 1;  // keep the '%' as text
    std::string msg = kformat(
        "You either called an add file that required an argument (like %%1), and you\r\n  did not provide it, or "
        "you typed '%%' without giving a number.\r\n  Please click OK to continue or Cancel to quit.");
    return okcancel(msg.c_str(), "Error") == 27 ? 27 : -1;
}
}  // namespace

int expandpct(std::string& value, std::string& text, size_t& pos) {
    value.clear();
    char c = pos + 1 < text.size() ? text[pos + 1] : 0;
    if (isdigit_k(static_cast<unsigned char>(c))) {
        // At most two digits belong to the item: in %123 it is %12, and the 3 stays behind as
        // text.
        size_t end = pos + 2;
        if (end < text.size() && isdigit_k(static_cast<unsigned char>(text[end]))) ++end;
        int n = std::stoi(text.substr(pos + 1, end - pos - 1));
        if (addargs && n >= 1 && static_cast<size_t>(n) <= addargs->args.size() && addargs->present[n - 1]) {
            value = addargs->args[n - 1];
            text = text.substr(0, pos) + value + text.substr(end);
            return 0;
        }
    } else if (c == '%') {
        value = "%";
        // Erasing the first '%' leaves the second one at pos, so pos already stands at the value.
        text.erase(pos, 1);
        return 0;
    }
    int r = missingargument();
    if (r == 1) {
        // Plain '%': hand it back as the value so that the reader takes it as is.
        value = "%";
        return 0;
    }
    return r;
}
