// The graph file: a picture written as enhanced-metafile records (whatever the
// extension: gsave's .WMF and Graph>Save's .wmf hold the same), and read back
// into a picture. The writer is byte-deterministic; the reader takes exactly
// the records the writer makes and refuses anything else with a message
// naming the file, never reading past a record or the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "graphs/picture.h"

class TextMeasurer;

// Record types of the subset.
enum : uint32_t {
    EMR_HEADER = 1,
    EMR_EOF = 14,
    EMR_SETPIXELV = 15,
    EMR_SETBKMODE = 18,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_MOVETOEX = 27,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_RECTANGLE = 43,
    EMR_LINETO = 54,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
    EMR_EXTCREATEPEN = 95,
};
// Stock objects the writer selects.
constexpr uint32_t STOCK_BLACK_PEN = 0x80000007;
constexpr uint32_t STOCK_NULL_PEN = 0x80000008;

// The bytes of the metafile of a picture; character spacing from the measurer.
std::string wmfbytes(const Picture& pic, const TextMeasurer& m);
// Writes the file: 0, or -1 after printing why.
int writewmf(const Picture& pic, const std::string& path, const TextMeasurer& m);

// The picture in the bytes of a metafile, or null with err saying why.
std::unique_ptr<Picture> wmfpicture(const unsigned char* data, size_t size, std::string& err);
// Reads the file: the picture, or null after printing a message naming the file.
std::unique_ptr<Picture> readwmf(const std::string& path);
// The same without printing: null with the message in msg.
std::unique_ptr<Picture> loadwmf(const std::string& path, std::string& msg);

// The extension of the path's file name in lower case, without its dot;
// empty when the name has none.
std::string lowerext(const std::string& path);

// Saves a graph: .png, .svg, .pdf, .jpg and .jpeg names (any case) through the
// installed exporter (a program's Qt services give one), any other name as a
// metafile.
// 0, or -1 after printing why.
int savegraph(const Picture& pic, const std::string& path);
using GraphExporter = int (*)(const Picture& pic, const std::string& path);
void setgraphexporter(GraphExporter e);
