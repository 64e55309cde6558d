// Room on the repeat stacks.
#include "interp/repeat.h"

#include <algorithm>
#include <cstdlib>

void Make_room_on_repeat_stack(std::vector<size_t>& stack, Fault_code full) {
  const size_t bound = Repeat_bound();
  if (stack.size() >= bound) Fail(full);
  stack.reserve(std::min(bound, std::max<size_t>(64, 2 * stack.size())));
  // The room asked for is the room given (the standard library's vector
  // takes exactly what reserve asks): a full stack is one at its room.
  if (stack.capacity() > bound) [[unlikely]] std::abort();
}
