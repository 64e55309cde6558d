// The run state: the word list, the variable store and the two position
// stacks of the repeat markers, program-wide for the whole run.
//
// The interp room (src/interp) holds the run state, the dictionary, the
// statement loop and the repeat markers. It stands on arith and base.
//
// There is one run at a time, and every statement reads and changes this
// state, so the functions of the run read it here rather than take it as
// arguments: `Run`, `Operation`, the statements and the variable store
// (Declare, Variable_slot) alike. Functions that take their data as
// arguments are those that also serve outside a run: splitting a text into
// a word list and a dictionary, the check, the operators on values.
#pragma once
#include <cstddef>
#include <vector>

#include "base/console.h"
#include "base/word.h"
#include "interp/dictionary.h"
#include "interp/memory.h"
#include "interp/statements.h"

extern Word_list file_words;       // the script's words, fixed after start-up
extern Word_dictionary word_dictionary;    // every distinct word, by id
extern size_t word_counter;                // the position in file_words
extern Memory memory;                      // the variables
extern std::vector<size_t> loops;          // open "_Glorp_" positions
extern std::vector<size_t> ignors;         // "_Qo_" positions to pass over once
extern Statement_table statements;        // the statements decoded so far
extern bool run_under_way;                 // Run is executing the script
// Where each word stands, recorded once when the script is loaded for a
// run that shows places (a trace, a check, a note); empty until then.
extern Word_places word_places;

inline const Word_info& Info(const Word& w) { return word_dictionary.infos[w.id]; }
inline std::string_view Word_bytes(const Word& w) { return Word_bytes(word_dictionary, Info(w)); }

// The word's bytes as a text (a view into the script).
inline Text Word_text(const Word& w) {
  const Word_info& info = Info(w);
  Text t;
  t.fixed = word_dictionary.text.data() + Offset_of(info);
  t.size = info.size;
  t.length = Length_of(info);
  t.word = w.id;
  return t;
}

// Empties the run state for a new script.
void Reset_run_state();

// Executes the script in file_words. Ends by returning, or by Run_ended
// (base/fail.h) after an error line.
void Run();
