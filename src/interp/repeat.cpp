// The repeat markers and their two stacks.
#include "interp/repeat.h"

#include "interp/fail.h"
#include "interp/run_state.h"

void Repeat_start() {
  loops.push_back(word_counter);
  ++word_counter;
}

void Repeat_end() {
  if (loops.empty()) Fail("_Qo_", "no _Glorp_ is open");
  ignors.push_back(word_counter);
  word_counter = loops.back() + 1;
  loops.pop_back();
  Write_line(console, "33333333333333");
}
