// glorp --check: the run walked before it happens. Nothing in the
// language branches on a value, so which statements run, in which order,
// is known from the words alone: the walk steps as Run would, with every
// line read standing for "some line", and reports the errors that must
// happen and the words that likely say what the script does not mean.
//
// An error finding holds for every input: the run either ends at its word
// with exactly its line, or ends before, at a word where an earlier
// finding says it may (a line that is no integer, too few lines). Where it
// holds only when lines read with a prompt into an int are integers, it
// names those reads. Where the walk stops following the run exactly, a
// note says so instead of a guess.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/word.h"
#include "interp/dictionary.h"

enum class Finding_kind : uint8_t {
  error,    // holds for every input, or for the lines read that conditions names
  warning,  // a likely mistake
  note,     // what the check does not follow
};

// What a finding is about: one code for each kind of message.
enum class Finding_code : uint8_t {
  run_ends,                // error: the run ends here with its line
  keyword_case,            // a keyword in other case
  byte_order_mark,         // a byte-order mark before the first word
  no_declaration,          // a declaration keyword without its "="
  near_keyword,            // a word passed over that is near a keyword
  operator_in_word,        // an operator glued into a word
  declared_later,          // a word used before its name is declared
  decimal_text,            // a number with a point or an exponent, counted as a text
  never_runs,              // the words after a certain error
  line_not_integer,        // a line read may be no integer
  named_line_not_integer,  // a line read into a variable an int names may be no integer
  read_changes,            // a "uwu" that takes other words on a later pass
  unclosed_repeat,         // a "_Glorp_" no "_Qo_" closes
  check_stopped,           // the check's budget is spent here
  exact_values_budget,     // a value past the size the check follows exactly
  size_not_followed,       // a text or a count whose size the check does not know
  read_divisor_zero,       // a number read may be 0 as a divisor
  read_text_too_short,     // a text or a number read may leave a text too short for "/"
  read_too_large,          // a text or a number read may make a result too large
};

// One finding: the word it points at, its kind, its code and the message.
// An error that holds only when lines read are integers names those
// reads, by the word of each "uwu", in conditions (ascending); the message
// is shown with them, then ": " and why when there is a why. A finding
// that proposes a word ("did you mean `X`?", at the end of the message or
// of why) holds it in suggestion, as the script spells it. at_fault is
// the word the finding is about: index, or for an error the operand that
// why names first (a left word that is no variable, a word `owo` cannot
// print).
struct Finding {
  size_t index;
  Finding_kind kind;
  Finding_code code;
  std::string message;
  std::vector<size_t> conditions;
  std::string why;
  std::string suggestion;
  size_t at_fault;
};

// What the check may spend on one script. Past its steps or its time it
// stops: a note says so, unless quiet, and the result is not complete; a
// script of more words than most_words is not walked at all. Results of
// more than exact_bytes are followed by their form alone.
struct Check_budget {
  uint64_t steps_per_word = 64, steps_at_least = 100'000;
  uint64_t exact_bytes = uint64_t{1} << 20;
  std::chrono::milliseconds time{0};  // 0: no limit
  size_t most_words = SIZE_MAX;
  bool quiet = false;  // no note where the budget is spent
};

struct Check_result {
  std::vector<Finding> findings;  // in the order of the script, those on one word in the order found
  bool complete = true;           // false: the budget was spent before the walk's end
};

// Walks the run of the words within the budget. The dictionary's text is
// made the region that script words' texts view (arith/text.h), as a run
// makes it.
Check_result Check_words_within(const Word_list& words, const Word_dictionary& dictionary, size_t first_word,
                                const Check_budget& budget);

// Walks the run of the words, with the budget of glorp --check, and gives
// the findings in the order of the script (those on one word in the order
// found).
std::vector<Finding> Check_words(const Word_list& words, const Word_dictionary& dictionary, size_t first_word = 0);

// Whether the walk proves the error line (without "Error in ") at the
// statement that starts at position.
bool Check_finds_error(const Word_list& words, const Word_dictionary& dictionary, size_t position,
                       std::string_view error_line);

// The text between marks (backticks by default), as messages show words
// of a script.
std::string Quoted(std::string_view text, char mark = '`');
