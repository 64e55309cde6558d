// The repeat markers and their two stacks.
#include "interp/repeat.h"

#include "arith/limits.h"
#include "interp/fail.h"
#include "interp/run_state.h"

namespace {

bool Is_full(const std::vector<size_t>& stack) {
  return stack.size() >= file_words.size() + max_extra_repeat_entries;
}

}  // namespace

void Repeat_start() {
  if (Is_full(loops)) Fail("_Glorp_", "too many _Glorp_ are open");
  loops.push_back(word_counter);
  ++word_counter;
}

void Repeat_end() {
  if (loops.empty()) Fail("_Qo_", "no _Glorp_ is open");
  if (Is_full(ignors)) Fail("_Qo_", "too many _Qo_ are waiting");
  ignors.push_back(word_counter);
  word_counter = loops.back() + 1;
  loops.pop_back();
  Write_run_line("33333333333333");
}
