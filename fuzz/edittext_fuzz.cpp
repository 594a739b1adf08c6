// Fuzz target of the editor's reading of files: a file's bytes as the editor
// window loads them (its text and whether the file used CR LF) and as Insert
// text from file cuts them into pieces, with the caret's line for the
// insertion. The window hands these functions the bytes it read (QtCore only,
// no widgets), so the target links them alone.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "shell/edittext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const LoadedText t = fromFileBytes(bytes);
    if (t.crlf != bytes.contains("\r\n")) std::abort();
    // Saved with the line ends it had and loaded again, the text is the same.
    const QByteArray saved = toFileBytes(t.text, t.crlf);
    const LoadedText again = fromFileBytes(saved);
    if (again.text != t.text) std::abort();

    const QStringList pieces = insertPieces(bytes);
    for (const QString& p : pieces) {
        // Line ends are dropped and no piece is longer than the editor's line.
        if (p.contains(QLatin1Char('\n')) || p.size() > 239) std::abort();
    }
    const QStringList lines = t.text.split(QLatin1Char('\n'));
    for (int caret : {0, 1, static_cast<int>(t.text.size()) / 2, static_cast<int>(t.text.size()), 1 << 30}) {
        const int line = caretLineForInsert(lines, caret);
        if (line < 0 || line > lines.size()) std::abort();
    }
    return 0;
}
