// The child-process helper itself: what every test that starts a process
// relies on. A child that never ends is killed at its deadline and the
// test fails; signals are at their defaults whatever the test ignores;
// each kind of stream carries the bytes; typing outlasts a pipe's buffer;
// the child holds no descriptor of the test's beside its three streams.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "child_process.h"
#include "run_glorp.h"

namespace {

using namespace std::chrono_literals;

Child Shell(const std::string& command, Child_setup setup = {}) {
  setup.argv = {"/bin/sh", "-c", command};
  return Start_child(setup);
}

TEST(Child_process, Killed_at_its_deadline_and_the_test_fails) {
  Child child = Shell("exec sleep 60", {.time_limit = 200ms});
  EXPECT_NONFATAL_FAILURE(Finish(child), "killed at the time limit: /bin/sh -c exec sleep 60");
  EXPECT_TRUE(child.killed);
  EXPECT_TRUE(child.signalled);
  EXPECT_EQ(child.status, 128 + SIGKILL);
}

// The test runs with SIGINT ignored, as CI may start it.
TEST(Child_process, Signals_at_their_defaults_unless_asked_ignored) {
  struct Case {
    const char* name;
    std::vector<int> ignored;
    std::string output;
    int status;
  };
  const auto before = signal(SIGINT, SIG_IGN);
  for (const Case& c : {Case{"default", {}, "", 128 + SIGINT}, Case{"ignored", {SIGINT}, "survived\n", 0}}) {
    SCOPED_TRACE(c.name);
    Child child = Shell("kill -INT $$; echo survived", {.ignored_signals = c.ignored});
    Finish(child);
    EXPECT_EQ(child.output, c.output);
    EXPECT_EQ(child.status, c.status);
  }
  signal(SIGINT, before);
}

TEST(Child_process, Each_kind_of_stream_carries_the_bytes) {
  const Temp_dir dir;
  Write_file(dir.path + "/in", "from a file\n");
  {
    Child child = Shell("cat; echo lost >&2",
                        {.input = Stream_file(dir.path + "/in"), .output = Stream_file(dir.path + "/out"),
                         .errors = Stream_null()});
    Finish(child);
    EXPECT_EQ(child.status, 0);
  }
  EXPECT_EQ(Read_file(dir.path + "/out"), "from a file\n");
  Child child = Shell("test -t 0 && test -t 1 && echo on the terminal; echo piped >&2",
                      {.input = Stream_terminal(), .output = Stream_terminal()});
  Finish(child);
  EXPECT_EQ(child.terminal, "on the terminal\n");
  EXPECT_EQ(child.errors, "piped\n");
  EXPECT_EQ(child.status, 0);
}

// Far more than a pipe holds, typed at once: it is written as the child
// reads, while its output is read.
TEST(Child_process, Typing_outlasts_the_pipe) {
  const std::string text = Repeat("0123456789abcdef", 1 << 16);
  Child child = Shell("cat");
  Type(child, text);
  Finish(child);
  EXPECT_EQ(child.output.size(), text.size());
  EXPECT_TRUE(child.output == text);
  EXPECT_EQ(child.status, 0);
}

// A pipe of the test's, open across exec, stays out of the child: a child
// holding its write end would keep its reader from ever seeing the end.
TEST(Child_process, Holds_none_of_the_tests_descriptors) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  Child child = Shell("for fd in " + std::to_string(ends[0]) + " " + std::to_string(ends[1]) +
                      "; do [ -e /proc/$$/fd/$fd ] && echo $fd; done; echo end");
  Finish(child);
  close(ends[0]);
  close(ends[1]);
  EXPECT_EQ(child.output, "end\n");
}

}  // namespace
