// Fuzz target of the annotation file reader: the input is read as an .ann
// file and replayed onto a recording canvas of 800 x 600. Whatever it holds,
// the document written back settles: once replayed again (a picture name
// whose folder was cut off may begin with a blank the reader skips), a
// further replay changes nothing, so the editor's repaints cannot drift.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzzkit.h"
#include "graphs/annfile.h"
#include "graphs/textmeasure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (quiethost(), true);
    (void)quiet;
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const FixedMeasurer m;
    PictureCanvas cv(m);
    cv.setsize(800, 600);
    std::string doc, again, third;
    readAnnotationRecords(in, 800, 600, &cv, doc, [](const std::string&) {});
    (void)cv.finish();
    readAnnotationRecords(doc, 800, 600, nullptr, again, nullptr);
    readAnnotationRecords(again, 800, 600, nullptr, third, nullptr);
    if (third != again) std::abort();
    return 0;
}
