// Where each word of a script stands: recorded once, when the script is
// loaded, for everything that names a place (the trace, the check, the
// note under an error line).
#pragma once
#include <string_view>

#include "base/word.h"

// The places of the words of the text (valid UTF-8), in order, found in
// one pass over it.
void Record_word_places(std::string_view text, Word_places& places);

// The places of the loaded script's words (interp/run_state.h), recorded
// on the first call after the script was loaded when the load did not.
const Word_places& Loaded_word_places();
