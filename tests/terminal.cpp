// Pseudo-terminal runs of the binary under test, with a deadline.
#include "terminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

int Milliseconds_left(const Terminal_process& process) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(process.deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, 60000));
}

// The test's environment with TERM set to term, or without TERM.
std::vector<std::string> Environment_with_term(const std::string& term) {
  std::vector<std::string> variables;
  for (char** v = environ; *v; ++v)
    if (std::strncmp(*v, "TERM=", 5) != 0) variables.emplace_back(*v);
  if (!term.empty()) variables.push_back("TERM=" + term);
  return variables;
}

// Reads what has arrived on the open read ends into the sinks, waiting at
// most wait_ms for something to arrive. False when every read end is
// closed.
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

}  // namespace

Terminal_process::Terminal_process(Terminal_process&& other) noexcept
    : pid(std::exchange(other.pid, -1)),
      typing(std::exchange(other.typing, -1)),
      fds{std::exchange(other.fds[0], -1), std::exchange(other.fds[1], -1), std::exchange(other.fds[2], -1)},
      typing_on_terminal(other.typing_on_terminal),
      deadline(other.deadline) {}

Terminal_process::~Terminal_process() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (!typing_on_terminal && typing >= 0) close(typing);
  for (int fd : fds)
    if (fd >= 0) close(fd);
}

Terminal_process Start_on_terminal(const Terminal_setup& setup) {
  signal(SIGPIPE, SIG_IGN);
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) ADD_FAILURE() << "openpty failed";
  termios modes;
  tcgetattr(slave, &modes);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tcsetattr(slave, TCSANOW, &modes);

  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  if (!setup.input_on_terminal && pipe(in) != 0) ADD_FAILURE() << "pipe failed";
  if (!setup.output_on_terminal && pipe(out) != 0) ADD_FAILURE() << "pipe failed";
  if (!setup.errors_on_terminal && pipe(err) != 0) ADD_FAILURE() << "pipe failed";

  // Everything the child needs is made before the fork.
  std::vector<std::string> arguments = {GLORP_BINARY};
  arguments.insert(arguments.end(), setup.arguments.begin(), setup.arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = Environment_with_term(setup.term);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  Terminal_process process;
  process.deadline = Clock::now() + setup.time_limit;
  process.pid = fork();
  if (process.pid == 0) {
    // Signals as a shell at a terminal would leave them, whatever the
    // test runner ignores.
    for (int s : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU}) signal(s, SIG_DFL);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(setup.input_on_terminal ? slave : in[0], 0);
    dup2(setup.output_on_terminal ? slave : out[1], 1);
    dup2(setup.errors_on_terminal ? slave : err[1], 2);
    for (int fd : {master, slave, in[0], in[1], out[0], out[1], err[0], err[1]})
      if (fd > 2) close(fd);
    execve(GLORP_BINARY, argv.data(), envp.data());
    _exit(127);
  }
  close(slave);
  for (int fd : {in[0], out[1], err[1]})
    if (fd >= 0) close(fd);
  process.typing = setup.input_on_terminal ? master : in[1];
  process.typing_on_terminal = setup.input_on_terminal;
  process.fds[0] = master;
  process.fds[1] = out[0];
  process.fds[2] = err[0];
  return process;
}

Terminal_process Start_on_terminal(bool input_on_terminal, bool output_on_terminal) {
  return Start_on_terminal(Terminal_setup{.input_on_terminal = input_on_terminal,
                                          .output_on_terminal = output_on_terminal});
}

void Type(Terminal_process& process, const std::string& text) {
  // The text is short: it fits in the terminal's and the pipe's buffers.
  if (write(process.typing, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    ADD_FAILURE() << "write failed";
}

bool Read_until(Terminal_process& process, Terminal_run& run, std::string Terminal_run::*sink,
                const std::string& text) {
  for (;;) {
    const std::string& got = run.*sink;
    if (got.size() >= text.size() && got.compare(got.size() - text.size(), text.size(), text) == 0) return true;
    if (Clock::now() >= process.deadline || !Read_some(process, run, std::min(100, Milliseconds_left(process))))
      break;
  }
  ADD_FAILURE() << "never arrived: [" << text << "], have [" << run.*sink << "]";
  return false;
}

bool Wait_for_raw_mode(Terminal_process& process) {
  for (;;) {
    termios modes;
    if (tcgetattr(process.fds[0], &modes) == 0 && !(modes.c_lflag & ICANON)) return true;
    if (Clock::now() >= process.deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ADD_FAILURE() << "the terminal stayed in canonical mode";
  return false;
}

void Finish(Terminal_process& process, Terminal_run& run) {
  if (!process.typing_on_terminal) close(std::exchange(process.typing, -1));
  while (Clock::now() < process.deadline && Read_some(process, run, std::min(100, Milliseconds_left(process)))) {
  }
  int wait_status = 0;
  while (waitpid(process.pid, &wait_status, WNOHANG) != process.pid) {
    if (Clock::now() >= process.deadline) {
      ADD_FAILURE() << "glorp did not end within the time limit; killed";
      kill(process.pid, SIGKILL);
      waitpid(process.pid, &wait_status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  process.pid = -1;
  for (int& fd : process.fds)
    if (fd >= 0) close(std::exchange(fd, -1));
  process.typing = -1;
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

Terminal_run Run_on_terminal(const Terminal_setup& setup, const std::string& input) {
  Terminal_process process = Start_on_terminal(setup);
  Type(process, input);
  Terminal_run run;
  Finish(process, run);
  return run;
}

Terminal_run Run_on_terminal(bool input_on_terminal, bool output_on_terminal, const std::string& input) {
  return Run_on_terminal(Terminal_setup{.input_on_terminal = input_on_terminal,
                                        .output_on_terminal = output_on_terminal},
                         input);
}
