// Shared by the fuzz targets: a silent host for the engine and a scratch folder.
#pragma once

#include "fuzz/scratch.h"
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
