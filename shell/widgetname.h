// Gives a new widget its object name (the name its form is known by, which
// the tests look it up by) and hands the widget back, so a form can name its
// controls where it makes them.
#pragma once

#include <QString>

template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}
