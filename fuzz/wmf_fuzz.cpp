// Fuzz target of the graph-file reader: the input is read as a metafile. The
// reader either refuses it or gives a picture that the writer turns into a
// file which reads back into the same picture.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzzkit.h"
#include "graphs/textmeasure.h"
#include "graphs/wmf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (quiethost(), true);
    (void)quiet;
    std::string err;
    std::unique_ptr<Picture> pic = wmfpicture(data, size, err);
    if (!pic) {
        if (err.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    const std::string dump = pic->dump();
    const FixedMeasurer m;
    const std::string bytes = wmfbytes(*pic, m);
    std::unique_ptr<Picture> again =
        wmfpicture(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), err);
    if (!again || again->dump() != dump) std::abort();
    return 0;
}
