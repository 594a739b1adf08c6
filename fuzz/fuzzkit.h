// Shared by the fuzz targets: a silent host for the engine and a scratch folder.
#pragma once

#include <string>

#include "fuzz/scratch.h"
#include "platform/host.h"
#include "series/kdate.h"
#include "series/workspace.h"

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

// The common start of the bank readers' targets: a silent host, a scratch
// folder (returned) and a workspace of 40 annual observations from 1990.
inline const std::string& bankscratch(const char* tag) {
    static const std::string dir = [tag] {
        std::string d = scratchdir(tag);
        quiethost();
        wsstart = KDate(1990, 1, 1, 13);
        nobs = 40;
        return d;
    }();
    return dir;
}
