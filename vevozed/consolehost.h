// The host of the engine's banks and evaluator inside vevozed: their result
// lines go to the console and their OK/Cancel questions become console
// questions (w goes on, any other key cancels).
#pragma once

#include "platform/host.h"

namespace vz {

class ConsoleHost : public Host {
public:
    void appendLine(const std::string& line) override;
    int okCancel(const std::string& text, const std::string& caption) override;
    void okBox(const std::string& text, const std::string& caption) override;
    bool escapePressed() override { return false; }
    void clearEscape() override {}
    void beep() override {}
    void sleepMs(long) override {}
};

}  // namespace vz
