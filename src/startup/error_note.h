// The note that follows an error line when standard error is a terminal:
// where in the script the failing statement is, and why it failed.
#pragma once
#include <string_view>

// After a run that ended with an error line, writes on standard error,
// when it is a terminal, the place of the word at fault (path, line and
// column), the failing statement's words and the cause (`nme` is not a
// variable; did you mean `name`?), then its line, cut to the terminal's
// width, with a caret under that word. Says so when `glorp --check`
// finds the same error before a run, with the -e that gives the words
// when the script is words given on the command line (from_words).
// Writes nothing when the run ended for another reason (an output that
// cannot be written).
void Note_error_place(std::string_view path, std::string_view script, bool from_words = false);
