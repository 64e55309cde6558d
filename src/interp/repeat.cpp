// Room on the repeat stacks, and the pairing of markers.
#include "interp/repeat.h"

#include <algorithm>
#include <cstdlib>
#include <new>

bool pairing = false;
size_t pairing_ignors_room = SIZE_MAX;

void Make_room_on_repeat_stack(std::vector<size_t>& stack, Fault_code full) {
  const size_t bound = Repeat_bound();
  if (stack.size() >= bound) Fail(full);
  stack.reserve(std::min(bound, std::max<size_t>(64, 2 * stack.size())));
  // The room asked for is the room given (the standard library's vector
  // takes exactly what reserve asks): a full stack is one at its room.
  if (stack.capacity() > bound) [[unlikely]] std::abort();
}

void Start_pairing(bool traced) {
  pairing = !traced && std::getenv("GLORP_NO_PAIR") == nullptr;
  pairing_ignors_room = pairing ? max_extra_repeat_entries - 1 : SIZE_MAX;
}

namespace {

// Whether the statement loop steps over the record alike on every arrival:
// all but a read, whose word may become a name and make it take one more.
bool Steps_alike(Handler h) {
  return h != Handler::undecoded && h != Handler::end && !Is_read(h) && !Is_repeat_start(h) && !Is_repeat_end(h);
}

void Set_stacked(Statement& g, bool fold) { Set_handler(g, fold ? Handler::stacked_start_fold : Handler::stacked_start); }

// Where a paired "_Qo_" sends back to, as the place in bytes of a record:
// right behind the "_Glorp_" record g, past the paired "_Glorp_"s there
// that do nothing when they run. False when the place does not fit.
bool Back_behind(uint32_t g, int32_t& offset) {
  uint32_t back = statements.records[g].next;
  while (statements.records[back].handler == Handler::paired_start) back = statements.records[back].next;
  if (back > INT32_MAX / sizeof(Statement)) return false;
  offset = static_cast<int32_t>(back * sizeof(Statement));
  return true;
}

}  // namespace

void Settle_repeat_start(uint32_t g, bool fold) {
  if (!pairing) return Set_stacked(statements.records[g], fold);
  // The "_Glorp_"s open along the way, the latest first, linked through
  // their partner fields until their "_Qo_" is found.
  uint32_t open = g;
  statements.records[g].partner = 0;
  try {
    for (uint32_t i = statements.records[g].next; open != 0;) {
      if (statements.records[i].handler == Handler::undecoded) {
        // Decoding makes the record after it. The walk makes records only
        // in the room the table has: grown ahead of the run, the table
        // would hold memory that a run on the stacks holds only later, and
        // a statement of the first pass could be refused memory that the
        // stacks would give it.
        if (statements.count == statements.records.size()) break;
        Decode(i);
      }
      if (!pairing) break;  // a link made by decoding ended pairing
      Statement& s = statements.records[i];
      // A record that another leads to as well may be arrived at past the
      // "_Glorp_"s open.
      if (Links_to(s) > 1) break;
      // Marked before its stretch is known to close: a mark that proves
      // needless may end pairing without need, never wrongly.
      if (s.handler != Handler::end) s.links |= inside_pair;
      if (s.handler == Handler::repeat_start) {
        s.partner = open;
        open = i;
        i = s.next;
      } else if (s.handler == Handler::paired_start || s.handler == Handler::paired_start_fold) {
        // A nest paired before, from its "_Glorp_": now inside this one.
        statements.records[s.partner].a = open;
        i = statements.records[s.partner].next;
      } else if (s.handler == Handler::repeat_end && s.a == 0) {
        // A "_Qo_" that never ran on the stacks, so none of its entries is
        // on ignors: it closes the latest open "_Glorp_". It sends back
        // past the "_Glorp_"s right behind its own that do nothing when
        // they run, to a record whose place in bytes fits its b.
        int32_t back;
        if (!Back_behind(open, back)) break;
        Statement& start = statements.records[open];
        const uint32_t outer = start.partner;
        start.partner = i;
        Set_handler(start, fold ? Handler::paired_start_fold : Handler::paired_start);
        s.partner = open;
        s.a = outer;  // the "_Glorp_" around, 0 for none paired
        s.b = back;
        Set_handler(s, s.adjacent ? Handler::paired_end_near : Handler::paired_end);
        open = outer;
        i = s.next;
      } else if (Steps_alike(s.handler)) {
        i = s.next;
      } else {
        s.links &= static_cast<uint8_t>(~inside_pair);
        break;  // a read, the end, or a marker on the stacks
      }
    }
  } catch (const std::bad_alloc&) {
    // Records refused memory: the "_Glorp_"s still open stay on the stacks.
  }
  while (open != 0) {
    Statement& start = statements.records[open];
    open = start.partner;
    Set_stacked(start, fold);
  }
}

void Stop_trying_the_fold(uint32_t g) {
  Statement& start = statements.records[g];
  if (start.handler == Handler::stacked_start_fold) return Set_handler(start, Handler::stacked_start);
  if (start.handler != Handler::paired_start_fold) return;
  Set_handler(start, Handler::paired_start);
  // The "_Qo_"s that sent back to it (around it, and behind "_Glorp_"s
  // that do nothing) now send back past it.
  const auto at = static_cast<int32_t>(g * sizeof(Statement));
  for (uint32_t around = statements.records[start.partner].a; around != 0;) {
    const Statement& outer = statements.records[around];
    if (outer.handler != Handler::paired_start && outer.handler != Handler::paired_start_fold) break;
    Statement& end = statements.records[outer.partner];
    if (end.b != at || !Back_behind(around, end.b)) break;
    around = end.a;
  }
}

void Stack_the_pairs() {
  if (!pairing) return;
  pairing = false;
  pairing_ignors_room = SIZE_MAX;
  for (uint32_t i = 1; i < statements.count; ++i) {
    Statement& s = statements.records[i];
    s.links &= static_cast<uint8_t>(~inside_pair);
    switch (s.handler) {
      case Handler::paired_start: Set_handler(s, Handler::stacked_start); break;
      case Handler::paired_start_fold: Set_handler(s, Handler::stacked_start_fold); break;
      case Handler::paired_end:
      case Handler::paired_end_over:
      case Handler::paired_end_near:
      case Handler::paired_end_near_over:
        // Every pair is closed: each "_Qo_" is to send back when reached.
        Set_handler(s, Handler::repeat_end);
        s.a = 0;
        s.b = 0;
        s.partner = 0;
        break;
      default: break;
    }
  }
}
