// The repeat markers: "_Glorp_" opens a stretch, "_Qo_" sends the
// position back once so that the stretch runs twice. Inline: a loop of a
// few statements spends much of its time here.
#pragma once
#include <string_view>
#include <vector>

#include "base/fail.h"
#include "base/limits.h"
#include "interp/output.h"
#include "interp/run_state.h"

// How many positions a repeat stack may hold: the script's word count and
// max_extra_repeat_entries more.
inline size_t Repeat_bound() { return file_words.size() + max_extra_repeat_entries; }

// Makes room for more positions on a full repeat stack, growing it at
// most to the bound; ends the run with the fault full when the stack
// holds as many as it may.
void Make_room_on_repeat_stack(std::vector<size_t>& stack, Fault_code full);

// Pushes a position, or ends the run with the fault full when the stack
// holds as many as it may. A stack's room never passes the bound, so a
// stack that is not full has room for one more.
inline void Push_position(std::vector<size_t>& stack, size_t position, Fault_code full) {
  if (stack.size() == stack.capacity()) [[unlikely]] Make_room_on_repeat_stack(stack, full);
  stack.push_back(position);
}

// A "_Glorp_" under the position: remember it and step past it.
inline void Repeat_start() {
  Push_position(loops, word_counter, Fault_code::too_many_glorps);
  ++word_counter;
}

// A "_Qo_" under the position: go back behind the latest open "_Glorp_",
// marking this "_Qo_" to be passed over when the position next reaches it.
inline void Repeat_end() {
  if (loops.empty()) Fail(Fault_code::no_open_glorp);
  Push_position(ignors, word_counter, Fault_code::too_many_qos);
  // The line first: until the jump, the position names the statement.
  Write_run_line("33333333333333");
  word_counter = loops.back() + 1;
  loops.pop_back();
}
