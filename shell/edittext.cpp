// The editor's text rules (search, Title Case, run lines, line ends).
#include "shell/edittext.h"

namespace {
// Digits and the underscore count as word characters, so a whole-word search for "x" passes over
// "x_1" and "x2".
bool wordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Tests one position only; the caller steps i. For whole words just the two neighbouring
// characters are looked at, and the start or end of the text counts as a word boundary.
bool hitAt(const QString& text, const QString& what, int i, const SearchOptions& o) {
    if (QStringView(text).mid(i, what.size()).compare(what, o.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0)
        return false;
    if (!o.wholeWord) return true;
    const int end = i + static_cast<int>(what.size());
    if (i > 0 && wordChar(text[i - 1])) return false;
    if (end < text.size() && wordChar(text[end])) return false;
    return true;
}
}  // namespace

int findIn(const QString& text, const QString& what, int from, int to, const SearchOptions& o) {
    if (what.isEmpty()) return -1;
    if (from < 0) from = 0;
    if (to > text.size()) to = static_cast<int>(text.size());
    // A hit must end at or before to. With "abcab", "ab" and from 1, a to of 5 gives 3, while a to
    // of 4 gives -1.
    for (int i = from; i + what.size() <= to; ++i)
        if (hitAt(text, what, i, o)) return i;
    return -1;
}

int findUp(const QString& text, const QString& what, bool hasSelection, int selStart, int caret,
           const SearchOptions& o) {
    const int len = static_cast<int>(what.size());
    const int chunk = len + 40;
    // With a find text of 3 and the caret at 100 the chunk is 43: the first window is 60 to 103,
    // the next 17 to 60, and the following start of -26 ends the loop.
    int start = hasSelection ? selStart - len - 40 : caret - 40;
    while (start >= 0) {
        int hit = findIn(text, what, start, start + chunk, o);
        if (hit >= 0) return hit;
        start -= chunk;
    }
    return -1;
}

// Only the letters a to z and A to Z change; accented letters stay as typed. "hELLO wORLD" becomes
// "Hello World".
QString titleCase(const QString& s) {
    QString out = s;
    for (int i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (i == 0) {
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) out[i] = c.toUpper();
            continue;
        }
        const QChar before = s[i - 1];
        const bool afterBlank = before == QLatin1Char(' ') || before == QLatin1Char('\t');
        if (afterBlank && c >= QLatin1Char('a') && c <= QLatin1Char('z')) out[i] = c.toUpper();
        else if (!afterBlank && c >= QLatin1Char('A') && c <= QLatin1Char('Z')) out[i] = c.toLower();
    }
    return out;
}

// "a\nb" gives "a\n" and "b", "a\n" gives one line and an empty text gives none.
std::vector<std::string> runLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, nl + 1 - at));
        at = nl + 1;
    }
    return lines;
}

// Trimming comes first, so blank lines ahead of the expression are skipped: "\n a+b \nc" gives
// "a+b".
QString firstLineTrimmed(const QString& s) {
    // A selection brings its line ends as paragraph (or line) separators, a
    // pasted text may bring CR or LF; anything else, blanks and digits
    // included, belongs to the expression.
    const QString t = s.trimmed();
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::ParagraphSeparator ||
            c == QChar::LineSeparator)
            return t.left(i).trimmed();
    }
    return t;
}

LoadedText fromFileBytes(const QByteArray& bytes) {
    LoadedText t;
    // The flag must be taken before the replacement below removes the evidence. A single CR LF is
    // enough to set it, so a file with mixed line ends is saved with CR LF throughout.
    t.crlf = bytes.contains("\r\n");
    QByteArray b = bytes;
    b.replace("\r\n", "\n");
    t.text = QString::fromLocal8Bit(b);
    return t;
}

// Expects bare line feeds, as fromFileBytes leaves them; a CR LF still in the text would come out
// as CR CR LF.
QByteArray toFileBytes(const QString& text, bool crlf) {
    QByteArray b = text.toLocal8Bit();
    if (crlf) b.replace("\n", "\r\n");
    return b;
}

int caretLineForInsert(const QStringList& lines, int caret) {
    long sum = 0;
    for (int i = 0; i < lines.size(); ++i) {
        sum += lines[i].size() + 2;
        if (sum > caret) return i;
    }
    return static_cast<int>(lines.size());
}

QStringList insertPieces(const QByteArray& bytes) {
    QStringList pieces;
    const QList<QByteArray> lines = bytes.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray l = lines[i];
        if (i == lines.size() - 1 && l.isEmpty()) break;  // the file's last line end
        if (l.endsWith('\r')) l.chop(1);
        // An empty line needs its own piece here, because the cutting loop below adds nothing for
        // it.
        if (l.isEmpty()) {
            pieces << QString();
            continue;
        }
        // A line of 500 bytes gives pieces of 239, 239 and 22.
        for (int at = 0; at < l.size(); at += 239) pieces << QString::fromLocal8Bit(l.mid(at, 239));
    }
    return pieces;
}
