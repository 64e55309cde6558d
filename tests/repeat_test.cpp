// The repeat markers: the stacks' bound (a stack takes exactly the
// script's word count plus the extra entries allowed, and the next position
// ends the run with its error line, whatever room it was given on the
// way), and the paired markers end to end, each case run with pairing,
// without it (GLORP_NO_PAIR) and without folding (GLORP_NO_FOLD), every run
// writing exactly the expected bytes and ending with the expected status.
// The cases are those where pairing must give way to the stacks, or must
// not be taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fail.h"
#include "base/limits.h"
#include "interp/repeat.h"
#include "interp/run_state.h"
#include "run_glorp.h"

namespace {

const std::string back = "33333333333333\n";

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

// While a run pairs, the real ignors stays below its extra entries and
// every opened pair adds at most one entry a "_Qo_" word: a paired "_Qo_"
// never finds a stack full.
TEST(Repeat_stack, Paired_entries_stay_below_the_bound) {
  for (const size_t word_count : {size_t{0}, size_t{1}, size_t{1000}}) {
    Reset_run_state();
    file_words.resize(word_count);
    Start_pairing(false);
    EXPECT_TRUE(pairing);
    EXPECT_LT(pairing_ignors_room + word_count, Repeat_bound());
    Start_pairing(true);  // the trace runs every marker on the stacks
    EXPECT_FALSE(pairing);
    EXPECT_EQ(pairing_ignors_room, SIZE_MAX);
  }
  Reset_run_state();
}

// Pairing decodes a stretch's records before its first pass, where the
// stacks make them during it: a table grown ahead would hold memory that a
// statement of the first pass may need. Here the first pass builds a text
// of 64 MiB and drops it before a million records of the stretch are made:
// the smallest address space in steps of 4 MiB in which the stacks run it
// through runs it paired too, with room to spare for what the system
// places differently from one run to the next.
TEST(Repeat_memory, Pairing_needs_no_more_room_than_the_stacks) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than any limit here";
#endif
  std::string script = "_shyan_ s = " + std::string(1000, 'x') + " _yan_ n = 0 _Glorp_ " + Repeat("s * 2 ", 16) +
                       "owo (k) _shyan_ s = x " + Repeat("n + 1 ", 600000) + "_Qo_ owo n";
  const Temp_dir dir;
  const std::string path = Write_script(dir, script);
  const std::string expected = "k\n" + back + "k\n1200000\n";
  const auto Run_in = [&](uint64_t kib, const char* environment) {
    Spawn_options options{.arguments = {path}, .address_space_kib = kib};
    if (*environment) options.environment = {environment};
    return Spawn_glorp(options);
  };
  uint64_t kib = 64 << 10;
  for (; kib < (uint64_t{1} << 20); kib += 4 << 10) {
    const Glorp_run stacked = Run_in(kib, "GLORP_NO_PAIR=1");
    if (stacked.status == 0) {
      EXPECT_EQ(stacked.output, expected);
      break;
    }
  }
  ASSERT_LT(kib, uint64_t{1} << 20);
  const Glorp_run paired = Run_in(kib + (8 << 10), "");
  EXPECT_EQ(paired.output, expected);
  EXPECT_EQ(paired.status, 0);
}

class Pairs : public testing::TestWithParam<Script_case> {};

