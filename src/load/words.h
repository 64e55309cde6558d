// Splitting the script into words and interning each distinct word, on
// several threads for a big script.
//
// The load room (src/load) makes a script's words: reading its file,
// cutting it at white space, classifying and interning each word, and
// where each word stands. It stands on interp, whose run state it fills,
// and only the command line's room is above it.
#pragma once
#include <cstddef>
#include <string_view>

#include "base/word.h"
#include "interp/dictionary.h"

// Splits valid UTF-8 into words, which replace what words and the
// dictionary held. Entries point into text, which must outlive both. A long
// text is cut into pieces of about piece_bytes at white space (by default
// one piece for each processor, of a megabyte at least), split at once
// on several threads: the same words, kinds and entries whatever the
// pieces, though entries may be numbered in another order. Memory that
// the budget refuses throws std::bad_alloc.
void Split_words(std::string_view text, Word_list& words, Word_dictionary& dictionary, size_t piece_bytes = 0);
