// The series expression evaluator. Until the evaluator is in place every
// expression is refused with a message, so that callers can build against it.
#include "series/rhs.h"

#include "command/output.h"

int rhs(float*, CmdSource*, char*&, const char*) {
    rprintf("Error:  the expression evaluator is not available in this build.\n");
    return CMD_ERR;
}

int rhs(float* values, CmdSource* src, char*& cursor) { return rhs(values, src, cursor, cursor + RHS_TEXTMIN); }

int fdfirst() { return 0; }
int fdlast() { return 0; }
