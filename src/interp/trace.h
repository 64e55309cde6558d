// A traced run: one line on standard error for every statement run, so
// that a learner sees which words ran, which were passed over and what
// each statement did. Each line is as long as its statement's words and
// the value it stores: the trace grows with the run, never with the
// square of it. The lines, which a browser view also reads, are
//
//   LINE:COL<TAB>WORDS<TAB>EFFECT
//
// LINE:COL the place of the statement's first written word (lines and
// columns from 1, columns in code points), WORDS its words joined by
// single spaces, EFFECT one of
//
//   NAME = VALUE (TYPE)       a store: VALUE as owo prints it, a text in
//                             double quotes, a backslash before " and before a backslash;
//                             a text over 64 characters as its first 64 in
//                             quotes, then "... (N characters)"
//   printed
//   read "LINE"; STORE        or read "LINE"; dropped
//   opened; loops L ignors I  a "_Glorp_": its place is pushed on loops
//   back to P; loops L ignors I
//                             a "_Qo_" sending back to P: the top of loops
//                             is popped and the "_Qo_"'s place pushed on ignors
//   passed over (second pass); loops L ignors I
//                             a "_Qo_" passed over: the top of ignors popped
//   passed over               a word that starts no statement (one line
//                             each, once)
//   error: Error in ...       the run's error line
//
// P a position as LINE:COL (or "end"), L and I the depths of the two
// stacks after the statement: a reader that follows the lines from the
// first knows the stacks themselves. Words and values are shown as a
// terminal may show untrusted text (base/shown_text.h): a control
// character as "\x1b", a bidirectional one as "<U+202E>".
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
