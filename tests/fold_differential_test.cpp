// Random scripts with nests of repeat pairs, each run with folding and
// paired markers, and with neither (GLORP_NO_FOLD, GLORP_NO_PAIR: every
// marker on the stacks): the two runs must write the same bytes and end
// with the same status. The nests go up to 30 pairs deep; bodies mix what
// folds (updates by constants, prints of values the stretch leaves alone
// and prints of counters moved by sums) with what cannot (reads,
// declarations, quotients, texts, prints of values changed by products,
// markers consumed as operands), and stretches too
// long to run end in an error on a late pass or reach the integers' 64
// bits mid-stretch.
//
// GLORP_FOLD_SCRIPTS sets how many scripts a shard runs (default 250, in 8
// shards), GLORP_FOLD_SEED the first seed (default 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "run_glorp.h"

namespace {

uint64_t From_environment(const char* name, uint64_t otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtoull(value, nullptr, 10) : otherwise;
}

// Writes one random script and the lines it may read.
struct Script_maker {
  std::mt19937_64 rng;
  std::vector<std::string> words;
  std::string input;
  int counters = 0;  // the late errors' variables made so far

  explicit Script_maker(uint64_t seed) : rng(seed) {}

  int Below(int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); }
  bool One_in(int n) { return Below(n) == 0; }
  template <typename T>
  const T& Pick(const std::vector<T>& from) { return from[static_cast<size_t>(Below(static_cast<int>(from.size())))]; }

  void Say(std::initializer_list<std::string> ws) { words.insert(words.end(), ws); }

  std::string Int() { return Pick<std::string>({"a", "b", "c", "d", "e"}); }
  std::string Small_count() { return Pick<std::string>({"0", "1", "2", "3", "7", "-1", "-4", "1000", "007", "1_0"}); }

  // A statement that a fold takes.
  void Foldable() {
    switch (Below(11)) {
      case 0:
      case 1: Say({Int(), "+", Small_count()}); break;
      case 2: Say({Int(), "-", Small_count()}); break;
      case 3: Say({Int(), "*", Pick<std::string>({"1", "2", "3", "-1", "-2"})}); break;
      case 4: Say({Int(), Pick<std::string>({"+", "-"}), Int()}); break;  // folds when the right one is left alone
      case 5: Say({"owo", Int()}); break;
      case 6: Say({"owo", Pick<std::string>({"(x)", "()", "(a_b)", "(日本)"})}); break;
      case 7: Say({Int(), "+", Pick<std::string>({"abc", "日本", "k"})}); break;  // a text's length
      case 8: Say({Pick<std::string>({"foo", "12", "=", "(p)"})}); break;      // passed over
      case 9:  // a text that comes back as it was, or that does not
        Say({"s", "+", Pick<std::string>({"2", "ab", "é日", "0"}), "s", "-", Pick<std::string>({"2", "1", "3"})});
        break;
      case 10: {  // a counter printed, which may pass 64 bits near c's start
        const std::string v = Int();
        Say({v, Pick<std::string>({"+", "-"}), Pick<std::string>({"1", "3", "-2", "400", "k"}), "owo", v});
        break;
      }
    }
  }

  // A statement that stops a fold, or changes what the run does.
  void Unfoldable() {
    switch (Below(14)) {
      case 0: Say({"uwu", Int(), "(n:)"}); break;
      case 1: Say({"uwu", Int()}); break;
      case 2: Say({"_yan_", Int(), "=", Small_count()}); break;
      case 3: Say({"_yan_", Pick<std::string>({"3", "abc", "k"}), "=", "5"}); break;  // a literal becomes a name
      case 4: Say({Int(), "/", Pick<std::string>({"2", "3", "-1"})}); break;
      case 5: Say({"s", Pick<std::string>({"+", "-", "*", "/"}), Pick<std::string>({"1", "2", "0", "ab"})}); break;
      case 6: Say({Int(), "+", "s"}); break;
      case 7: Say({"owo", "s"}); break;
      case 8: Say({"a", "+", "a"}); break;
      case 9: Say({Int(), "+", Pick<std::string>({"_Qo_", "_Glorp_"})}); break;  // a marker consumed
      case 10: Say({"owo", Pick<std::string>({"_Qo_", "nothing", "q"})}); break;
      case 11: Say({Pick<std::string>({"_Qo_", "_Glorp_"})}); break;            // a marker alone
      case 12: Say({"_shyan_", "s", "=", Pick<std::string>({"xy", "1"})}); break;
      case 13: Say({"q", "+", "1"}); break;  // q names nothing, then maybe something
    }
  }

  // A body of a few items, run `passes` times in all; nests only while
  // the work stays small.
  void Body(int depth_left, uint64_t passes) {
    const int items = 1 + Below(5);
    for (int i = 0; i < items; ++i) {
      const int roll = Below(10);
      if (roll < 3 && depth_left > 0) {
        const int pairs = 1 + Below(std::min(depth_left, 5));
        if (passes << pairs > (uint64_t{1} << 13)) {
          if (passes << pairs > (uint64_t{1} << 13) && One_in(2)) Late_error(depth_left, passes);
          else Foldable();
          continue;
        }
        Nest(pairs, depth_left - pairs, passes << pairs);
      } else if (roll < 8) {
        Foldable();
      } else if (One_in(2)) {
        Unfoldable();
      } else {
        Foldable();
      }
    }
  }

