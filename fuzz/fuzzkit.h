// Shared by the fuzz targets: a silent host for the engine and a scratch folder.
#pragma once

#include <string>
#include <unistd.h>

#include "platform/host.h"

// Installs (once) and returns a host that shows and keeps nothing.
inline HeadlessHost& quiethost() {
    static HeadlessHost* h = [] {
        auto* q = new HeadlessHost;
        q->setEcho(false);
        q->setCapture(false);
        setHost(q);
        return q;
    }();
    return *h;
}

// A new folder under /tmp for the files a target writes.
inline std::string scratchdir(const char* tag) {
    std::string t = std::string("/tmp/kuvo-fuzz-") + tag + "-XXXXXX";
    const char* made = mkdtemp(t.data());
    return made ? std::string(made) : std::string("/tmp");
}
