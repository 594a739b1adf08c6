// The error object of the numeric templates (matrix/vorm.h): thrown by a
// bounds or size check, it carries its whole message. It belongs to the
// language because the dispatcher reports one that no command took.
#pragma once

// The exception object: "Error:  type " + what + ".\n" in 500 bytes.
class Errors {
public:
    explicit Errors(const char* what);
    const char* text() const { return text_; }

private:
    char text_[500];
};
