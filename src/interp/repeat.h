// The repeat markers: "_Glorp_" opens a stretch, "_Qo_" sends the
// position back once so that the stretch runs twice. Inline: a loop of a
// few statements spends much of its time here.
#pragma once
#include <vector>

#include "arith/limits.h"
#include "interp/fail.h"
#include "interp/run_state.h"

// Whether a repeat stack holds as many positions as it may.
inline bool Is_full(const std::vector<size_t>& stack) {
  return stack.size() >= file_words.size() + max_extra_repeat_entries;
}

// A "_Glorp_" under the position: remember it and step past it.
inline void Repeat_start() {
  if (Is_full(loops)) Fail("_Glorp_", "too many _Glorp_ are open");
  loops.push_back(word_counter);
  ++word_counter;
}

// A "_Qo_" under the position: go back behind the latest open "_Glorp_",
// marking this "_Qo_" to be passed over when the position next reaches it.
inline void Repeat_end() {
  if (loops.empty()) Fail("_Qo_", "no _Glorp_ is open");
  if (Is_full(ignors)) Fail("_Qo_", "too many _Qo_ are waiting");
  ignors.push_back(word_counter);
  word_counter = loops.back() + 1;
  loops.pop_back();
  Write_run_line("33333333333333");
}
