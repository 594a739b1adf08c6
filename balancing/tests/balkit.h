// A host for the balancing tests: records the output lines and the OK/Cancel
// questions and answers them as told; clears pending floating-point flags on
// the way out so that no test leaves one for the next.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lang/output.h"
#include "platform/fpu.h"
#include "platform/host.h"

class BalHost : public HeadlessHost {
public:
    BalHost() {
        setEcho(false);
        setCapture(true);
    }
    int okCancel(const std::string& text, const std::string& caption) override {
        questions.emplace_back(text, caption);
        return cancel ? 27 : 0;
    }
    bool cancel = false;
    std::vector<std::pair<std::string, std::string>> questions;
};

class BalScope {
public:
    explicit BalScope(bool cancel = false) {
        fpclear();
        resetoutput();
        host_.cancel = cancel;
        setHost(&host_);
    }
    ~BalScope() {
        resetoutput();
        setHost(nullptr);
        fpclear();
    }
    BalScope(const BalScope&) = delete;
    BalScope& operator=(const BalScope&) = delete;
    std::string text() {
        std::string s;
        for (const auto& l : host_.lines()) s += l + "\n";
        return s + pendingoutput();
    }
    const std::vector<std::pair<std::string, std::string>>& questions() const { return host_.questions; }

private:
    BalHost host_;
};
