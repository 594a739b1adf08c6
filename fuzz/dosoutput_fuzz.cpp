// Arbitrary bytes as the output of a dos command, read back into the results
// pane: no crash, no read past a buffer, and every byte that is not a line
// end or a NUL reaches the pane.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fuzz/fuzzkit.h"
#include "lang/doscmd.h"
#include "lang/output.h"

namespace {
HeadlessHost& panehost() {
    static HeadlessHost* h = [] {
        auto* q = new HeadlessHost;
        q->setEcho(false);
        q->setCapture(true);
        setHost(q);
        return q;
    }();
    return *h;
}

size_t shown(const unsigned char* p, size_t n) {
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) k += p[i] != 0 && p[i] != '\n' && p[i] != '\r';
    return k;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    HeadlessHost& h = panehost();
    h.lines().clear();
    resetoutput();
    const int fd = memfd_create("dosoutput", MFD_CLOEXEC);
    if (fd < 0) return 0;
    for (size_t at = 0; at < size;) {
        const ssize_t n = write(fd, data + at, size - at);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
    }
    showdosoutput(fd);
    close(fd);
    // The read-back ends its last line: nothing is left pending.
    if (!pendingoutput().empty()) std::abort();
    size_t pane = 0;
    for (const std::string& l : h.lines())
        pane += shown(reinterpret_cast<const unsigned char*>(l.data()), l.size());
    if (pane != shown(data, size)) std::abort();
    return 0;
}
