// The real binary on its standard streams as they come: a non-blocking
// output pipe with a slow reader, a terminal as standard output, signals
// at known moments, standard input that cannot be read, a standard input
// file handed on to the next program, prompts that reach a pipe before
// the read that waits for them, and a script read from a FIFO.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/console.h"
#include "child_process.h"
#include "run_glorp.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

enum class Output_kind { pipe, terminal };

// Reads until the sink holds at least size bytes.
bool Read_at_least(Child& child, std::string Child::*sink, size_t size) {
  while ((child.*sink).size() < size)
    if (!Read_some(child, 100)) {
      ADD_FAILURE() << "only " << (child.*sink).size() << " of " << size << " bytes arrived";
      return false;
    }
  return true;
}

// A script file in a directory of its own.
struct Script {
  Temp_dir dir;
  std::string path = dir.path + "/script.glorp";
  explicit Script(std::string_view text) { Write_file(path, text); }
};

// The words of body inside pairs nested repeat pairs: it runs 2^pairs
// times.
std::string Nested(std::string_view body, int pairs) {
  return Repeat("_Glorp_ ", static_cast<size_t>(pairs)) + std::string(body) +
         Repeat(" _Qo_", static_cast<size_t>(pairs));
}

// What the nest writes when each run of the body writes body_output.
std::string Nested_output(const std::string& body_output, int pairs) {
  std::string out = body_output;
  for (int i = 0; i < pairs; ++i) out = out + "33333333333333\n" + out;
  return out;
}

// Compares outputs that may be long, showing only where they part.
void Expect_output(const std::string& got, const std::string& expected) {
  if (got == expected) return;
  const size_t at = static_cast<size_t>(
      std::mismatch(got.begin(), got.begin() + static_cast<long>(std::min(got.size(), expected.size())),
                    expected.begin()).first - got.begin());
  ADD_FAILURE() << "output of " << got.size() << " bytes differs from the " << expected.size()
                << " expected at byte " << at << ": [" << got.substr(at, 60) << "] instead of ["
                << expected.substr(at, 60) << "]";
}

// One step of a dialogue: what must have arrived, and then what is typed.
struct Exchange {
  std::string shown;
  std::string typed;
};

// Runs the script, typing its path once the path prompt has arrived and
// each later answer once what it answers has.
Child Dialogue(const Child_setup& setup, std::string_view script_text, const std::vector<Exchange>& exchanges) {
  const Script script(script_text);
  Child child = Start_child(setup);
  Read_until(child, &Child::output, "File directory: ");
  Type(child, script.path + "\n");
  for (const Exchange& exchange : exchanges) {
    Read_until(child, &Child::output, exchange.shown);
    Type(child, exchange.typed);
  }
  Finish(child);
  return child;
}

// ---- A non-blocking standard output ----

// A pipe that does not block, read slowly: glorp waits for room each
// time the pipe is full and every byte arrives.
TEST(Nonblocking_output, Slow_reader_gets_every_byte) {
  const Script script(Nested("owo (Hello,_world_of_pipes_that_do_not_wait!)", 13));
  Child child = Start_child({.output = Stream_pipe(true)});
  Type(child, script.path + "\n");
  while (Read_some(child, 100, 4096)) std::this_thread::sleep_for(std::chrono::microseconds(200));
  Finish(child);
  const std::string expected = Nested_output("Hello,_world_of_pipes_that_do_not_wait!\n", 13);
  EXPECT_GT(expected.size(), 300'000u);
  Expect_output(child.output, "File directory: " + expected);
  EXPECT_EQ(child.errors, "");
  EXPECT_EQ(child.status, 0);
}

}  // namespace

