// Starting, feeding, reading and reaping a test's child process, always
// within its deadline.
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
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

void Close(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void Set_nonblocking(int fd) {
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The milliseconds left before the deadline, at most cap; 0 once it has
// passed.
int Milliseconds_left(const Child& child, int cap) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(child.deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, cap));
}

void Record_status(Child& child, int wait_status) {
  child.pid = -1;
  child.signalled = WIFSIGNALED(wait_status);
  child.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// Reaps the child if it ends by until (never past the deadline).
bool Reap_by(Child& child, Clock::time_point until) {
  until = std::min(until, child.deadline);
  for (;;) {
    if (child.pid <= 0) return true;
    int wait_status = 0;
    if (waitpid(child.pid, &wait_status, WNOHANG) == child.pid) {
      Record_status(child, wait_status);
      return true;
    }
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Where typed text goes: the input pipe or the terminal's master.
int& Typing_end(Child& child) { return child.input_on_terminal ? child.master : child.input_pipe; }

// Writes what the typing end takes now of what was typed. A typing end
// whose reader has gone takes nothing more.
void Write_typed(Child& child) {
  int& fd = Typing_end(child);
  if (fd >= 0 && !child.typed.empty()) {
    const ssize_t put = write(fd, child.typed.data() + child.typed_taken, child.typed.size() - child.typed_taken);
    if (put > 0) child.typed_taken += static_cast<size_t>(put);
    if ((put < 0 && errno != EAGAIN && errno != EINTR) || child.typed_taken == child.typed.size()) {
      child.typed.clear();
      child.typed_taken = 0;
    }
  }
  if (child.typed.empty() && child.typing_done) Close(child.input_pipe);
}

// Words as execve takes them: pointers to each, then a null one.
std::vector<char*> Pointers(const std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (const std::string& word : words) pointers.push_back(const_cast<char*>(word.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

Child_stream Stream_pipe(bool nonblocking) { return {.kind = Child_stream::Kind::pipe, .nonblocking = nonblocking}; }
Child_stream Stream_terminal() { return {.kind = Child_stream::Kind::terminal}; }
Child_stream Stream_file(std::string path) { return {.kind = Child_stream::Kind::file, .path = std::move(path)}; }
Child_stream Stream_descriptor(int fd) { return {.kind = Child_stream::Kind::descriptor, .fd = fd}; }
Child_stream Stream_null() { return Stream_file("/dev/null"); }

Child::Child(Child&& other) noexcept
    : pid(std::exchange(other.pid, -1)),
      master(std::exchange(other.master, -1)),
      input_pipe(std::exchange(other.input_pipe, -1)),
      output_pipe(std::exchange(other.output_pipe, -1)),
      errors_pipe(std::exchange(other.errors_pipe, -1)),
      input_on_terminal(other.input_on_terminal),
      typed(std::move(other.typed)),
      typed_taken(std::exchange(other.typed_taken, 0)),
      typing_done(other.typing_done),
      terminal(std::move(other.terminal)),
      output(std::move(other.output)),
      errors(std::move(other.errors)),
      command(std::move(other.command)),
      deadline(other.deadline),
      status(other.status),
      signalled(other.signalled),
      killed(other.killed) {}

Child::~Child() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  for (int* fd : {&master, &input_pipe, &output_pipe, &errors_pipe}) Close(*fd);
}

Child Start_child(const Child_setup& setup) {
  // A write to a child that has gone fails instead of ending the test.
  signal(SIGPIPE, SIG_IGN);
  Child child;
  child.deadline = Clock::now() + setup.time_limit;
  for (const std::string& word : setup.argv) child.command += (child.command.empty() ? "" : " ") + word;

  const Child_stream* streams[3] = {&setup.input, &setup.output, &setup.errors};
  int slave = -1;
  if (std::any_of(std::begin(streams), std::end(streams),
                  [](const Child_stream* s) { return s->kind == Child_stream::Kind::terminal; })) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = setup.terminal_columns;
    if (openpty(&child.master, &slave, nullptr, nullptr, setup.terminal_columns ? &size : nullptr) != 0)
      ADD_FAILURE() << "openpty failed";
    termios modes;
    tcgetattr(slave, &modes);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(slave, TCSANOW, &modes);
    Set_nonblocking(child.master);
  }
  child.input_on_terminal = setup.input.kind == Child_stream::Kind::terminal;

  // The child's end of each stream, and those of them that only the child
  // keeps.
  int ends[3] = {-1, -1, -1};
  std::vector<int> child_only;
  int* test_ends[3] = {&child.input_pipe, &child.output_pipe, &child.errors_pipe};
  for (int i = 0; i < 3; ++i) {
    const Child_stream& stream = *streams[i];
    switch (stream.kind) {
      case Child_stream::Kind::pipe: {
        int pipe_ends[2];
        if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
          ADD_FAILURE() << "pipe failed";
          break;
        }
        ends[i] = pipe_ends[i == 0 ? 0 : 1];
        *test_ends[i] = pipe_ends[i == 0 ? 1 : 0];
        if (stream.nonblocking) Set_nonblocking(ends[i]);
        if (i == 0) Set_nonblocking(*test_ends[i]);
        child_only.push_back(ends[i]);
        break;
      }
      case Child_stream::Kind::terminal:
        ends[i] = slave;
        break;
      case Child_stream::Kind::file:
        ends[i] = open(stream.path.c_str(), (i == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC) | O_CLOEXEC, 0644);
        if (ends[i] < 0) ADD_FAILURE() << "cannot open " << stream.path;
        child_only.push_back(ends[i]);
        break;
      case Child_stream::Kind::descriptor:
        ends[i] = stream.fd;
        break;
    }
  }
  if (slave >= 0) child_only.push_back(slave);

  // Everything the child needs is made before the fork.
  std::vector<char*> argv = Pointers(setup.argv);
  std::vector<char*> envp = Pointers(setup.environment);
  char** environment = setup.environment.empty() ? environ : envp.data();
  const rlim_t address_space = static_cast<rlim_t>(setup.address_space_kib) * 1024;
  const rlimit address_limit = {address_space, address_space};
  const rlim_t data = static_cast<rlim_t>(setup.data_kib) * 1024;
  const rlimit data_limit = {data, data};

  child.pid = fork();
  if (child.pid == 0) {
    // Signals as a shell at a terminal would leave them, whatever the test
    // runner ignores or blocks.
    struct sigaction default_action = {};
    default_action.sa_handler = SIG_DFL;
    for (int number = 1; number < NSIG; ++number) sigaction(number, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int number : setup.ignored_signals) signal(number, SIG_IGN);
    if (slave >= 0) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
    }
    if (address_space > 0) setrlimit(RLIMIT_AS, &address_limit);
    if (data > 0) setrlimit(RLIMIT_DATA, &data_limit);
    // An end that is itself 0, 1 or 2 (the test may run without standard
    // input) moves out of the way before another stream's dup2 takes its
    // place.
    for (int& end : ends)
      if (end >= 0 && end <= 2) end = fcntl(end, F_DUPFD, 3);
    for (int i = 0; i < 3; ++i) dup2(ends[i], i);
    if (setup.input.kind == Child_stream::Kind::terminal && setup.input.nonblocking) Set_nonblocking(0);
    close_range(3, ~0U, 0);  // nothing else of the test's: no other end of a pipe or socket
    execve(argv[0], argv.data(), environment);
    _exit(127);
  }
  if (child.pid < 0) ADD_FAILURE() << "fork failed";
  for (int& fd : child_only) Close(fd);
  return child;
}

void Type(Child& child, std::string_view text) {
  if (Typing_end(child) < 0 && !text.empty()) {
    ADD_FAILURE() << "standard input is neither a pipe nor the terminal, or is closed";
    return;
  }
  child.typed.append(text);
  Write_typed(child);
}

bool Read_some(Child& child, int wait_ms, size_t max_bytes) {
  Write_typed(child);
  if (Clock::now() >= child.deadline) return false;
  const int wait = Milliseconds_left(child, wait_ms);
  int* read_ends[3] = {&child.master, &child.output_pipe, &child.errors_pipe};
  std::string* sinks[3] = {&child.terminal, &child.output, &child.errors};
  const bool typing = !child.typed.empty() && Typing_end(child) >= 0;
  pollfd polled[4];
  nfds_t count = 0;
  for (int* fd : read_ends) polled[count++] = {*fd, POLLIN, 0};
  // A terminal that is typed to is polled for room with its reading.
  if (typing && child.input_on_terminal) polled[0].events |= POLLOUT;
  polled[count++] = {typing && !child.input_on_terminal ? child.input_pipe : -1, POLLOUT, 0};
  if (std::all_of(polled, polled + count, [](const pollfd& p) { return p.fd < 0; })) return false;
  if (poll(polled, count, wait) <= 0) return true;
  for (int i = 0; i < 3; ++i) {
    int& fd = *read_ends[i];
    if (fd < 0 || !(polled[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[65536];
    const ssize_t got = read(fd, buffer, std::min(sizeof buffer, max_bytes));
    if (got > 0) sinks[i]->append(buffer, static_cast<size_t>(got));
    // A terminal's master reads EIO once the child has closed its side.
    else if (got == 0 || (errno != EINTR && errno != EAGAIN)) Close(fd);
  }
  Write_typed(child);
  return true;
}

bool Read_until(Child& child, std::string Child::*sink, std::string_view text) {
  while (!std::string_view(child.*sink).ends_with(text))
    if (!Read_some(child, 100)) {
      const std::string& got = child.*sink;
      ADD_FAILURE() << "never arrived: [" << text << "], have [" << got.substr(got.size() - std::min<size_t>(got.size(), 300))
                    << "] (the last 300 bytes at most)";
      return false;
    }
  return true;
}

bool Send_signal(Child& child, int number) {
  // Never kill(-1) or kill(0): those would reach more than the child.
  if (child.pid <= 0) {
    ADD_FAILURE() << "no child to send signal " << number << " to";
    return false;
  }
  if (kill(child.pid, number) == 0) return true;
  ADD_FAILURE() << "kill failed: " << std::strerror(errno);
  return false;
}

bool Wait_for_end(Child& child, std::chrono::milliseconds within) { return Reap_by(child, Clock::now() + within); }

void Finish(Child& child) {
  child.typing_done = true;
  while (Read_some(child, 100)) {
  }
  if (!Reap_by(child, child.deadline)) {
    ADD_FAILURE() << "killed at the time limit: " << child.command;
    kill(child.pid, SIGKILL);
    int wait_status = 0;
    waitpid(child.pid, &wait_status, 0);
    Record_status(child, wait_status);
    child.killed = true;
  }
  for (int* fd : {&child.master, &child.input_pipe, &child.output_pipe, &child.errors_pipe}) Close(*fd);
}
