// The lock file the office keeps beside a document it holds open, named
// ".~lock.NAME#" after the document: one entry "name,account,host,date,
// profile;" whose fields escape ',', ';' and '\' with a backslash. kuvo
// reads it to say who holds a workbook it cannot open, and its office guard
// to tell its own locks from another program's.
#pragma once

#include <string>

struct OfficeLock {
    std::string name;     // the office user's name (often empty)
    std::string account;  // the system account
    std::string host;
    std::string date;
    std::string profile;  // the holding office's profile, as a file URL
};

// The largest lock file read: an entry is a line of a few hundred bytes.
constexpr size_t OFFICELOCK_MAXBYTES = 4096;

// The lock file's path beside the document's.
std::string officelockpath(const std::string& doc);

// The entry of a lock file's text: false when the text is not one (fewer than
// five fields, an entry not ended by ';', a text over OFFICELOCK_MAXBYTES).
bool parseofficelock(const std::string& text, OfficeLock& out);

// Reads the lock file of the document doc: false when there is none, it is
// no regular file, or its text is not an entry (present then tells whether
// a lock file stands there at all).
bool readofficelock(const std::string& doc, OfficeLock& out, bool& present);

// Who holds the lock, for a message: "root on vm since 18.12.2026 04:14",
// the user's name first when the office has one ("Ann Lee (ann) on ...").
std::string officelockholder(const OfficeLock& lock);
