// The setters of the window fonts and colours and the hook that carries each
// change to the window.
#include "lang/windowfonts.h"

#include <utility>

namespace {
std::function<void(FontTarget)>& hook() {
    static std::function<void(FontTarget)> h;
    return h;
}
}  // namespace

void setwindowfonthook(std::function<void(FontTarget)> h) { hook() = std::move(h); }

void windowfontchanged(FontTarget t) {
    if (hook()) hook()(t);
}

void setmainfont(const FontState& f) {
    mainfont = f;
    windowfontchanged(FontTarget::Results);
}

void setedfont(const FontState& f) {
    edfont = f;
    windowfontchanged(FontTarget::Editors);
}

void setmaincolor(int color) {
    mainfont.background = color;
    windowfontchanged(FontTarget::Results);
}

void setedcolor(int color) {
    edfont.background = color;
    windowfontchanged(FontTarget::Editors);
}

void setmainautofontsize(bool on) {
    mainautofontsize = on;
    windowfontchanged(FontTarget::Results);
}

void setautocomplete(bool on) {
    autocompleteflag = on;
    windowfontchanged(FontTarget::CommandBox);
}
