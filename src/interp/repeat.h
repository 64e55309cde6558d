// The repeat markers: "_Glorp_" opens a stretch, "_Qo_" sends the
// position back once so that the stretch runs twice. Inline: a loop of a
// few statements spends much of its time here.
//
// Most markers never touch the stacks. When an untraced run first reaches
// a "_Glorp_", the records from it on are walked: where the markers along
// them nest properly, with nothing between that may step differently from
// one pass to the next (a read: its word may become a name), each pair is
// made paired, the "_Glorp_" knowing its "_Qo_" and the reverse. A paired
// "_Glorp_" does nothing; its "_Qo_" sends back right behind it (past the
// paired "_Glorp_"s there, which do nothing either) and marks itself (in
// its entry) to be passed over, and on its next arrival is passed over
// and marks itself to send back again. A record inside, made again after
// a new name, keeps its width: only a read's may change. The stacks of the
// plain run are then the real ones plus, for each paired pair that is
// opened (the run is between its "_Glorp_" and its second pass over the
// "_Qo_"), from the outermost in, its "_Glorp_" on loops (first pass) or
// its "_Qo_" on ignors (second pass).
//
// That holds while the run arrives inside a paired stretch only through
// its "_Glorp_": each record counts the records that lead to it (Decode),
// a walk takes no record that two lead to, and a second link to a record
// inside a paired stretch ends pairing for the run (Stack_the_pairs) before
// the run can take it; and while no "_Qo_" inside has run on the stacks,
// none of their entries is on ignors, where a read that steps over a
// "_Qo_" on a second pass leaves one. Nothing reads the stacks inside a
// paired stretch
// but its own markers: the fold reads only the real ones (see
// Stack_the_pairs), the trace runs no pairs, an error line reads no
// stacks.
#pragma once
#include <cstdint>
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

// Whether this run still pairs markers; false under the trace and when
// GLORP_NO_PAIR is set (to anything), for comparing the two.
extern bool pairing;

// The size of ignors at which pairing ends: while it goes on, ignors holds
// fewer than max_extra_repeat_entries real entries.
extern size_t pairing_ignors_room;

// Starts a run's pairing (or not, for a traced run).
void Start_pairing(bool traced);

// Decides the "_Glorp_" record g, reached for the first time: paired,
// with every pair that nests properly along the records from it, or on
// the stacks. fold: its forms try the fold. May decode records ahead, as
// the run would on its way, but only in the room the table has: a table
// full, or memory refused, leaves the markers still open on the stacks.
void Settle_repeat_start(uint32_t g, bool fold);

// The fold no longer tries the stretch of the "_Glorp_" record g: it is set
// to its form that does not, and a paired one that then does nothing is
// passed over by the "_Qo_"s that sent back to it.
void Stop_trying_the_fold(uint32_t g);

// Ends pairing for the run: every paired marker is set on the stacks.
// Called where no pair is opened (a new link from outside every paired
// stretch, a "_Qo_" on the stacks), as the run leaves the way through an
// opened stretch only at its end: the real stacks are then the whole ones.
//
// Why the stack limits need no check in a paired stretch: loops holds
// strictly increasing positions of "_Glorp_"s (a push is at the position,
// every entry lies before it, and a send-back goes to behind the entry it
// pops), so it never holds more than the script's words, below
// Repeat_bound(). While pairing goes on, ignors holds fewer than
// max_extra_repeat_entries real entries (a "_Qo_" on the stacks that
// would pass that ends pairing first), and the pairs opened add at most
// one entry for each "_Qo_" word: fewer than Repeat_bound() in all. The
// fold's checks of the sizes, on the real stacks alone, come out as they
// would on the whole ones: far from the bound either way. Its check of
// the top of ignors may refuse where the whole stacks would not (an
// opened pair's entry on top lies past the stretch it reads), which
// changes nothing but the speed.
void Stack_the_pairs();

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
