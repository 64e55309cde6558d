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
#include "startup/session.h"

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

// Checks the scripts in turn, loaded as a run loads them: the
// report of each on standard output ("PATH:LINE:COL: error: ..." with
// the line and a caret when standard output is a terminal), the line of
// a script that cannot be read or split on standard error. Returns 0 when
// there are no findings, 1 when there are, 2 when a script cannot be read
// or a report cannot be written whole (said on standard error).
int Check_scripts(const std::vector<Script_source>& scripts);

// The text between marks (backticks by default), as messages show words
// of a script.
std::string Quoted(std::string_view text, char mark = '`');

// The candidate nearest to the word by edits (a character added, removed,
// changed, or two neighbours swapped): within one edit for words of three
// characters or fewer, within two for longer ones; empty when none is.
std::string_view Nearest_word(std::string_view word, const std::vector<std::string_view>& candidates);
