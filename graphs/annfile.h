// The annotation editor's document: the records of an .ann file (a picture
// record "smf name", text records "anntext x y text" and line records
// "annline x1 y1 x2 y2" with ">" for an arrowhead), their reader and
// writers, and their drawing at fractions of a window of any size. Kept apart
// from the window so that the reader is fuzzed and tested without Qt, and so
// that a repaint replays the document from memory, touching no file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class Canvas;
class Picture;

struct AnnRecord {
    enum Kind : uint8_t { Picture, Line, Text } kind = Picture;
    std::string text;                    // picture: the metafile's name; text: the text
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // fractions of the client area; a text stands at (x1, y1)
    bool arrow = false;
};

enum class AnnRead { Record, Unknown, End };

// Reads the record at pos of in and moves pos past it: Record, Unknown for a
// keyword other than smf, annline and anntext (reading stops there), End when
// only blanks and line ends are left. A last line without a line end is read
// like the others.
AnnRead readAnnotationRecord(std::string_view in, size_t& pos, AnnRecord& rec);

// The record writers: numbers in the general format with up to 15 significant
// digits, one blank between fields, a line end after each record.
// A picture record starts a new document with the name without its folder.
void addPictureRecord(std::string& doc, std::string_view name);
// A text record at fractions held in single precision.
void addTextRecord(std::string& doc, std::string_view text, float x, float y);
// A line record from pixel points of a client area w x h.
void addLineRecord(std::string& doc, int x1, int y1, int x2, int y2, bool arrow, int w, int h);

// The path without its folder (up to the last / or \ among all characters but
// the last); without keepext also without its extension.
std::string fileBaseName(std::string_view path, bool keepext);
// The text without tabs and carriage returns.
std::string stripTabs(std::string_view text);

// The pen of the editor's lines (green, 2 pixels) and its text font.
constexpr int32_t ANN_PEN_COLOR = 0x008000;
constexpr int ANN_PEN_WIDTH = 2;
constexpr int ANN_FONT_HEIGHT = -11;

// The two barbs of the arrowhead at (x2, y2) of a line from (x1, y1) in a
// client area w x h (4 units wide and 3 high), each drawn from its end to the tip.
void editorArrowhead(Canvas& cv, int x1, int y1, int x2, int y2, int w, int h);

// Reads the records of in from the start until an unknown record or the end:
// each line and text is drawn on cv (when given) at its fractions of w x h,
// each picture record is handed to picture (which shows it), and every record
// is written back into doc (a picture record replaces it). A line is written
// back from the whole pixels it was drawn at. The number of records read.
int readAnnotationRecords(std::string_view in, int w, int h, Canvas* cv, std::string& doc,
                          const std::function<void(const std::string&)>& picture);

// The lines and texts of doc drawn on a picture of w x h (replayed from
// memory); rebuilt gets the document as written back, and shown tells
// whether its picture record names picname.
std::unique_ptr<Picture> annotationOverlay(std::string_view doc, const std::string& picname, int w, int h,
                                           std::string& rebuilt, bool& shown);

// The document as one picture of w x h on white: the picture pic (when the
// document's picture record names it as picname) stretched over it, then the
// lines and texts. What Save Metafile writes and Print prints.
std::unique_ptr<Picture> annotatedPicture(std::string_view doc, const Picture* pic, const std::string& picname,
                                          int w, int h);
