// The memory budget, end to end: glorp runs under an address-space limit
// (as `ulimit -v` sets it) and whatever would pass its budget ends the
// run with one error line, after every line written before it.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gmp.h>
#include <gtest/gtest.h>

#include "arith/text.h"
#include "base/budget.h"
#include "interp/run_state.h"
#include "run_glorp.h"

namespace {

// A run limited to this many KiB of address space: 16 MiB of it are the
// room the process keeps for itself, the rest its budget.
constexpr uint64_t MiB_of_budget(uint64_t mib) { return (mib + 16) * 1024; }

// The script is made only when its case runs: some are megabytes long,
// and every test process registers every case.
struct Limited_case {
  const char* name;
  std::string (*script)();
  uint64_t address_space_kib;
  std::string output;  // after the path prompt
  int status;
  off_t input_line = 0;  // when set: a last input line of this many NUL bytes
};
void PrintTo(const Limited_case& c, std::ostream* os) { *os << c.name; }

class Memory_limit : public testing::TestWithParam<Limited_case> {};

TEST_P(Memory_limit, Gives_its_line_after_the_lines_before) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than any limit here";
#endif
  const Limited_case& c = GetParam();
  Temp_dir dir;
  const std::string path = dir.path + "/script.glorp";
  Write_file(path, c.script());
  // Standard input as a file: the path line, then a sparse line of NULs.
  const std::string input = dir.path + "/input";
  Write_file(input, path + "\n");
  if (c.input_line > 0) {
    ASSERT_EQ(truncate(input.c_str(), static_cast<off_t>(path.size() + 1) + c.input_line), 0);
  }
  const Glorp_run run = Spawn_glorp(
      {.input_file = input, .time_limit = std::chrono::seconds{30}, .address_space_kib = c.address_space_kib});
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.output, "File directory: " + c.output);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.errors, "");
}

// ---- The count itself, in this process ----

int64_t Used() { return memory_budget.used.load(); }

TEST(Memory_budget, Counts_each_block_until_it_is_freed) {
  const int64_t before = Used();
  {
    std::vector<char> block(1 << 20);
    EXPECT_GE(Used() - before, 1 << 20);
    EXPECT_LT(Used() - before, (1 << 20) + 4096);
  }
  EXPECT_EQ(Used(), before);
  mpz_t z;
  mpz_init(z);
  mpz_setbit(z, 1 << 23);  // a megabyte of limbs
  EXPECT_GE(Used() - before, 1 << 20);
  mpz_clear(z);
  EXPECT_EQ(Used(), before);
}

TEST(Memory_budget, Is_below_the_physical_memory) {
  const uint64_t physical =
      static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  EXPECT_EQ(memory_budget.limit, System_memory_limit());
  EXPECT_LE(memory_budget.limit, physical - process_room);
  EXPECT_GT(memory_budget.limit, uint64_t{0});
}

// A budget with this many bytes left, for the scope of the object.
struct Budget_left_for_test {
  uint64_t saved = memory_budget.limit;
  explicit Budget_left_for_test(uint64_t left) { memory_budget.limit = static_cast<uint64_t>(Used()) + left; }
  ~Budget_left_for_test() { memory_budget.limit = saved; }
};