namespace {

// ---- Standard input that cannot be read ----

TEST(Unreadable_input, Directory_at_the_path_prompt) {
  const Temp_dir dir;
  const int directory = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  Child child = Start_child({.input = Stream_descriptor(directory)});
  close(directory);
  Finish(child);
  EXPECT_EQ(child.output, "File directory: Error in file: cannot read standard input: Is a directory\n");
  EXPECT_EQ(child.errors, "");
  EXPECT_EQ(child.status, 1);
}

// A Unix socket whose other end is closed with bytes it never read: the
// next read of this end fails with ECONNRESET.
TEST(Unreadable_input, Connection_reset_at_each_kind_of_read) {
  const Script script("owo (a) _shyan_ s = x uwu s (Say:) owo s uwu s owo s");
  struct Case {
    const char* name;
    std::string typed;   // before the reset
    std::string shown;   // the output that shows glorp waiting
    std::string error;   // the line after it
  };
  for (const Case& c : std::vector<Case>{
           {"path", "", "File directory: ", "Error in file: cannot read standard input: Connection reset by peer\n"},
           {"prompted_read", script.path + "\n", "a\nSay:", "Error in uwu: cannot read standard input: Connection reset by peer\n"},
           {"read_without_prompt", script.path + "\nhi\n", "hi\n>>>",
            "Error in uwu: cannot read standard input: Connection reset by peer\n"}}) {
    SCOPED_TRACE(c.name);
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    Child child = Start_child({.input = Stream_descriptor(ends[1])});
    ASSERT_EQ(write(ends[0], c.typed.data(), c.typed.size()), static_cast<ssize_t>(c.typed.size()));
    Read_until(child, &Child::output, c.shown);
    ASSERT_EQ(write(ends[1], "x", 1), 1);  // a byte that ends[0] never reads
    close(ends[0]);
    close(ends[1]);
    Finish(child);
    EXPECT_TRUE(child.output.ends_with(c.shown + c.error)) << child.output;
    EXPECT_EQ(child.errors, "");
    EXPECT_EQ(child.status, 1);
  }
}

// A standard input that does not block: glorp waits for each line.
TEST(Nonblocking_input, Each_line_waited_for) {
  const Child child = Dialogue({.input = Stream_pipe(true)}, "_shyan_ s = x uwu s (Name:) owo s uwu owo (end)",
                               {{"Name:", "Bob\n"}, {">>>", "\n"}});
  EXPECT_EQ(child.output, "File directory: Name:Bob\n>>>end\n");
  EXPECT_EQ(child.errors, "");
  EXPECT_EQ(child.status, 0);
}

}  // namespace

