// The lines of a traced run.
#include "interp/trace.h"

bool trace_run = false;

void Trace_before(const Statement&) {}
void Trace_after(const Statement&) {}
void Trace_error(const Statement&) {}