TEST_P(Pairs, Write_what_the_stacks_write) { Expect_case(GetParam(), {"", "GLORP_NO_PAIR=1", "GLORP_NO_FOLD=1"}); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Pairs,
    testing::Values(
        // The read takes the "_Glorp_" as its variable once it is one: the
        // run comes into the paired stretch past it, and its "_Qo_" finds
        // no "_Glorp_" open.
        Script_case{.name = "read_comes_in_past_a_paired_glorp",
                    .script = "_Glorp_ uwu _Glorp_ owo (a) _Qo_ _yan_ _Glorp_ = 1 _Qo_ owo (end)",
                    .input = "1\n2\n3\n",
                    .output = ">>>a\n" + back + "a\n" + back + ">>>a\nError in _Qo_: no _Glorp_ is open\n",
                    .status = 1},
        Script_case{.name = "read_comes_in_past_a_paired_nest",
                    .script = "_Glorp_ uwu _Glorp_ _Glorp_ owo (a) _Qo_ owo (b) _Qo_ _yan_ _Glorp_ = 1 _Qo_ owo (end)",
                    .input = "1\n2\n3\n",
                    .output = ">>>a\n" + back + "a\nb\n" + back + "a\n" + back + "a\nb\n" + back + ">>>a\n" + back +
                              "a\nb\nError in _Qo_: no _Glorp_ is open\n",
                    .status = 1},
        // The read steps over a "_Qo_" on its second pass, whose entry stays
        // on ignors; the nest after it pairs above it.
        Script_case{.name = "read_steps_over_a_qo_then_a_nest",
                    .script = "_Glorp_ uwu _shyan_ _shyan_ = = _Qo_ owo _shyan_ owo = _Glorp_ _Glorp_ owo (x) _Qo_ _Qo_",
                    .input = "one\ntwo\n",
                    .output = ">>>" + back + ">>>two\n_Qo_\nx\n" + back + "x\n" + back + "x\n" + back + "x\n"},
        // Pairs inside a stretch that reads, which runs on the stacks.
        Script_case{.name = "pairs_inside_a_stretch_that_reads",
                    .script = "_shyan_ s = x _Glorp_ uwu s _Glorp_ owo s _Qo_ _Qo_",
                    .input = "1\n2\n",
                    .output = ">>>1\n" + back + "1\n" + back + ">>>2\n" + back + "2\n"},
        Script_case{.name = "qo_as_a_declarations_value",
                    .script = "_yan_ x = 0 _Glorp_ _Glorp_ owo (a) _shyan_ s = _Qo_ owo s _Qo_",
                    .output = "a\n_Qo_\n" + back + "a\n_Qo_\n"},
        Script_case{.name = "unclosed_glorp_around_a_nest",
                    .script = "_Glorp_ _Glorp_ _Glorp_ owo (a) _Qo_ _Qo_",
                    .output = "a\n" + back + "a\n" + back + "a\n" + back + "a\n"},
        Script_case{.name = "unclosed_glorp_after_a_pair",
                    .script = "_Glorp_ owo (a) _Glorp_ owo (b) _Qo_ _Glorp_ owo (c)",
                    .output = "a\nb\n" + back + "b\nc\n"},
        Script_case{.name = "qo_with_loops_empty_after_a_nest",
                    .script = "_Glorp_ _Glorp_ owo (a) _Qo_ _Qo_ _Qo_",
                    .output = "a\n" + back + "a\n" + back + "a\n" + back + "a\nError in _Qo_: no _Glorp_ is open\n",
                    .status = 1},
        Script_case{.name = "error_on_a_late_pass_at_depth",
                    .script = "_yan_ c = 5 _yan_ w = 1 _Glorp_ _Glorp_ _Glorp_ owo c c - 1 w / c _Qo_ _Qo_ _Qo_",
                    .output = "5\n" + back + "4\n" + back + "3\n" + back + "2\n" + back + "1\nError in /: division by zero\n",
                    .status = 1},
        // The inner stretch adds 3 until 3 becomes a name: then it adds 10.
        Script_case{.name = "name_declared_mid_stretch_changes_a_later_record",
                    .script = "_yan_ x = 0 _Glorp_ _Glorp_ x + 3 _Qo_ _yan_ 3 = 10 _Qo_ owo x",
                    .output = back + back + back + "26\n"},
        // A marker word that names a variable is still a marker.
        Script_case{.name = "glorp_that_names_a_variable",
                    .script = "_yan_ _Glorp_ = 5 _Glorp_ owo _Glorp_ _Qo_",
                    .output = "5\n" + back + "5\n"}),
    Name_of());

}  // namespace
