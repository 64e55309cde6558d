// A traced run: one line on standard error for every statement run, so
// that a learner sees which words ran, which were passed over and what
// each statement did. The lines, which a browser view also reads, are
//
//   LINE:COL<TAB>WORDS<TAB>EFFECT
//
// LINE:COL the place of the statement's first written word (lines and
// columns from 1, columns in code points), WORDS its words joined by
// single spaces, EFFECT one of
//
//   NAME = VALUE (TYPE)       a store: VALUE as owo prints it, a text in
//                             double quotes, a backslash before " and before a backslash
//   printed
//   read "LINE"; STORE        or read "LINE"; dropped
//   opened; loops [P ...] ignors [P ...]          a "_Glorp_"
//   back to P; loops [...] ignors [...]           a "_Qo_" sending back
//   passed over (second pass); loops [...] ignors [...]
//   passed over               a word that starts no statement (one line each)
//   error: Error in ...       the run's error line
//
// P a position as LINE:COL. Control characters are shown as '?'.
#pragma once
#include <string_view>

#include "interp/statements.h"

// Whether Run traces (set before it starts). A traced run's script has
// its word places recorded (word_places, interp/run_state.h).
extern bool trace_run;

// Called by a traced run around every statement it runs (the record as
// it was decoded), when a statement ends the run with an error line, and
// when the run reaches the end of the words.
void Trace_before(const Statement& s);
void Trace_after(const Statement& s);
void Trace_error(const Statement& s);
void Trace_end();

// Called by a read with the line it read, in a traced run.
void Trace_line_read(std::string_view line);
