// The error object of the numeric templates.
#include "lang/errors.h"

#include <cstdio>

Errors::Errors(const char* what) {
    std::snprintf(text_, sizeof text_, "Error:  type %s.\n", what ? what : "");
}