// A text that grows in place doubles its buffer while the budget has room
// for that, and otherwise takes just the bytes it needs; past the budget,
// it is refused before anything is allocated.
TEST(Memory_budget, Texts_grow_by_doubling_while_there_is_room) {
  const std::string bytes(100'000, 'a');
  {
    const Text padded = Text_pad(Text_from_string(bytes), 1);
    EXPECT_GE(padded.buffer->bytes.capacity(), 200'000u);
  }
  {
    const Text text = Text_from_string(bytes);
    const Budget_left_for_test left(150'000);
    const Text padded = Text_pad(text, 1);
    EXPECT_EQ(padded.buffer->bytes.capacity(), 100'001u);
  }
  const Text text = Text_from_string(bytes);
  const int64_t before = Used();
  const Budget_left_for_test left(50'000);
  EXPECT_THROW(Text_repeat(text, 2), std::bad_alloc);
  EXPECT_EQ(Used(), before);
}

// ---- Runs under a limit ----

std::string Four_million_digits() { return Repeat("1234567890", 400'000); }

// Four million distinct five-letter words, 24 MB: about 150 MB with their
// dictionary, split on every processor.
std::string Distinct_words() {
  std::string text;
  for (size_t i = 0; i < 4'000'000; ++i) {
    for (size_t n = i, k = 0; k < 5; ++k, n /= 26) text.push_back(static_cast<char>('a' + n % 26));
    text.push_back(' ');
  }
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Memory_limit,
    testing::Values(
        // The text doubles to 512 MiB, and twice that is refused, while
        // the text limit alone would allow 1 GiB.
        Limited_case{"text_doubled", [] { return "owo (start) _shyan_ s = ab " + Repeat("s * 2 ", 30) + "owo (no)"; }, 1'000'000,
                     "start\nError in *: not enough memory\n", 1},
        Limited_case{"integer_squared", [] { return "owo (start) _yan_ x = 3 " + Repeat("x * x ", 32) + "owo (no)"; }, 100'000,
                     "start\nError in *: not enough memory\n", 1},
        // 3^(2^22) takes 830 kB: squared within 7 MiB, but neither printed
        // nor divided.
        Limited_case{"integer_printed", [] { return "_yan_ x = 3 " + Repeat("x * x ", 22) + "owo (start) owo x"; }, MiB_of_budget(7),
                     "start\nError in owo: not enough memory\n", 1},
        Limited_case{"integer_divided", [] { return "_yan_ x = 3 " + Repeat("x * x ", 22) + "owo (start) x / 7 owo (no)"; },
                     MiB_of_budget(7), "start\nError in /: not enough memory\n", 1},
        // Four million digits are four megabytes until they are read.
        Limited_case{"long_number_read", [] { return "owo (start) _yan_ x = " + Four_million_digits() + " owo (kept) x + 1 owo (no)"; },
                     MiB_of_budget(10), "start\nkept\nError in +: not enough memory\n", 1},
        // A line of 60 MiB: its buffer cannot grow within 40 MiB; within
        // 110 MiB it can, but not be copied into a value as well.
        Limited_case{"line_read", [] { return std::string("owo (start) _shyan_ s = x uwu s (p:) owo (no)"); }, MiB_of_budget(40),
                     "start\np:Error in uwu: not enough memory\n", 1, off_t{60} << 20},
        Limited_case{"line_read_and_copied", [] { return std::string("owo (start) _shyan_ s = x uwu s (p:) owo (no)"); }, MiB_of_budget(110),
                     "start\np:Error in uwu: not enough memory\n", 1, off_t{60} << 20},
        Limited_case{"line_read_without_prompt", [] { return std::string("owo (start) _yan_ n = 0 uwu n owo (no)"); }, MiB_of_budget(110),
                     "start\n>>>Error in uwu: not enough memory\n", 1, off_t{60} << 20},
        // Within the budget, whatever the number of splitting threads: they
        // take no address space that the budget does not see.
        Limited_case{"many_distinct_words", [] { return Distinct_words() + "owo (done)"; }, MiB_of_budget(180), "done\n", 0},
        // Eight million words in 16 MB: the script fits, its words do not.
        Limited_case{"words_of_the_script", [] { return "owo (no) " + Repeat("a ", 8'000'000); }, MiB_of_budget(40),
                     "Error in file: not enough memory\n", 1}),
    Name_of());

// --check loads a script as a run does: the same line under the same
// limit, on standard error, with status 2; a long number is no cause for
// a line at all, as the walk never reads its value.
TEST(Memory_limit_check, Gives_the_runs_line_when_the_script_does_not_fit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than any limit here";
#endif
  const Temp_dir dir;
  const std::string words = dir.path + "/words.glorp", digits = dir.path + "/digits.glorp";
  Write_file(words, "owo (no) " + Repeat("a ", 8'000'000));
  Write_file(digits, "owo (start) " + std::string(60'000'000, '7') + " owo (end)");
  const Glorp_run run = Spawn_glorp(
      {.time_limit = std::chrono::seconds{30}, .arguments = {"--check", words}, .address_space_kib = MiB_of_budget(40)});
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "Error in file: not enough memory\n");
  EXPECT_EQ(run.status, 2);
  const Glorp_run number = Spawn_glorp(
      {.time_limit = std::chrono::seconds{30}, .arguments = {"--check", digits}, .address_space_kib = MiB_of_budget(200)});
  EXPECT_TRUE(number.ended);
  EXPECT_EQ(number.output, "");
  EXPECT_EQ(number.errors, "");
  EXPECT_EQ(number.status, 0);
}

// A script larger than the budget is refused before it is read: here a
// sparse file of 1.5 GB under a limit of 1 GB.
TEST(Memory_limit_script, Is_refused_before_it_is_read) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than any limit here";
#endif
  Temp_dir dir;
  const std::string path = dir.path + "/big.glorp";
  Write_file(path, "owo (no) ");
  ASSERT_EQ(truncate(path.c_str(), off_t{1500} << 20), 0);
  const Glorp_run run =
      Spawn_glorp({.input = path + "\n", .time_limit = std::chrono::seconds{30}, .address_space_kib = 1'000'000});
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.output, "File directory: Error in file: not enough memory\n");
  EXPECT_EQ(run.status, 1);
}

// GMP cannot be told that memory ran out: a request that the checks before
// it did not foresee ends the process with status 1, not with an abort.
void Square_past_the_budget() {
  console.output_fd = 2;  // where the death test can read the line
  mpz_t a;
  mpz_init(a);
  mpz_setbit(a, 1 << 24);
  memory_budget.limit = static_cast<uint64_t>(Used()) + (1 << 20);
  mpz_mul(a, a, a);
}

TEST(Memory_budget_gmp, A_request_past_the_budget_ends_the_process) {
  // Outside a run, what runs out is the script's.
  EXPECT_EXIT(Square_past_the_budget(), testing::ExitedWithCode(1), "^Error in file: not enough memory\n$");
}

}  // namespace
