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

// A "_Glorp_" at position p: remember it. The statement loop names the
// statement before it may fail, on the rare path to making room.
inline void Repeat_start(size_t p) {
  Push_position(loops, p, Fault_code::too_many_glorps);
}

// The pairing of a "_Qo_" at position q reached the first time, "_Glorp_"s
// open: marks it to be passed over when the position next reaches it and
// closes the latest open "_Glorp_", whose position is returned. The run
// goes on right behind it; the marker line is the caller's.
inline size_t Repeat_end(size_t q) {
  Push_position(ignors, q, Fault_code::too_many_qos);
  const size_t glorp = loops.back();
  loops.pop_back();
  return glorp;
}
