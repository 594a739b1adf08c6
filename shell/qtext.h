// The window's text crossings: the engine's strings are the locale's 8-bit
// text, Qt's are QString. One pair for every form that passes names and
// messages across.
#pragma once

#include <QString>
#include <string>

inline QString qs(const std::string& s) { return QString::fromLocal8Bit(s.c_str()); }
inline std::string ss(const QString& s) { return s.toLocal8Bit().toStdString(); }
