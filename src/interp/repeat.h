// The repeat markers: "_Glorp_" opens a stretch, "_Qo_" sends the
// position back once so that the stretch runs twice. Inline: a loop of a
// few statements spends much of its time here.
#pragma once
#include <string_view>
#include <vector>

#include "arith/limits.h"
#include "interp/fail.h"
#include "interp/run_state.h"

// Makes room for one more position on a repeat stack, or ends the run
// with full_detail when it holds as many as it may: the script's word
// count and max_extra_repeat_entries more. Room is made to at most that
// bound (the library makes exactly the room asked for), so a stack with
// room to spare needs no check.
void Make_room(std::vector<size_t>& stack, std::string_view what, std::string_view full_detail);

inline void Push_position(std::vector<size_t>& stack, size_t position, std::string_view what,
                          std::string_view full_detail) {
  if (stack.size() == stack.capacity()) Make_room(stack, what, full_detail);
  stack.push_back(position);
}

// A "_Glorp_" under the position: remember it and step past it.
inline void Repeat_start() {
  Push_position(loops, word_counter, "_Glorp_", "too many _Glorp_ are open");
  ++word_counter;
}

// A "_Qo_" under the position: go back behind the latest open "_Glorp_",
// marking this "_Qo_" to be passed over when the position next reaches it.
inline void Repeat_end() {
  if (loops.empty()) Fail("_Qo_", "no _Glorp_ is open");
  Push_position(ignors, word_counter, "_Qo_", "too many _Qo_ are waiting");
  // The line first: until the jump, the position names the statement.
  Write_run_line("33333333333333");
  word_counter = loops.back() + 1;
  loops.pop_back();
}