  // pairs nested pairs, with statements now and then between the markers.
  void Nest(int pairs, int depth_left, uint64_t passes) {
    for (int i = 0; i < pairs; ++i) {
      Say({"_Glorp_"});
      if (One_in(4)) Foldable();
    }
    Body(depth_left, passes);
    for (int i = 0; i < pairs; ++i) {
      if (One_in(4)) Foldable();
      Say({"_Qo_"});
    }
  }

  // A nest too long to run that ends in a division by zero on a late pass
  // (the counter reaches 0), or that carries an int past 64 bits in the
  // middle, or both. Up to 30 pairs deep.
  void Late_error(int depth_left, uint64_t passes) {
    std::string counter = "z", quotient = "w";
    counter += std::to_string(counters);
    quotient += std::to_string(counters);
    ++counters;
    Say({"_yan_", counter, "=", std::to_string(1 + Below(40)), "_yan_", quotient, "=", "5"});
    const int outer = std::max(1, std::min(30, depth_left + 20) - 8);
    for (int i = 0; i < outer; ++i) Say({"_Glorp_"});
    const int inner = 1 + Below(8);
    for (int i = 0; i < inner; ++i) Say({"_Glorp_"});
    switch (Below(3)) {
      case 0: Say({Int(), "+", "1000000000000000000"}); break;  // past 64 bits after a few passes
      case 1: Say({Int(), "*", "3"}); break;
      case 2: Foldable(); break;
    }
    Foldable();
    for (int i = 0; i < inner; ++i) Say({"_Qo_"});
    Say({counter, "-", "1", quotient, "/", counter});
    if (One_in(3)) Body(0, passes);
    for (int i = 0; i < outer; ++i) Say({"_Qo_"});
  }

  std::string Script() {
    Say({"_yan_", "a", "=", Pick<std::string>({"0", "007", "5", "-3"}), "_yan_", "b", "=", "1", "_yan_", "c", "=",
         Pick<std::string>({"9223372036854775000", "-9223372036854775000", "2"}), "_yan_", "d", "=",
         Pick<std::string>({"3", "x"}), "_yan_", "e", "=", "1", "_shyan_", "s", "=", "abc"});
    const int parts = 1 + Below(4);
    for (int i = 0; i < parts; ++i) {
      if (One_in(6)) Late_error(10, 1);
      else Body(30, 1);
    }
    Say({"owo", "a", "owo", "b", "owo", "c", "owo", "d", "owo", "e"});
    std::string text;
    for (const std::string& w : words) text += w + (One_in(8) ? "\n" : " ");
    for (int i = 0; i < 40; ++i) input += Pick<std::string>({"12", "-3", "x", "99999999999", " 4 "}) + "\n";
    return text;
  }
};

class Fold_differential : public testing::TestWithParam<int> {};

TEST_P(Fold_differential, Folded_and_plain_runs_write_the_same) {
  const uint64_t scripts = From_environment("GLORP_FOLD_SCRIPTS", 250);
  const uint64_t first = From_environment("GLORP_FOLD_SEED", 1) + static_cast<uint64_t>(GetParam()) * scripts;
  const Temp_dir dir;
  uint64_t differ = 0;
  for (uint64_t seed = first; seed < first + scripts; ++seed) {
    Script_maker maker(seed);
    const std::string path = Write_script(dir, maker.Script());
    // From a file, so that a read past its lines meets the end at once.
    const std::string input = dir.path + "/input";
    Write_file(input, path + "\n" + maker.input);
    // A run that writes more than a cut-off is cut there (its output pipe
    // closed), the two runs alike; what standard error then says names the
    // statement under way, which a fold does not step through.
    constexpr size_t cut_off = size_t{16} << 20;
    Glorp_run folded = Spawn_glorp({.input_file = input, .close_output_after = cut_off, .time_limit = std::chrono::seconds(60)});
    Glorp_run plain =
        Spawn_glorp({.input_file = input,
                     .close_output_after = cut_off,
                     .time_limit = std::chrono::seconds(60),
                     .environment = {"GLORP_NO_FOLD=1", "GLORP_NO_PAIR=1"}});
    ASSERT_TRUE(folded.ended && plain.ended) << "seed " << seed;
    // What was read past the cut-off depends on the sizes of the writes.
    const bool cut = plain.output.size() >= cut_off;
    if (cut) {
      plain.output.resize(cut_off);
      folded.output.resize(std::min(folded.output.size(), cut_off));
    }
    if (folded.output != plain.output || folded.status != plain.status || (!cut && folded.errors != plain.errors)) {
      ADD_FAILURE() << "seed " << seed << ": the folded run differs\n" << Read_file(path);
      if (++differ == 3) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, Fold_differential, testing::Range(0, 8));

}  // namespace
