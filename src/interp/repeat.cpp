// Room on the repeat stacks.
#include "interp/repeat.h"

#include <algorithm>

void Make_room_on_repeat_stack(std::vector<size_t>& stack) {
  stack.reserve(std::min(Repeat_bound(), std::max<size_t>(64, 2 * stack.size())));
}
