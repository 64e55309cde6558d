// The repeat stacks' bound: a stack takes exactly the script's word count
// plus the extra entries allowed, and the next position ends the run with
// its error line, whatever room it was given on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fail.h"
#include "base/limits.h"
#include "interp/repeat.h"
#include "interp/run_state.h"

namespace {

TEST(Repeat_stack, Holds_exactly_its_bound) {
  for (const size_t word_count : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{1000}}) {
    SCOPED_TRACE(word_count);
    Reset_run_state();
    file_words.resize(word_count);
    std::vector<size_t> stack;
    size_t pushed = 0;
    bool ended = false;
    try {
      for (;;) {
        Push_position(stack, pushed, Fault_code::too_many_glorps);
        ++pushed;
      }
    } catch (const Run_ended& end) {
      ended = true;
      EXPECT_EQ(end.status, 1);
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(pushed, word_count + max_extra_repeat_entries);
    EXPECT_EQ(stack.size(), pushed);
    EXPECT_EQ(stack.back(), pushed - 1);
    Flush_output(console);
    EXPECT_EQ(console.output_bytes, "Error in _Glorp_: too many _Glorp_ are open\n");
    console.output_bytes.clear();
  }
  Reset_run_state();
}

}  // namespace
