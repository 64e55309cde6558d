// Running the binary under test with pipes on its standard streams, and the
// small helpers that the tests share.
#include "run_glorp.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

Temp_dir::Temp_dir() {
  const char* base = std::getenv("TMPDIR");
  path = std::string(base ? base : "/tmp") + "/glorp-test-XXXXXX";
  if (!mkdtemp(path.data())) throw std::runtime_error("mkdtemp failed");
}

Temp_dir::~Temp_dir() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void Write_file(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

namespace {

using Clock = std::chrono::steady_clock;

// How long poll may wait: the milliseconds left before the deadline, or -1
// (for ever) without a limit.
int Poll_wait(bool limited, Clock::time_point deadline) {
  if (!limited) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

void Close(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

Glorp_run Spawn_glorp(const Spawn_options& options) {
  signal(SIGPIPE, SIG_IGN);
  const bool limited = options.time_limit.count() > 0;
  const Clock::time_point deadline = Clock::now() + options.time_limit;
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.input_file.empty()) posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  else posix_spawn_file_actions_addopen(&actions, 0, options.input_file.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);
  const std::string program = options.program.empty() ? GLORP_BINARY : options.program;
  std::vector<char*> argv;
  // Under an address-space limit, the shell sets it and becomes the program.
  const std::string kib = std::to_string(options.address_space_kib);
  if (options.address_space_kib > 0) {
    for (const char* word : {"/bin/sh", "-c", "ulimit -v \"$1\" && shift && exec \"$0\" \"$@\""})
      argv.push_back(const_cast<char*>(word));
    argv.push_back(const_cast<char*>(program.c_str()));
    argv.push_back(const_cast<char*>(kib.c_str()));
  } else {
    argv.push_back(const_cast<char*>(program.c_str()));
  }
  for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : options.environment) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(),
                  options.environment.empty() ? environ : envp.data()) != 0)
    throw std::runtime_error("cannot start " + program);
  posix_spawn_file_actions_destroy(&actions);
  Close(in[0]);
  Close(out[1]);
  Close(err[1]);

  Glorp_run run;
  const std::string_view input = options.input;
  if (!options.input_file.empty() || input.empty()) Close(in[1]);
  if (options.close_output_after == 0) Close(out[0]);
  size_t written = 0;
  while (out[0] >= 0 || err[0] >= 0) {
    if (limited && Clock::now() >= deadline) break;
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    poll(fds, 3, Poll_wait(limited, deadline));
    for (int i = 0; i < 2; ++i) {
      int& fd = i == 0 ? out[0] : err[0];
      if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) {
        Close(fd);
        continue;
      }
      std::string& to = i == 0 ? run.output : run.errors;
      to.append(buffer, static_cast<size_t>(got));
      if (i == 0 && to.size() >= options.close_output_after) Close(fd);
    }
    if (in[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t put = write(in[1], input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<size_t>(put);
      if (put < 0 || written == input.size()) Close(in[1]);
    }
  }
  for (int* fd : {&in[1], &out[0], &err[0]}) Close(*fd);

  int wait_status = 0;
  if (!limited) {
    waitpid(pid, &wait_status, 0);
  } else {
    while (waitpid(pid, &wait_status, WNOHANG) != pid) {
      if (Clock::now() >= deadline) {
        run.ended = false;
        kill(pid, SIGKILL);
        waitpid(pid, &wait_status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  run.signalled = WIFSIGNALED(wait_status);
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return run;
}

Command_run Run_command(const std::string& command, std::chrono::milliseconds time_limit) {
  const Glorp_run run = Spawn_glorp({.time_limit = time_limit, .arguments = {"-c", command}, .program = "/bin/sh"});
  if (!run.ended) ADD_FAILURE() << "killed at the time limit: " << command;
  return Command_run{run.output + run.errors, run.status};
}

std::string Shell_quoted(std::string_view text) {
  std::string quoted(1, '\'');
  for (const char c : text) {
    if (c == '\'') quoted.append("'\\''");
    else quoted.push_back(c);
  }
  quoted.push_back('\'');
  return quoted;
}

bool Have_command(const std::string& name) { return Run_command("command -v " + name + " >/dev/null").status == 0; }

Glorp_run Run_glorp_with_input(std::string_view input, bool input_is_file) {
  if (!input_is_file) return Spawn_glorp({.input = input});
  Temp_dir dir;
  const std::string path = dir.path + "/input";
  Write_file(path, input);
  return Spawn_glorp({.input_file = path});
}

Glorp_run Run_glorp_script(std::string_view script, std::string_view input) {
  Temp_dir dir;
  const std::string path = dir.path + "/script.glorp";
  Write_file(path, script);
  return Run_glorp_with_input(path + "\n" + std::string(input));
}

std::string Substituted(std::string text, const std::string& dir) {
  const std::string path = dir + "/script.glorp";
  for (const auto& [token, value] : {std::pair<std::string_view, std::string_view>{"{path}", path},
                                     std::pair<std::string_view, std::string_view>{"{dir}", dir}})
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
      text.replace(at, token.size(), value);
  return text;
}

void Expect_case(const Script_case& c) {
  SCOPED_TRACE(c.name);
  const Temp_dir dir;
  const std::string path = dir.path + "/script.glorp";
  if (c.script) Write_file(path, *c.script);
  if (c.file_size != 0) std::filesystem::resize_file(path, c.file_size);
  const Glorp_run run = Run_glorp_with_input(Substituted(c.path_line, dir.path) + Substituted(c.input, dir.path));
  EXPECT_EQ(run.output, "File directory: " + Substituted(c.output, dir.path));
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.errors, "");
}
