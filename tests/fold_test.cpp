// Repeat stretches computed in closed form, end to end: each case runs
// with folding and without (GLORP_NO_FOLD), and both runs must write
// exactly the expected bytes and end with the expected status. The cases
// are the kinds of stretch that fold, and the ways a stretch must not.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "run_glorp.h"

namespace {

// Written each time a "_Qo_" sends the run back to its "_Glorp_", so it stands between two passes
// and never after the last. One pair makes two passes and one marker line.
const std::string marker = "33333333333333\n";

// What a nest of `pairs` pairs writes when each pass of its body writes
// `pass`.
std::string Nest_output(const std::string& pass, int pairs) {
  std::string out = pass;
  // Each pair runs all that is inside it twice, so every round doubles the text and joins the
  // halves with one marker. With pass "a\n" and 2 pairs, round one gives a, marker, a, and round
  // two gives four a lines with three markers. In general that is 2^pairs passes and 2^pairs - 1
  // markers. An empty pass leaves the markers alone, and 0 pairs gives the bare pass.
  for (int i = 0; i < pairs; ++i) out = out + marker + out;
  return out;
}

// The lines first to last, a marker line after each but the last.
std::string Counted_lines(int first, int last) {
  std::string out;
  // The values come from the range and not from a running counter, so a case can write 1 to 4, put
  // other output after it, and go on with 5 to 8. The result is empty when first is past last.
  for (int k = first; k <= last; ++k) out += std::to_string(k) + "\n" + (k < last ? marker : "");
  return out;
}

// What `passes` passes of a body write, each written by pass in turn, a
// marker line between each two.
std::string Passes(uint64_t passes, const std::function<std::string()>& pass) {
  std::string out;
  // Calls pass exactly once for each pass, in order, so a callable that moves a counter stays in
  // step with the script. The marker goes before every pass but the first, which gives the same
  // layout as Nest_output when passes is 2^pairs. The std::function holds its own copy of a
  // lambda: state captured by value carries on from pass to pass but can't be read by the caller
  // afterwards.
  for (uint64_t k = 0; k < passes; ++k) out += (k > 0 ? marker : "") + pass();
  return out;
}

// Takes 64-bit values only, so the cases that go past that range spell out the larger numbers as
// text.
std::string Line(int64_t v) { return std::to_string(v) + "\n"; }

// The lines of n after each of `updates` additions of step, from start, a
// marker line between each two.
std::string Counter_lines(int64_t start, int64_t step, uint64_t updates) {
  // Adds before it writes, so start itself never shows: from 3 by -1 with 16 updates the lines run
  // from 2 to -13. No update may leave the int64_t range, as signed overflow is undefined. A case
  // that crosses the limit therefore asks for the updates up to it and appends the rest by hand:
  // from most - 15 by 1, 15 updates end exactly at most.
  return Passes(updates, [&] { return Line(start += step); });
}

// The ends of the 64-bit range; the cases start a counter a counted distance from one of them, so
// that it lands on the limit or passes it at a known pass.
constexpr int64_t most = INT64_MAX, least = INT64_MIN;

std::string Nest(const std::string& body, int pairs) {
  // The spaces belong to the markers, so a body needs none at its ends, and even an empty body
  // leaves the words apart. A nest can itself be part of a body, and then the pass counts
  // multiply: 3 pairs inside 27 others make 30 pairs.
  return Repeat("_Glorp_ ", static_cast<size_t>(pairs)) + body + Repeat(" _Qo_", static_cast<size_t>(pairs));
}

class Fold : public testing::TestWithParam<Script_case> {};

// Both runs are held to one expected text worked out in the test, not to each other, so a mistake
// common to both still fails.
TEST_P(Fold, Folded_and_plain_runs_write_the_expected_bytes) { Expect_case(GetParam(), {"", "GLORP_NO_FOLD=1"}); }

// To work out a case, count 2^pairs passes and apply the net change of one pass. In
// sums_by_constants, 12 pairs make 4096 passes; x gains 2 - 1 = 1 each time and ends at 5 + 4096 =
// 4101, and y ends at 4096 * -3 = -12288. Where statements stand between the markers, each level
// counts for itself: in statements_between_the_markers one outer pass adds 1 and then 10 twice, so
// two of them give 42. Operands that are text count by their length in characters, as abc adds 3
// and 日本 takes 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fold,
    testing::Values(
        // Kinds that fold.
        Script_case{.name = "sums_by_constants",
                    .script = "_yan_ x = 5 _yan_ y = 0 " + Nest("x + 2 x - 1 y - 3", 12) + " owo x owo y",
                    .output = Nest_output("", 12) + "4101\n-12288\n"},
        Script_case{.name = "sum_by_a_variable_and_a_text_length",
                    .script = "_yan_ k = -7 _yan_ x = 0 " + Nest("x + k x + abc x - 日本", 10) + " owo x owo k",
                    .output = Nest_output("", 10) + "-6144\n-7\n"},
        Script_case{.name = "product_past_64_bits",
                    .script = "_yan_ x = 3 " + Nest("x * 3", 7) + " owo x",
                    .output = Nest_output("", 7) + "35370553733215749514562618584237555997034634776827523327290883\n"},
        Script_case{.name = "product_by_a_negative_variable",
                    .script = "_yan_ k = -2 _yan_ x = 1 " + Nest("x * k", 6) + " owo x",
                    .output = Nest_output("", 6) + "18446744073709551616\n"},
        Script_case{.name = "prints_of_values_left_alone",
                    .script = "_yan_ k = 007 _shyan_ s = 日本 _yan_ x = 0 " + Nest("owo k owo (hi) x + 1 owo s owo ()", 5) +
                              " owo x",
                    .output = Nest_output("007\nhi\n日本\n\n", 5) + "32\n"},
        Script_case{.name = "prints_of_a_big_integer_and_a_fraction",
                    .script = "_yan_ x = 99999999999999999999 x + 1 owo x _yan_ f = 1 f / 3 " + Nest("owo x owo f", 5),
                    .output = "100000000000000000000\n" + Nest_output("100000000000000000000\n0.3333333333333333\n", 5)},
        Script_case{.name = "number_word_becomes_its_number",
                    .script = "_yan_ x = 007 _yan_ y = 1_0 " + Nest("x * 1 y + 0", 3) + " owo x owo y",
                    .output = Nest_output("", 3) + "7\n10\n"},
        Script_case{.name = "statements_between_the_markers",
                    .script = "_yan_ x = 0 _Glorp_ x + 1 _Glorp_ owo (a) _Glorp_ x * 1 _Qo_ x + 10 _Qo_ owo (b) _Qo_ owo x",
                    .output = Nest_output("a\n" + marker + marker + "a\n" + marker + "b\n", 1) + "42\n"},
        Script_case{.name = "text_padded_appended_and_cut_back",
                    .script = "_shyan_ s = 日本 _yan_ x = 0 " + Nest("s + 2 x + 1 s + é日 s - 3 s - 1", 10) + " owo s owo x",
                    .output = Nest_output("", 10) + "日本\n1024\n"},
        // Deeper than a fold takes: the "_Glorp_"s that no "_Qo_" closes are
        // passed by, the nest inside them folds.
        Script_case{.name = "nest_inside_seventy_unclosed_starts",
                    .script = "_yan_ x = 0 " + Repeat("_Glorp_ ", 70) + Nest("x + 1", 3) + " owo x",
                    .output = Nest_output("", 3) + "8\n"},
        Script_case{.name = "seventy_unclosed_starts_with_a_read_inside",
                    .script = "_yan_ x = 0 " + Repeat("_Glorp_ ", 30) + "uwu (no) " + Repeat("_Glorp_ ", 40) +
                              Nest("x + 1", 2) + " owo x",
                    .input = "\n",
                    .output = ">>>" + Nest_output("", 2) + "4\n"},
        Script_case{.name = "empty_stretches",
                    .script = Nest("", 9) + " owo (done)",
                    .output = Nest_output("", 9) + "done\n"},
        // Prints of int variables that the stretch moves by sums.
        Script_case{.name = "counter_in_one_pair",
                    .script = "_yan_ n = 0 " + Nest("n + 1 owo n", 1) + " owo n",
                    .output = "1\n" + marker + "2\n2\n"},
        Script_case{.name = "counters_printed_before_between_and_after_their_updates",
                    .script = "_yan_ n = 5 _yan_ m = -2 _yan_ k = 4 " +
                              Nest("owo n n + 3 owo m m - k owo n n - 1 owo k owo (.) m + 1", 6) + " owo n owo m",
                    .output = [] {
                      int64_t n = 5, m = -2;
                      // Six pairs make 64 passes. The lambda follows the script statement by
                      // statement, because n is printed both before and after its first update.
                      // The first pass writes 5, -2, 8, 4 and a dot, the second 7, -5, 10, 4 and a
                      // dot.
                      std::string out = Passes(64, [&] {
                        std::string pass = Line(n);
                        n += 3;
                        pass += Line(m);
                        // k holds 4 and is never changed by the script, so the subtraction is a
                        // constant step here.
                        m -= 4;
                        pass += Line(n);
                        n -= 1;
                        // Comes after the last print of m, so it shows only in the next pass,
                        // which starts at -2 - 4 + 1 = -5.
                        m += 1;
                        return pass + "4\n.\n";
                      });
                      // Has to be a statement of its own after the passes: inside one expression
                      // the operands of + could be evaluated in another order, and n and m might
                      // be read before they had moved. They end at 5 + 64 * 2 = 133 and -2 - 64 *
                      // 3 = -194.
                      return out + Line(n) + Line(m);
                    }()},
        Script_case{.name = "counter_printed_inside_an_inner_pair_only",
                    .script = "_yan_ n = 0 " + Nest("n + 5 " + Nest("owo n n - 1", 2) + " n + 2", 4) + " owo n",
                    .output = [] {
                      int64_t n = 0;
                      // The 4 outer pairs make 16 passes and the 2 inner ones 4 passes in each.
                      // One outer pass moves n by 5 - 4 + 2 = 3, so the first writes 5, 4, 3, 2
                      // and the second 8, 7, 6, 5; n ends at 48.
                      std::string out = Passes(16, [&] {
                        n += 5;
                        // The old value is written and then lowered, as the script prints before
                        // it subtracts. Both lambdas share n by reference, so the inner passes
                        // carry on from the outer additions.
                        std::string pass = Passes(4, [&] { return Line(n--); });
                        n += 2;
                        return pass;
                      });
                      return out + Line(n);
                    }()},
        Script_case{.name = "counter_moved_by_a_stretch_inside_that_prints_none",
                    .script = "_yan_ n = 0 " + Nest("owo n " + Nest("n + 3", 2) + " owo (x)", 3) + " owo n",
                    .output = Passes(8, [n = int64_t{0}]() mutable {
                      // The inner nest makes 4 passes that print nothing, which leaves just its
                      // three markers between the number and the x. Its sums move n by 4 * 3 = 12,
                      // so the passes start at 0, 12 and so on up to 84, and the final 96 is given
                      // as text because this n lives inside the lambda.
                      const std::string pass = Line(n) + marker + marker + marker + "x\n";
                      n += 12;
                      return pass;
                    }) + "96\n"},
        Script_case{.name = "counter_beside_an_empty_text",
                    .script = "_shyan_ s = \u00e9 _yan_ x = 6 s * 0 " + Nest("x + 5 owo x owo s", 1),
                    .output = "11\n\n" + marker + "16\n\n"},
        Script_case{.name = "negative_step_crossing_zero",
                    .script = "_yan_ n = 3 " + Nest("n - 1 owo n", 4) + " owo n",
                    .output = Counter_lines(3, -1, 16) + "-13\n"},
        Script_case{.name = "counter_up_to_the_greatest_small_integer",
                    .script = "_yan_ n = " + std::to_string(most - 32) + " " + Nest("n + 1 owo n n + 1", 4) + " owo n",
                    .output = [] {
                      int64_t n = most - 32;
                      // Each pass adds 1 on both sides of the print, so 16 passes move n by 32 and
                      // the last addition lands exactly on most. The last line inside the nest is
                      // most - 1, and no step overflows.
                      return Passes(16, [&] {
                        const std::string line = Line(++n);
                        ++n;
                        return line;
                      });
                    }() + Line(most)},
        Script_case{.name = "counter_down_to_the_least_small_integer",
                    .script = "_yan_ n = " + std::to_string(least + 16) + " " + Nest("n - 1 owo n", 4),
                    .output = Counter_lines(least + 16, -1, 16)},
        Script_case{.name = "counter_in_a_nest_of_four",
                    .script = "_yan_ n = 0 " + Nest("n + 1 owo n", 4) + " owo n",
                    .output = Counted_lines(1, 16) + "16\n"},
        // Stretches that must run as usual; the output is the plain run's.
        Script_case{.name = "sum_past_64_bits_mid_stretch",
                    .script = "_yan_ x = 9223372036854775800 " + Nest("x + 1", 4) + " owo x",
                    .output = Nest_output("", 4) + "9223372036854775816\n"},
        Script_case{.name = "printed_value_changes",
                    .script = "_yan_ n = 0 " + Nest("n + 1 owo n", 2) + " owo n",
                    .output = "1\n" + marker + "2\n" + marker + "3\n" + marker + "4\n4\n"},
        Script_case{.name = "printed_counter_passes_64_bits_at_the_last_pass",
                    .script = "_yan_ n = " + std::to_string(most - 15) + " " + Nest("n + 1 owo n", 4) + " owo n",
                    .output = Counter_lines(most - 15, 1, 15) + marker + "9223372036854775808\n9223372036854775808\n"},
        Script_case{.name = "printed_counter_passes_64_bits_below_zero",
                    .script = "_yan_ n = " + std::to_string(least + 6) + " " + Nest("n - 2 owo n", 2),
                    .output = Counter_lines(least + 6, -2, 3) + marker + "-9223372036854775810\n"},
        Script_case{.name = "printed_variable_changed_by_a_product",
                    .script = "_yan_ n = 1 " + Nest("n * -2 owo n", 3),
                    .output = [] {
                      int64_t n = 1;
                      // The product comes before the print, so the lines are -2, 4, -8 and on to
                      // 256.
                      return Passes(8, [&] { return Line(n *= -2); });
                    }()},
        Script_case{.name = "printed_counter_is_a_right_operand",
                    .script = "_yan_ n = 1 _yan_ m = 0 " + Nest("n + 1 m + n owo m", 3) + " owo n",
                    .output = [] {
                      int64_t n = 1, m = 0;
                      // n goes up first and its new value is then added to m. With n running from
                      // 2 to 9, the lines are 2, 5, 9, 14, 20, 27, 35 and 44, and n is left at 9.
                      return Passes(8, [&] { return Line(m += ++n); }) + "9\n";
                    }()},
        Script_case{.name = "printed_counter_declared_as_a_word_of_another_form",
                    .script = "_yan_ n = 007 " + Nest("owo n n + 1", 2),
                    .output = "007\n" + marker + "8\n" + marker + "9\n" + marker + "10\n"},
        Script_case{.name = "counter_inside_a_nest_of_thirty_ending_in_an_error",
                    .script = "_yan_ c = 3 _yan_ w = 1 _yan_ n = 0 " + Nest(Nest("n + 1 owo n", 3) + " c - 1 w / c", 27),
                    .output = [] {
                      int64_t n = 0;
                      // The 27 outer pairs would repeat the inner 8 passes 2^27 times, but c falls
                      // from 3 to 2, 1 and 0, and the division fails at the end of the third
                      // repeat. So 24 lines are written, with n counting on from 1 to 24, and no
                      // marker comes between the last one and the error.
                      return Passes(3, [&] { return Passes(8, [&] { return Line(++n); }); });
                    }() + "Error in /: division by zero\n",
                    .status = 1},
        Script_case{.name = "right_operand_changes",
                    .script = "_yan_ x = 1 " + Nest("x + x", 5) + " owo x",
                    .output = Nest_output("", 5) + "4294967296\n"},
        Script_case{.name = "read_in_the_body",
                    .script = "_yan_ x = 0 " + Nest("uwu x (n:) owo x", 1),
                    .input = "4\n5\n",
                    .output = "n:4\n" + marker + "n:5\n"},
        Script_case{.name = "declaration_in_the_body_makes_a_literal_a_name",
                    .script = "_yan_ x = 0 " + Nest("x + 3 _yan_ 3 = 10", 2) + " owo x",
                    .output = Nest_output("", 2) + "33\n"},
        Script_case{.name = "error_on_a_late_pass",
                    .script = "_yan_ c = 3 _yan_ w = 1 _yan_ x = 0 " + Nest(Nest("x + 1", 3) + " c - 1 w / c", 20),
                    .output = Nest_output("", 3) + marker + Nest_output("", 3) + marker + Nest_output("", 3) +
                              "Error in /: division by zero\n",
                    .status = 1},
        Script_case{.name = "print_of_a_word_that_names_nothing",
                    .script = "_yan_ x = 0 " + Nest("x + 1", 3) + " " + Nest("x + 1 owo nothing", 30),
                    .output = Nest_output("", 3) + "Error in owo\n",
                    .status = 1},
        Script_case{.name = "marker_taken_as_an_operand",
                    .script = "_yan_ x = 0 _Glorp_ _Glorp_ x + _Qo_ _Qo_ owo x",
                    .output = marker + "8\n"},
        Script_case{.name = "text_changed_in_the_body",
                    .script = "_shyan_ s = ab " + Nest("s + 1 owo s", 2),
                    .output = "ab \n" + marker + "ab  \n" + marker + "ab   \n" + marker + "ab    \n"},
        Script_case{.name = "text_cut_to_nothing",
                    .script = "_shyan_ s = ab " + Nest("s - 2 s + 2", 2) + " owo s",
                    .output = Nest_output("", 2) + "  \n"},
        Script_case{.name = "text_grows_on_every_pass",
                    .script = "_shyan_ s = a " + Nest("s + b", 3) + " owo s",
                    .output = Nest_output("", 3) + "abbbbbbbb\n"},
        Script_case{.name = "product_by_zero",
                    .script = "_yan_ x = 5 " + Nest("x * 0 x + 1", 3) + " owo x",
                    .output = Nest_output("", 3) + "1\n"},
        // Refused for good on every "_Glorp_" of the nest: the later passes
        // send back past the "_Glorp_"s, which no longer try.
        Script_case{.name = "refused_for_good_in_a_deep_nest",
                    .script = "_yan_ n = 1 " + Nest("n * -1 owo n", 4) + " owo n",
                    .output = Passes(16, [n = int64_t{1}]() mutable { return Line(n = -n); }) + "1\n"},
        // The stretch inside folds on each pass of the one that reads.
        Script_case{.name = "refused_for_good_inside_a_stretch_that_reads",
                    .script = "_shyan_ s = a _yan_ n = 0 _Glorp_ uwu s " + Nest("n + 1 owo n", 2) + " owo s _Qo_",
                    .input = "p\nq\n",
                    .output = ">>>" + Counted_lines(1, 4) + "p\n" + marker + ">>>" + Counted_lines(5, 8) + "q\n"},
        Script_case{.name = "quotient_in_the_body",
                    .script = "_yan_ x = 64 " + Nest("x / 2", 3) + " owo x",
                    .output = Nest_output("", 3) + "0.0\n"}),
    Name_of());

