// The one reader of every statement: a character reader that fetches whole
// lines from the current command source (expanding %1 to %9), and a tokenizer
// that cuts them into names, numbers, punctuation and quoted texts. Commands
// that collect an equation point the reader at their own text and back.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vq {

// A command source: an open add file, standard input (conIn), or none.
using Source = FILE*;

// Token kinds returned by getToken besides the punctuation character itself.
inline constexpr int kName = 'a';
inline constexpr int kNumber = 'n';
inline constexpr int kLineEnd = 'f';
inline constexpr int kSourceEnd = 'e';
inline constexpr int kQuoted = '"';
inline constexpr int kEscKey = 27;
inline constexpr int kControl = 'c';

inline constexpr size_t kMaxLine = 400;   // with its line end
inline constexpr size_t kMaxToken = 79;
inline constexpr size_t kMaxFileName = 119;

int readLine(Source src);
void pushBackChar(int c);
int getToken(std::string& tok, Source src);
void pushBackToken();
// Text and kind of the last token handed out.
const std::string& lastToken();
int lastKind();

int readWord(std::string& out, Source src);
double readNumber(Source src);
int readInteger(Source src);
int skipStatement(Source src);
int skipLine(Source src);
int collectEquation(Source src, std::string& buf);
int collectList(Source src, std::string& buf);

// Point the reader at a text of its own (ended by "\r\n"); back to the line
// buffer with a pushed-back newline; or fill the line buffer itself.
void readerUseText(const std::string& text);
void readerBackToLine();
void readerSetLine(const std::string& text);
// The line buffer as last fetched (for title and cc).
const std::string& currentLine();

// The argument list of the running add file (null when none is active).
void setArguments(const std::vector<std::string>* args);
const std::vector<std::string>* arguments();

// Input that the reader refuses (an over-long line or token, an argument that
// was not given): the message is printed once and the command loop ends the
// statement's source with an error.
bool takeInputFault();
void inputFault(const std::string& msg);

// Called with each new line while equation mode copies lines into the code.
using LineCopyHook = void (*)(const std::string& line);
void setLineCopyHook(LineCopyHook hook);

void resetReader();

}  // namespace vq
