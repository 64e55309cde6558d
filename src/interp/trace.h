// A traced run: one line on standard error for every statement run, so
// that a learner sees which words ran, which were passed over and what
// each statement did.
#pragma once

#include "interp/statements.h"

// Whether Run traces (set before it starts).
extern bool trace_run;

// Called by a traced run around every statement it runs (the record as
// it was decoded), and when a statement ends the run with an error line.
void Trace_before(const Statement& s);
void Trace_after(const Statement& s);
void Trace_error(const Statement& s);
