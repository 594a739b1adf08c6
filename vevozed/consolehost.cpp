// Engine output and questions on vevozed's console.
#include "vevozed/consolehost.h"

#include "platform/console.h"
#include "vevozed/kmessage.h"

namespace vz {

// Puts the engine's result lines, questions and notices on the console; okBox prints the caption,
// then the text, and goes on without asking for an answer.
void ConsoleHost::appendLine(const std::string& line) {
    conPuts(line);
    conPuts("\n");
}

int ConsoleHost::okCancel(const std::string& text, const std::string& caption) {
    return consoleQuestion(text.c_str(), caption.c_str());
}

void ConsoleHost::okBox(const std::string& text, const std::string& caption) {
    conPrintf("%s\n%s\n", caption.c_str(), text.c_str());
}

}  // namespace vz
