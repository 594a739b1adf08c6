// A host for the matrix tests: records every finished output line and every
// OK/Cancel question, prints nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lang/output.h"
#include "platform/fpu.h"
#include "platform/host.h"

// Clears the floating-point exception flags on the way out, so that a test
// that computes with NaN or singular matrices leaves no pending exception for
// the tests after it (the command loop reports pending ones).
struct FpScope {
    FpScope() = default;
    FpScope(const FpScope&) = delete;
    FpScope& operator=(const FpScope&) = delete;
    ~FpScope() { fpclear(); }
};

class RecordingHost : public HeadlessHost {
public:
    RecordingHost() {
        setEcho(false);
        setCapture(true);
    }
    int okCancel(const std::string& text, const std::string& caption) override {
        questions.emplace_back(text, caption);
        return 0;
    }
    std::vector<std::pair<std::string, std::string>> questions;
};

// Installs a RecordingHost for the life of the object.
class HostScope {
public:
    HostScope() {
        resetoutput();
        setHost(&host_);
    }
    ~HostScope() {
        resetoutput();
        setHost(nullptr);
    }
    // Everything printed so far: the finished lines, each followed by a line
    // feed, then the pending line.
    std::string text() const {
        std::string s;
        for (const auto& l : const_cast<RecordingHost&>(host_).lines()) s += l + "\n";
        return s + pendingoutput();
    }
    bool printed(const std::string& part) const { return text().find(part) != std::string::npos; }
    const std::vector<std::pair<std::string, std::string>>& questions() const { return host_.questions; }
    bool asked(const std::string& q) const {
        for (const auto& p : host_.questions)
            if (p.first == q) return true;
        return false;
    }
    void clear() {
        host_.lines().clear();
        host_.questions.clear();
        resetoutput();
    }

private:
    FpScope fp_;
    RecordingHost host_;
};