namespace {

// ---- A standard input file handed on ----

// In `{ glorp; cat; } < file`, cat reads what follows the last line that
// glorp used, however much glorp had read ahead, after a normal end and
// after an error line alike.
TEST(Input_handed_on, Next_program_reads_the_rest) {
  struct Case {
    const char* name;
    std::string script;  // empty: the path names no file
    std::string lines;   // after the path line
    std::string output;  // glorp's after its prompt, its status, then cat's
  };
  const std::string many(200'000, 'x');
  for (const Case& c : std::vector<Case>{
           {"one_line_of_three", "_shyan_ s = x uwu s (Say:) owo s", "one\ntwo\nthree\n",
            "Say:one\nstatus 0\ntwo\nthree\n"},
           {"no_line", "owo (a)", "one\ntwo\n", "a\nstatus 0\none\ntwo\n"},
           {"crlf_and_last_line_without_end", "_shyan_ s = x uwu s uwu s owo s", "a\r\nb",
            ">>>>>>b\nstatus 0\n"},
           {"more_than_one_chunk_read_ahead", "_shyan_ s = x uwu s (Say:) owo s", "one\n" + many + "\n",
            "Say:one\nstatus 0\n" + many + "\n"},
           {"error_line_at_a_read", "_yan_ n = 0 uwu n (N:) owo n", "4.2\nrest\n",
            "N:Error in uwu: man, you are in the mute\nstatus 1\nrest\n"},
           {"error_line_elsewhere", "_shyan_ s = x uwu s owo s _wow_", "one\ntwo\n",
            ">>>one\nError in _wow_: go read docs u clown\nstatus 1\ntwo\n"},
           {"script_not_found", "", "rest\n", "Error in file: cannot read {path}: No such file or directory\nstatus 1\nrest\n"}}) {
    SCOPED_TRACE(c.name);
    const Script script(c.script);
    const std::string path = c.script.empty() ? script.dir.path + "/none.glorp" : script.path;
    const std::string input = script.dir.path + "/input.txt";
    Write_file(input, path + "\n" + c.lines);
    Child child = Start_child({.argv = {"/bin/sh", "-c", "{ \"$0\"; echo \"status $?\"; cat; } < \"$1\"", GLORP_BINARY, input}});
    Finish(child);
    std::string expected = "File directory: " + c.output;
    if (const size_t at = expected.find("{path}"); at != std::string::npos) expected.replace(at, 6, path);
    Expect_output(child.output, expected);
    EXPECT_EQ(child.errors, "");
    EXPECT_EQ(child.status, 0);
  }
}

}  // namespace

namespace {

// ---- Prompts on a pipe ----

// Each line is typed only once its prompt has arrived: the prompt and the
// lines before it reach the pipe before the read that waits.
TEST(Prompts_on_a_pipe, Each_prompt_arrives_before_its_read_waits) {
  const Child child = Dialogue({}, "owo (hi) _shyan_ s = x uwu s (Name:) owo s uwu s owo s uwu owo (end)",
                               {{"hi\nName:", "Bob\n"}, {"Bob\n>>>", "x\n"}, {"x\n>>>", "\n"}});
  EXPECT_EQ(child.output, "File directory: hi\nName:Bob\n>>>x\n>>>end\n");
  EXPECT_EQ(child.errors, "");
  EXPECT_EQ(child.status, 0);
}

// The write(2) calls a running process has made so far.
long Writes_made(pid_t pid) {
  const std::string io = Read_file("/proc/" + std::to_string(pid) + "/io");
  const size_t at = io.find("syscw: ");
  return at == std::string::npos ? -1 : std::stol(io.substr(at + 7));
}

// Lines already read ahead cost no write for their prompts: a thousand
// prompted reads from one chunk of piped input make no write until the
// read that waits.
TEST(Prompts_on_a_pipe, Lines_read_ahead_cost_no_write) {
  const Script script("_shyan_ s = x " + Nested("uwu s (P:)", 10) + " uwu owo (end)");
  Child child = Start_child({});
  Read_until(child, &Child::output, "File directory: ");
  Type(child, script.path + "\n");
  Read_until(child, &Child::output, "P:");  // glorp waits at the first prompt
  const long writes_before = Writes_made(child.pid);
  Type(child, Repeat("1\n", 1024));  // one write, within the pipe's atomic size
  Read_until(child, &Child::output, "33333333333333\nP:>>>");
  const long writes = Writes_made(child.pid) - writes_before;
  Type(child, "\n");
  Finish(child);
  if (writes_before < 0) GTEST_SKIP() << "/proc/PID/io cannot be read here";
  // One before the last read, which waits, where a write per prompt would
  // make a thousand. (A sanitizer's run-time makes a few writes of its own.)
  EXPECT_LT(writes, 16);
  Expect_output(child.output, "File directory: " + Nested_output("P:", 10) + ">>>end\n");
  EXPECT_EQ(child.status, 0);
}

// How many bytes the pipe holds.
int Pipe_size(int fd) { return fcntl(fd, F_GETPIPE_SZ); }

// A pipe on standard output is made to hold 1 MiB once the output fills
// glorp's buffer, so that glorp goes on while the reader takes a chunk;
// one that gets little output is left as it is. Both wait at a read, the
// output written, while the pipe is looked at.
TEST(Output_pipe, Grown_for_a_large_output_only) {
  {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const bool can_grow = fcntl(ends[1], F_SETPIPE_SZ, 1 << 20) >= 1 << 20;
    close(ends[0]);
    close(ends[1]);
    if (!can_grow) GTEST_SKIP() << "pipes cannot be made to hold 1 MiB here";
  }
  for (const int pairs : {4, 16}) {
    SCOPED_TRACE(pairs);
    const Script script(Nested("owo (line)", pairs) + " uwu owo (end)");
    Child child = Start_child({});
    const int size_before = Pipe_size(child.output_pipe);
    Type(child, script.path + "\n");
    ASSERT_TRUE(Read_until(child, &Child::output, "33333333333333\nline\n>>>"));
    const int size_at_read = Pipe_size(child.output_pipe);
    Type(child, "\n");
    Finish(child);
    const std::string lines = Nested_output("line\n", pairs);
    if (pairs == 16) {
      EXPECT_GT(lines.size(), 4 * output_chunk);
      EXPECT_EQ(size_at_read, 1 << 20);
    } else {
      EXPECT_LT(lines.size(), output_chunk);
      EXPECT_EQ(size_at_read, size_before);
    }
    Expect_output(child.output, "File directory: " + lines + ">>>end\n");
    EXPECT_EQ(child.status, 0);
  }
}

}  // namespace

namespace {

// ---- A terminal as standard output ----

// Squarings from 3 that take seconds (3^(2^27) has 64 million digits):
// the run is busy long after the lines before them.
const std::string long_computation = "_yan_ x = 3 " + Repeat("x * x ", 27);

// On a terminal each line shows when it ends, while the run goes on.
TEST(Terminal_output, Each_line_shows_as_it_ends) {
  const Script script("owo (started) owo (still) " + long_computation + " owo (end)");
  Child child = Start_child({.output = Stream_terminal()});
  Type(child, script.path + "\n");
  Read_until(child, &Child::terminal, "File directory: started\nstill\n");
  EXPECT_FALSE(Wait_for_end(child, 0ms)) << "the run has ended already";
  Send_signal(child, SIGKILL);
  Finish(child);
  EXPECT_EQ(child.terminal, "File directory: started\nstill\n");
  EXPECT_EQ(child.status, 128 + SIGKILL);
}

}  // namespace

namespace {

// ---- Signals ----

// Whether text is the start of unit repeated without end.
bool Starts_repetition(std::string_view text, std::string_view unit) {
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != unit[i % unit.size()]) return false;
  return true;
}

// The bytes in a pipe not yet read, and how many it holds.
size_t Pipe_fill(int fd) {
  int fill = 0;
  return ioctl(fd, FIONREAD, &fill) == 0 ? static_cast<size_t>(fill) : 0;
}

enum class Moment {
  waiting_at_a_read,      // blocked in a read, everything written out before it
  computing_after_lines,  // long squarings after lines that a pipe's buffer still holds
  printing_in_a_loop,     // amid a long run of lines
  blocked_on_a_full_pipe, // in a write that waits for the reader
};

struct Signal_case {
  std::string name;
  int signal_number;
  Output_kind output;
  Moment moment;
};

void PrintTo(const Signal_case& c, std::ostream* os) { *os << c.name; }

const std::string prompt = "File directory: ";
const std::string loop_unit = "line\n33333333333333\n";  // what each run of the loop below writes

class Signal_at : public testing::TestWithParam<Signal_case> {};

// The process ends by the signal (the status a shell shows is 128 + its
// number) with every complete line produced before it written out, once
// each, and never a line cut short.
TEST_P(Signal_at, Writes_out_the_complete_lines_and_ends_by_it) {
  const Signal_case& c = GetParam();
  const bool terminal = c.output == Output_kind::terminal;
  std::string kept;  // exactly what the output must be, when that is known
  std::string script_text;
  switch (c.moment) {
    case Moment::waiting_at_a_read:
      script_text = "owo (one) _shyan_ s = x uwu s (Name:) owo (never)";
      kept = prompt + "one\nName:";
      break;
    case Moment::computing_after_lines: {
      // On a pipe, more than the buffer holds (655 kB against 256 KiB):
      // the lines before the squarings are partly written out when they
      // begin, and glorp's first write tells that the run is under way.
      const int pairs = terminal ? 3 : 15;
      script_text = Nested("owo (line)", pairs) + " owo (started) " + long_computation + " owo (end)";
      kept = prompt + Nested_output("line\n", pairs) + "started\n";
      break;
    }
    case Moment::printing_in_a_loop:
    case Moment::blocked_on_a_full_pipe:
      script_text = Nested("owo (line)", 26);  // 2^26 lines: seconds
      break;
  }
  const Script script(script_text);
  Child child = Start_child({.output = terminal ? Stream_terminal() : Stream_pipe()});
  std::string Child::*const out = terminal ? &Child::terminal : &Child::output;
  Type(child, script.path + "\n");
  size_t seen = 0;  // bytes in the pipe when the signal was sent, glorp waiting to write more
  switch (c.moment) {
    case Moment::waiting_at_a_read:
      ASSERT_TRUE(Read_until(child, out, "Name:"));
      break;
    case Moment::computing_after_lines:
      if (terminal) {
        ASSERT_TRUE(Read_until(child, out, "started\n"));
      } else {
        ASSERT_TRUE(Read_at_least(child, out, prompt.size() + 1));
        // The rest of the lines take a millisecond, with the pipe read.
        for (const auto until = Clock::now() + 300ms; Clock::now() < until;) Read_some(child, 10);
      }
      break;
    case Moment::printing_in_a_loop:
      ASSERT_TRUE(Read_at_least(child, out, terminal ? 2000 : 200'000));
      break;
    case Moment::blocked_on_a_full_pipe: {
      // Nothing is read until the pipe is full, so glorp waits in a write;
      // it makes the pipe larger before its first large write.
      const auto Capacity = [&] { return static_cast<size_t>(Pipe_size(child.output_pipe)); };
      while (Pipe_fill(child.output_pipe) + 4096 < Capacity() && Clock::now() < child.deadline)
        std::this_thread::sleep_for(2ms);
      std::this_thread::sleep_for(50ms);
      seen = Pipe_fill(child.output_pipe);
      ASSERT_GE(seen + 4096, Capacity());
      break;
    }
  }
  ASSERT_TRUE(Send_signal(child, c.signal_number));
  Finish(child);
  EXPECT_TRUE(child.signalled);
  EXPECT_EQ(child.status, 128 + c.signal_number);
  EXPECT_EQ(child.errors, "");
  const std::string& output = child.*out;
  if (!kept.empty()) return Expect_output(output, kept);
  ASSERT_TRUE(output.starts_with(prompt));
  EXPECT_TRUE(Starts_repetition(std::string_view(output).substr(prompt.size()), loop_unit))
      << "a line is written twice, lost or cut";
  EXPECT_TRUE(output.ends_with("\n")) << "the output ends mid-line";
  // Blocked in a write, glorp still held lines when the signal came.
  if (c.moment == Moment::blocked_on_a_full_pipe) {
    EXPECT_GT(output.size(), seen) << "the lines waiting to be written are lost";
  }
}

std::vector<Signal_case> Signal_cases() {
  std::vector<Signal_case> cases;
  const std::pair<int, const char*> signals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
  const std::pair<Moment, const char*> moments[] = {{Moment::waiting_at_a_read, "waiting_at_a_read"},
                                                    {Moment::computing_after_lines, "computing_after_lines"},
                                                    {Moment::printing_in_a_loop, "printing_in_a_loop"},
                                                    {Moment::blocked_on_a_full_pipe, "blocked_on_a_full_pipe"}};
  for (const auto& [number, signal_name] : signals)
    for (const auto& [moment, moment_name] : moments)
      for (const Output_kind output : {Output_kind::pipe, Output_kind::terminal}) {
        // A terminal's buffer is no pipe's to fill.
        if (output == Output_kind::terminal && moment == Moment::blocked_on_a_full_pipe) continue;
        cases.push_back({std::string(signal_name) + "_" + moment_name +
                             (output == Output_kind::pipe ? "_on_a_pipe" : "_on_a_terminal"),
                         number, output, moment});
      }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Each_signal, Signal_at, testing::ValuesIn(Signal_cases()), Name_of());

// A signal ignored from the start, as in a background job, stays ignored.
TEST(Signals, Ignored_from_the_start_stays_ignored) {
  const Script script("owo (one) _shyan_ s = x uwu s (Name:) owo s");
  Child child = Start_child({.ignored_signals = {SIGINT, SIGTERM, SIGHUP}});
  Type(child, script.path + "\n");
  Read_until(child, &Child::output, "Name:");
  for (int number : {SIGINT, SIGTERM, SIGHUP}) Send_signal(child, number);
  Type(child, "Bob\n");
  Finish(child);
  EXPECT_EQ(child.output, "File directory: one\nName:Bob\n");
  EXPECT_EQ(child.status, 0);
}

// The first signal waits for the reader to take the lines; a second one
// ends the process at once.
TEST(Signals, Second_signal_ends_at_once) {
  const Script script(Nested("owo (line)", 26));
  Child child = Start_child({});
  Type(child, script.path + "\n");
  // glorp makes its output pipe larger before its first large write: the
  // pipe is full at the room it has then.
  const auto Capacity = [&] { return static_cast<size_t>(Pipe_size(child.output_pipe)); };
  while (Pipe_fill(child.output_pipe) + 4096 < Capacity() && Clock::now() < child.deadline)
    std::this_thread::sleep_for(2ms);
  Send_signal(child, SIGTERM);
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(Wait_for_end(child, 0ms)) << "ended with its lines not yet taken";
  Send_signal(child, SIGINT);
  EXPECT_TRUE(Wait_for_end(child, 1s) && child.signalled && child.status == 128 + SIGINT)
      << "not ended at once by the second";
  Finish(child);
}

}  // namespace

namespace {

// ---- A script read from a FIFO ----

// Writes bytes into the FIFO at path once a reader has opened it; gives
// up at the deadline.
void Feed_fifo(const std::string& path, const std::string& bytes, Clock::time_point deadline) {
  int fd;
  while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO && Clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  if (fd < 0) return;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  for (size_t at = 0; at < bytes.size();) {
    // In pieces of odd sizes, as a slow producer writes.
    const ssize_t put = write(fd, bytes.data() + at, std::min<size_t>(bytes.size() - at, 10'007));
    if (put <= 0) break;
    at += static_cast<size_t>(put);
  }
  close(fd);
}

// A script of several megabytes from a FIFO runs as from a file.
TEST(Script_from_a_fifo, Runs_whole) {
  const Temp_dir dir;
  const std::string fifo = dir.path + "/script.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string filler = Repeat("(passed_over) ", 300'000);  // 4.2 MB
  const std::string script = "_shyan_ s = a owo (first) " + filler + "s + b owo s " + filler + "owo (last)";
  Child child = Start_child({});
  std::thread feeder(Feed_fifo, fifo, script, child.deadline);
  Type(child, fifo + "\n");
  Finish(child);
  feeder.join();
  EXPECT_EQ(child.output, "File directory: first\nab\nlast\n");
  EXPECT_EQ(child.errors, "");
  EXPECT_EQ(child.status, 0);
}

}  // namespace
