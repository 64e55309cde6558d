// Where the prompts go when standard input and standard output are a
// terminal (a pseudo-terminal here), and when only one of them is.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "run_glorp.h"

namespace {

struct Terminal_run {
  std::string terminal;  // what glorp wrote to the terminal
  std::string output;    // standard output, when it is a pipe
  std::string errors;    // standard error, always a pipe
  int status = -1;
};

// A glorp process with standard input and standard output each on the
// terminal or on a pipe, and standard error on a pipe. The terminal
// neither echoes what is typed nor changes line ends, so what is read
// from it is exactly what glorp wrote there.
struct Terminal_process {
  pid_t pid = -1;
  int typing = -1;  // where the test types: the terminal's master or a pipe
  int fds[3] = {-1, -1, -1};  // read ends: terminal master, standard output, standard error
  bool typing_on_terminal = false;
};

Terminal_process Start_on_terminal(bool input_on_terminal, bool output_on_terminal) {
  signal(SIGPIPE, SIG_IGN);
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) ADD_FAILURE() << "openpty failed";
  termios modes;
  tcgetattr(slave, &modes);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tcsetattr(slave, TCSANOW, &modes);

  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2];
  if (!input_on_terminal && pipe(in) != 0) ADD_FAILURE() << "pipe failed";
  if (!output_on_terminal && pipe(out) != 0) ADD_FAILURE() << "pipe failed";
  if (pipe(err) != 0) ADD_FAILURE() << "pipe failed";

  Terminal_process process;
  process.pid = fork();
  if (process.pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(input_on_terminal ? slave : in[0], 0);
    dup2(output_on_terminal ? slave : out[1], 1);
    dup2(err[1], 2);
    for (int fd : {master, slave, in[0], in[1], out[0], out[1], err[0], err[1]})
      if (fd > 2) close(fd);
    execl(GLORP_BINARY, GLORP_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(slave);
  for (int fd : {in[0], out[1], err[1]})
    if (fd >= 0) close(fd);
  process.typing = input_on_terminal ? master : in[1];
  process.typing_on_terminal = input_on_terminal;
  process.fds[0] = master;
  process.fds[1] = out[0];
  process.fds[2] = err[0];
  return process;
}

void Type(Terminal_process& process, const std::string& text) {
  // The text is short: it fits in the terminal's and the pipe's buffers.
  if (write(process.typing, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    ADD_FAILURE() << "write failed";
}

// Reads what has arrived on the open read ends into the sinks, waiting at
// most wait_ms for something to arrive (-1: as long as it takes). False
// when every read end is closed.
bool Read_some(Terminal_process& process, Terminal_run& run, int wait_ms) {
  std::string* sinks[3] = {&run.terminal, &run.output, &run.errors};
  pollfd polled[3];
  int which[3];
  int count = 0;
  for (int i = 0; i < 3; ++i)
    if (process.fds[i] >= 0) {
      polled[count] = {process.fds[i], POLLIN, 0};
      which[count++] = i;
    }
  if (count == 0) return false;
  if (poll(polled, static_cast<nfds_t>(count), wait_ms) <= 0) return true;
  for (int k = 0; k < count; ++k) {
    if (!(polled[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const int i = which[k];
    char buffer[4096];
    const ssize_t got = read(process.fds[i], buffer, sizeof buffer);
    if (got > 0) {
      sinks[i]->append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      // A terminal's master reads EIO once glorp has closed its side.
      close(process.fds[i]);
      process.fds[i] = -1;
    }
  }
  return true;
}

// Reads until the text has text as its end. Waiting here is only a guard
// against a glorp that never writes it (which would otherwise hang the
// test): the result does not depend on how fast anything runs.
bool Read_until(Terminal_process& process, Terminal_run& run, std::string Terminal_run::*sink,
                const std::string& text) {
  for (int guard = 0; guard < 100; ++guard) {
    const std::string& got = run.*sink;
    if (got.size() >= text.size() && got.compare(got.size() - text.size(), text.size(), text) == 0) return true;
    if (!Read_some(process, run, 100)) break;
  }
  ADD_FAILURE() << "never arrived: [" << text << "], have [" << run.*sink << "]";
  return false;
}

// Closes the typing end (a pipe), reads everything to the end and waits
// for glorp to exit.
void Finish(Terminal_process& process, Terminal_run& run) {
  if (!process.typing_on_terminal) close(process.typing);
  while (Read_some(process, run, -1)) {
  }
  int wait_status = 0;
  waitpid(process.pid, &wait_status, 0);
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// Types all of input at once and collects what glorp writes.
Terminal_run Run_on_terminal(bool input_on_terminal, bool output_on_terminal, const std::string& input) {
  Terminal_process process = Start_on_terminal(input_on_terminal, output_on_terminal);
  Type(process, input);
  Terminal_run run;
  Finish(process, run);
  return run;
}

// A prompted read and a pause, with output before and after them.
const std::string script = "owo (hi) _shyan_ s = x uwu s (Name:) owo s uwu owo (end)";

// Writes the script into dir and gives the lines that answer it: its path,
// a name and an empty line.
std::string Script_input(const Temp_dir& dir) {
  const std::string path = dir.path + "/script.glorp";
  Write_file(path, script);
  return path + "\nBob\n\n";
}

TEST(Terminal, Both_ends_terminal_prompts_on_standard_error) {
  const Temp_dir dir;
  const Terminal_run run = Run_on_terminal(true, true, Script_input(dir));
  EXPECT_EQ(run.terminal, "hi\nBob\nend\n");
  EXPECT_EQ(run.errors, "File directory: Name:>>>");
  EXPECT_EQ(run.status, 0);
}

TEST(Terminal, Output_a_pipe_prompts_on_standard_output) {
  const Temp_dir dir;
  const Terminal_run run = Run_on_terminal(true, false, Script_input(dir));
  EXPECT_EQ(run.output, "File directory: hi\nName:Bob\n>>>end\n");
  EXPECT_EQ(run.terminal, "");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.status, 0);
}

TEST(Terminal, Input_a_pipe_prompts_on_standard_output) {
  const Temp_dir dir;
  const Terminal_run run = Run_on_terminal(false, true, Script_input(dir));
  EXPECT_EQ(run.terminal, "File directory: hi\nName:Bob\n>>>end\n");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.status, 0);
}

// Typing each line only once its prompt is shown: the lines written
// before a prompt are on the terminal by the time the prompt is.
TEST(Terminal, Dialogue_output_shown_before_each_prompt) {
  const Temp_dir dir;
  const std::string path = dir.path + "/script.glorp";
  Write_file(path, script);
  Terminal_process process = Start_on_terminal(true, true);
  Terminal_run run;
  ASSERT_TRUE(Read_until(process, run, &Terminal_run::errors, "File directory: "));
  Type(process, path + "\n");
  ASSERT_TRUE(Read_until(process, run, &Terminal_run::errors, "Name:"));
  ASSERT_TRUE(Read_until(process, run, &Terminal_run::terminal, "hi\n"));
  Type(process, "Bob\n");
  ASSERT_TRUE(Read_until(process, run, &Terminal_run::errors, ">>>"));
  ASSERT_TRUE(Read_until(process, run, &Terminal_run::terminal, "Bob\n"));
  Type(process, "\n");
  Finish(process, run);
  EXPECT_EQ(run.terminal, "hi\nBob\nend\n");
  EXPECT_EQ(run.errors, "File directory: Name:>>>");
  EXPECT_EQ(run.status, 0);
}

}  // namespace
