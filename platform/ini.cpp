// The initialisation-file reader and writer.
#include "platform/ini.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/atomicfile.h"

namespace {
// Turns settings text into a list of lines and back. Parsing files each non-blank line as a
// section, a key or other text, and keeps its wording beside the trimmed name and value. Lookups
// scan that list in order, getters convert what is found, and setters rewrite or insert a line, so
// saving is just joining the stored wording.
std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// Equal lengths are checked first, so one index is in bounds for both strings. The casts matter
// because tolower is undefined for negative char values.
bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

bool IniFile::load(const std::string& path) {
    // Needed although parse clears too: when the open fails, parse is not reached and old lines
    // would remain.
    lines_.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    parse(ss.str());
    return true;
}

void IniFile::parse(const std::string& text) {
    lines_.clear();
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        // Every CR before the line end goes: one kept would be written back
        // and read differently the next time.
        while (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string t = trim(raw);
        if (t.empty()) continue;
        // A lone bracket cannot pass both tests, so t has at least two characters and the size
        // minus 2 below cannot wrap.
        if (t.front() == '[' && t.back() == ']') {
            lines_.push_back({Line::Section, raw, trim(t.substr(1, t.size() - 2)), {}});
            continue;
        }
        size_t eq = t.find('=');
        // A line with nothing before its equals sign has no name to look up, so it is kept only as
        // text.
        if (t.front() == ';' || t.front() == '#' || eq == std::string::npos || eq == 0) {
            lines_.push_back({Line::Other, raw, {}, {}});
            continue;
        }
        // The first equals sign splits the line: "path = a=b" gives the name "path" and the value
        // "a=b".
        lines_.push_back({Line::Key, raw, trim(t.substr(0, eq)), trim(t.substr(eq + 1))});
    }
}

long IniFile::findSection(const std::string& section) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && sameName(lines_[i].name, section)) return static_cast<long>(i);
    return -1;
}

// The first match wins at both levels: a repeated section or key further down is not seen. Keys
// above the first section line are kept but belong to no section.
long IniFile::findKey(const std::string& section, const std::string& key) const {
    long s = findSection(section);
    if (s < 0) return -1;
    for (size_t i = static_cast<size_t>(s) + 1; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Section) break;
        if (lines_[i].kind == Line::Key && sameName(lines_[i].name, key)) return static_cast<long>(i);
    }
    return -1;
}

std::optional<std::string> IniFile::get(const std::string& section, const std::string& key) const {
    long k = findKey(section, key);
    if (k < 0) return std::nullopt;
    return lines_[static_cast<size_t>(k)].value;
}

std::string IniFile::getString(const std::string& section, const std::string& key, const std::string& def) const {
    auto v = get(section, key);
    return v ? *v : def;
}

long IniFile::getInt(const std::string& section, const std::string& key, long def) const {
    auto v = get(section, key);
    if (!v) return def;
    const char* p = v->c_str();
    size_t i = 0;
    if (p[i] == '+' || p[i] == '-') ++i;
    // strtol returns 0 when it finds no digits, which would look like a real zero; an empty value
    // stops here at its terminating null.
    if (!std::isdigit(static_cast<unsigned char>(p[i]))) return def;
    // strtol sets errno on overflow but does not reset it on success, so a stale ERANGE would
    // reject a good number.
    errno = 0;
    long n = std::strtol(p, nullptr, 10);
    if (errno == ERANGE) return def;
    return n;
}

bool IniFile::getBool(const std::string& section, const std::string& key, bool def) const {
    return getInt(section, key, def ? 1 : 0) != 0;
}

void IniFile::set(const std::string& section, const std::string& key, const std::string& value) {
    long k = findKey(section, key);
    if (k >= 0) {
        Line& l = lines_[static_cast<size_t>(k)];
        // Value serves get and text serves the output, so both must change together. "Width = 5"
        // set to 7 becomes "Width=7".
        l.value = value;
        l.text = l.name + "=" + value;
        return;
    }
    long s = findSection(section);
    if (s < 0) {
        lines_.push_back({Line::Section, "[" + section + "]", section, {}});
        lines_.push_back({Line::Key, key + "=" + value, key, value});
        return;
    }
    // After the last key of the section (comments that follow it belong to
    // the next section), or right after the section line.
    size_t at = static_cast<size_t>(s) + 1;
    // With the section at 0, keys at 1 and 3 and comments at 2 and 4, at goes from 1 to 2 to 4,
    // and the new key lands before the last comment.
    for (size_t i = at; i < lines_.size() && lines_[i].kind != Line::Section; ++i)
        if (lines_[i].kind == Line::Key) at = i + 1;
    lines_.insert(lines_.begin() + static_cast<long>(at), {Line::Key, key + "=" + value, key, value});
}

void IniFile::setInt(const std::string& section, const std::string& key, long value) {
    set(section, key, std::to_string(value));
}

void IniFile::setBool(const std::string& section, const std::string& key, bool value) {
    set(section, key, value ? "1" : "0");
}

std::string IniFile::text() const {
    std::string out;
    for (const Line& l : lines_) {
        out += l.text;
        out += '\n';
    }
    return out;
}

bool IniFile::save(const std::string& path) const { return writefileatomic(path, text()); }
