// A small reader and writer of initialisation files ([section] lines and
// key=value lines), used for the settings file of the window. It keeps the
// file as its lines, so a rewrite keeps the order, the comments and the
// spelling of sections and keys that were already there, and it adds new keys
// at the end of their section in the order they are set.
#pragma once

#include <optional>
#include <string>
#include <vector>

class IniFile {
public:
    // Reads the file; a missing or unreadable file leaves an empty one (every
    // key then takes its default). A trailing CR is dropped from each line and
    // blank lines are not kept.
    bool load(const std::string& path);
    void parse(const std::string& text);

    // Sections and keys are found by name without regard to case, as the
    // platform's own functions do; a key may contain blanks. Blanks around the
    // key and around the value are not part of them.
    std::optional<std::string> get(const std::string& section, const std::string& key) const;
    std::string getString(const std::string& section, const std::string& key, const std::string& def) const;
    // The leading decimal integer of the value (an optional sign, then
    // digits); a missing key or a value that does not start with a number
    // gives the default.
    long getInt(const std::string& section, const std::string& key, long def) const;
    // Booleans are stored as integers: any value but 0 is true.
    bool getBool(const std::string& section, const std::string& key, bool def) const;

    void set(const std::string& section, const std::string& key, const std::string& value);
    void setInt(const std::string& section, const std::string& key, long value);
    void setBool(const std::string& section, const std::string& key, bool value);

    // The file text: one line each, LF line ends, no blank lines.
    std::string text() const;
    // Writes through a temporary file renamed over the old one, so a failed
    // write never leaves half a settings file. False when it could not be written.
    bool save(const std::string& path) const;

private:
    struct Line {
        enum Kind { Section, Key, Other } kind;
        std::string text;     // the line as read (Other), or as written
        std::string name;     // section name or key
        std::string value;    // value of a key
    };
    // Index of the key's line, or -1; section index of the section, or -1.
    long findSection(const std::string& section) const;
    long findKey(const std::string& section, const std::string& key) const;
    std::vector<Line> lines_;
};
