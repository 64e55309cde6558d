// The note that follows an error line when standard error is a terminal:
// where in the script the failing statement is.
#pragma once
#include <string_view>

// After a run that ended with an error line, writes on standard error,
// when it is a terminal, the failing statement's place in the script
// (path, line and column of the word under the position), its words, its
// line and a caret under that word. Writes nothing when the run ended for
// another reason (an output that cannot be written).
void Note_error_place(std::string_view path, std::string_view script);
