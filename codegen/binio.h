// Little-endian field readers and writers for the bank files, one field at a
// time, plus the size of an open file so counts can be checked before reading.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vq {

bool getU8(FILE* f, uint8_t& v);
bool getI16(FILE* f, int16_t& v);
bool getU16(FILE* f, uint16_t& v);
bool getI32(FILE* f, int32_t& v);
bool getF32(FILE* f, float& v);
bool getBytes(FILE* f, void* buf, size_t n);

bool putU8(FILE* f, uint8_t v);
bool putI16(FILE* f, int16_t v);
bool putU16(FILE* f, uint16_t v);
bool putI32(FILE* f, int32_t v);
bool putF32(FILE* f, float v);
bool putBytes(FILE* f, const void* buf, size_t n);

// Size of the file in bytes, -1 when it cannot be told.
long long fileSize(FILE* f);
bool seekTo(FILE* f, long long pos);

// Fixed text field: n bytes, read up to the first zero byte.
std::string fixedText(const char* buf, size_t n);

}  // namespace vq
