// glorp --check: the run walked before it happens. Nothing in the
// language branches on a value, so which statements run, in which order,
// is known from the words alone: the walk steps as Run would, with every
// line read standing for "some line", and reports the errors that must
// happen and the words that likely say what the script does not mean.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/word.h"
#include "interp/dictionary.h"

// One finding: the word it points at, error or warning, and the message.
struct Finding {
  size_t index;
  bool error;
  std::string message;
};

// Walks the run of the words and gives the findings in the order of the
// script (those on one word in the order found).
std::vector<Finding> Check_words(const Word_list& words, const Word_dictionary& dictionary, size_t first_word = 0);

// Whether the walk proves the error line (without "Error in ") at the
// statement that starts at position.
bool Check_finds_error(const Word_list& words, const Word_dictionary& dictionary, size_t position,
                       std::string_view error_line);

// The text between marks (backticks by default), as messages show words
// of a script.
std::string Quoted(std::string_view text, char mark = '`');
