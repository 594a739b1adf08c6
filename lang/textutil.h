// Small text routines shared by the language and the commands: packing, names
// with number suffixes, trimming, wildcard matching, copying the input line into
// the save files, and number/text conversions.
#pragma once

#include <string>

char* strcpyend(char* dest, const char* src);
int numname(char* dest, const char* stem, int n);
std::string numname(const std::string& stem, int n);
int splitnum(const char* name, char* stem);
int splitelem(const char* name, char* stem, int* row);
void rtrim(char* text);
void rtrim(std::string& text);
int wildmatch(const char* name, const char* pattern);
int echoline(int pos, char mode, char stop);
int texttoint(const char* text);
double texttodouble(const char* text);
std::string numtotext(double v);
std::string numtotext(int v);
