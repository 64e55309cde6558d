// The memory budget, end to end: glorp runs under an address-space limit
// (as `ulimit -v` sets it) and whatever would pass its budget ends the
// run with one error line, after every line written before it.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gmp.h>
#include <gtest/gtest.h>

#include "arith/integer.h"
#include "arith/text.h"
#include "base/budget.h"
#include "interp/run_state.h"
#include "run_glorp.h"

namespace {

// A run limited to this many KiB of address space: about 4 MiB of it are
// the room the process keeps for itself (what it holds at start-up, room
// for its stack and for what is allocated uncounted), the rest its budget.
constexpr uint64_t MiB_of_budget(uint64_t mib) { return (mib + 4) * 1024; }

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
  const std::string path = Write_script(dir, c.script());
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
  // Within the limits the process runs under, the room it keeps is what
  // it holds and a little more, not a fixed amount. (AddressSanitizer's
  // shadow memory is terabytes of data.)
#if !defined(__SANITIZE_ADDRESS__)
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_DATA, &saved), 0);
  if (saved.rlim_max == RLIM_INFINITY || saved.rlim_max >= (uint64_t{1} << 40)) {
    const rlimit lowered = {rlim_t{1} << 40, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_DATA, &lowered), 0);
    const uint64_t limit = System_memory_limit();
    ASSERT_EQ(setrlimit(RLIMIT_DATA, &saved), 0);
    if (limit < physical - process_room) {
      EXPECT_LT((uint64_t{1} << 40) - limit, uint64_t{1} << 30) << "the data limit's room holds what the process holds";
      EXPECT_GE((uint64_t{1} << 40) - limit, uncounted_room);
    }
  }
#endif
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
    const Text padded = Text_pad(Text_from_bytes(bytes), 1);
    EXPECT_GE(padded.buffer->bytes.block.size(), 200'000u);
  }
  {
    const Text text = Text_from_bytes(bytes);
    const Budget_left_for_test left(150'000);
    const Text padded = Text_pad(text, 1);
    EXPECT_EQ(padded.buffer->bytes.block.size(), 100'001u);
  }
  const Text text = Text_from_bytes(bytes);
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

// A GMP request that the checks before it did not foresee is served, and
// the operation is refused once GMP has returned, with std::bad_alloc
// like any block past the budget: the run gives its line, an in-process
// caller goes on with every number whole and the budget counting right.
TEST(Memory_budget_gmp, A_request_past_the_budget_refuses_the_operation) {
  const Integer a = Integer_from_digits(Repeat("9", 2'000'000), false);
  const uint64_t bits = Integer_bits(a);
  const int64_t before = Used();
  {
    const Budget_left_for_test left(1 << 20);
    EXPECT_THROW(Integer_multiply(a, a), std::bad_alloc);
  }
  EXPECT_EQ(Used(), before);
  EXPECT_EQ(Integer_bits(a), bits);
  EXPECT_EQ(Integer_bits(Integer_multiply(a, a)), 2 * bits - 1);  // (10^n - 1)^2 < 2^(2 bits - 1)
  EXPECT_EQ(Used(), before);
}

// ---- Every limit, from the smallest ----

// Under any RLIMIT_AS or RLIMIT_DATA glorp either runs the script as it
// would without a limit, or gives the line of memory that ran out with
// status 1; it never aborts nor ends by a signal. (Below what the C
// library needs to start a static program, about the program file's size
// and 1 MiB for its first blocks under RLIMIT_AS, nothing of glorp runs:
// the system ends the process.) A case's output is its output under
// every limit swept where the script gets to run, the path given on the
// command line.

const std::string no_memory_line = "Error in file: not enough memory\n";

class Every_limit : public testing::TestWithParam<Script_case> {};

// The limits swept, in KiB: every 256 KiB up to 8 MiB, then every MiB up
// to 64 MiB.
std::vector<uint64_t> Swept_limits() {
  std::vector<uint64_t> limits;
  for (uint64_t kib = 1024; kib < 8192; kib += 256) limits.push_back(kib);
  for (uint64_t kib = 8192; kib <= 65536; kib += 1024) limits.push_back(kib);
  return limits;
}

TEST_P(Every_limit, Gives_the_line_or_runs) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than any limit here";
#endif
  const Script_case& c = GetParam();
  Temp_dir dir;
  const std::string path = dir.path + "/script.glorp";
  Write_file(path, c.script.value());
  struct stat program;
  ASSERT_EQ(stat(GLORP_BINARY, &program), 0);
  const uint64_t start_floor_kib = static_cast<uint64_t>(program.st_size) / 1024 + 1024;
  for (const bool address_space : {true, false}) {
#if !GLORP_STATIC_BINARY
    if (address_space) continue;  // a shared library's start needs more than the floor above
#endif
    uint64_t first_normal = 0;
    for (const uint64_t kib : Swept_limits()) {
      const Glorp_run run = Spawn_glorp({.time_limit = std::chrono::seconds{30},
                                         .arguments = {path},
                                         .address_space_kib = address_space ? kib : 0,
                                         .data_kib = address_space ? 0 : kib});
      const std::string limit = std::string(address_space ? "RLIMIT_AS" : "RLIMIT_DATA") + " of " +
                                std::to_string(kib) + " KiB";
      if (address_space && kib < start_floor_kib && run.output.empty() && (run.signalled || run.status == 127))
        continue;
      EXPECT_TRUE(run.ended) << limit;
      EXPECT_FALSE(run.signalled) << limit << ": ended by signal " << run.status - 128;
      EXPECT_EQ(run.errors, "") << limit;
      const bool normal = run.output == c.output && run.status == c.status;
      const bool short_of_memory = run.output == no_memory_line && run.status == 1;
      EXPECT_TRUE(normal || short_of_memory) << limit << ": status " << run.status << ", output " << run.output;
      if (normal && first_normal == 0) first_normal = kib;
      if (first_normal != 0) {
        EXPECT_TRUE(normal) << limit << ": runs under " << first_normal << " KiB but not here";
      }
    }
    // The room kept is what the process needs, not more.
    EXPECT_NE(first_normal, 0u);
    EXPECT_LE(first_normal, 8192u) << (address_space ? "RLIMIT_AS" : "RLIMIT_DATA");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Every_limit,
    testing::Values(Script_case{.name = "hello", .script = "owo (hello)", .output = "hello\n"},
                    // A big integer: GMP's blocks, counted.
                    Script_case{.name = "big_integer",
                                .script = "_yan_ x = 12345678901234567890 x * x owo x",
                                .output = "152415787532388367501905199875019052100\n"},
                    // A text that outgrows every limit swept.
                    Script_case{.name = "text_doubled",
                                .script = "owo (start) _shyan_ s = ab " + Repeat("s * 2 ", 30) + "owo (no)",
                                .output = "start\nError in *: not enough memory\n",
                                .status = 1}),
    Name_of());

}  // namespace