// A reader that stops early: the folded run ends as the plain one does,
// with the bytes it wrote before, status 1 and the same line on standard
// error.
void Expect_the_run_cut(const std::string& script, const std::string& output) {
  const Temp_dir dir;
  const std::string path = Write_script(dir, script);
  // Standard output starts with the prompt for the path, so those bytes count towards the 100000
  // that the reader takes.
  const std::string expected = ("File directory: " + output).substr(0, 100000);
  // Guards the caller's output: if it were shorter than the cut, the script could finish before
  // the reader stops, and nothing would be tested.
  ASSERT_EQ(expected.size(), 100000u);
  const std::string input = path + "\n";
  for (const bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "plain" : "folded");
    Spawn_options options{.input = input, .close_output_after = 100000};
    if (plain) options.environment = {"GLORP_NO_FOLD=1"};
    const Glorp_run run = Spawn_glorp(options);
    // The reader may hold more than it was asked to take, so only the start is compared. A failed
    // ASSERT returns from this function, so the plain run is then skipped.
    ASSERT_GE(run.output.size(), expected.size());
    EXPECT_EQ(run.output.substr(0, expected.size()), expected);
    EXPECT_EQ(run.status, 1);
    // Together with status 1 this shows that the failed write came back to glorp as an error. A
    // process killed by SIGPIPE would end by the signal and print no such line.
    EXPECT_EQ(run.errors, "glorp: cannot write standard output\n");
  }
}

TEST(Fold_output, Closed_pipe_ends_the_run_as_the_plain_one_does) {
  // 18 pairs make 262144 passes, whose abc lines alone come to over a million bytes, so the output
  // is far from done when the pipe closes.
  Expect_the_run_cut("_yan_ x = 0 " + Nest("x + 1 owo (abc)", 18) + " owo x", Nest_output("abc\n", 18));
}

// The same where the stretch prints a counter, 30 pairs deep: far more
// passes than the reader takes.
TEST(Fold_output, Closed_pipe_ends_a_counted_stretch_as_the_plain_run_does) {
  int64_t n = -5;
  // The whole output would be 2^30 passes, too much to build here. 20000 are enough, since a
  // marker line alone is longer than five bytes and the expected text is cut at 100000.
  Expect_the_run_cut("_yan_ n = -5 " + Nest("n + 1 owo n n + 2", 30) + " owo n",
                     Passes(20000, [&] {
                       // The print stands between the two additions, so it shows n + 1 while the
                       // pass moves n by 3: the lines start -4, -1, 2.
                       const std::string line = Line(n + 1);
                       n += 3;
                       return line;
                     }));
}

}  // namespace
