// The editor's text rules that need no window: the search in either
// direction, the case change of Title Case, the line list of a run and the
// line ends a file keeps. Kept apart so that tables of cases can check them.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

struct SearchOptions {
    bool matchCase = false;
    bool wholeWord = false;
};

// The first hit of what lying wholly within [from, to) of text, or -1.
int findIn(const QString& text, const QString& what, int from, int to, const SearchOptions& o);

// Searching up goes back in chunks of the find text's length + 40 and takes
// the first hit inside the nearest chunk that has one, not the hit nearest
// the caret. With a selection the first chunk starts length + 40 before it,
// without one 40 before the caret; a first start below 0 finds nothing.
int findUp(const QString& text, const QString& what, bool hasSelection, int selStart, int caret,
           const SearchOptions& o);

// Title Case of a selection: a letter after a blank or a tab is raised, any
// other letter lowered, and the first character raised; a letter after a line
// break is lowered like any other.
QString titleCase(const QString& s);

// A run's lines: split after every line feed, each keeping its line end; a
// rest after the last line feed is a line of its own.
std::vector<std::string> runLines(const std::string& text);

// The first line of a selection, trimmed, as Type Series and Graph Series
// take it.
QString firstLineTrimmed(const QString& s);

// A file as the editor holds it: the text with bare line feeds, and whether
// the file used CR LF, so that a save writes the line ends it had.
struct LoadedText {
    QString text;
    bool crlf = false;
};
LoadedText fromFileBytes(const QByteArray& bytes);
QByteArray toFileBytes(const QString& text, bool crlf);

// The line of the caret for Insert text from file: the first line whose
// running sum of (length + 2) passes the caret's position; past the last line,
// the count of lines.
int caretLineForInsert(const QStringList& lines, int caret);

// The pieces of at most 239 characters that Insert text from file makes of a
// file's lines, line ends dropped.
QStringList insertPieces(const QByteArray& bytes);
