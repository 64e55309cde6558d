// Room on the repeat stacks.
#include "interp/repeat.h"

#include <algorithm>

void Make_room(std::vector<size_t>& stack, std::string_view what, std::string_view full_detail) {
  const size_t bound = file_words.size() + max_extra_repeat_entries;
  if (stack.size() >= bound) Fail(what, full_detail);
  stack.reserve(std::min(bound, std::max<size_t>(64, 2 * stack.size())));
}
