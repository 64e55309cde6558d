// Running the binary under test with pipes on its standard streams.
#include "run_glorp.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

extern char** environ;

std::string Make_temp_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base ? base : "/tmp") + "/glorp-test-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void Write_file(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Glorp_run Run_glorp_with_input(std::string_view input, bool input_is_file) {
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string input_dir, input_path;
  if (input_is_file) {
    input_dir = Make_temp_dir();
    input_path = input_dir + "/input";
    Write_file(input_path, input);
    posix_spawn_file_actions_addopen(&actions, 0, input_path.c_str(), O_RDONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);
  char* argv[] = {const_cast<char*>(GLORP_BINARY), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, GLORP_BINARY, &actions, nullptr, argv, environ) != 0)
    throw std::runtime_error("cannot start " GLORP_BINARY);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (input_is_file) {
    close(in[1]);
    in[1] = -1;
  }

  Glorp_run run;
  size_t written = 0;
  if (in[1] >= 0 && input.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  int open_outputs = 2;
  while (open_outputs > 0) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    poll(fds, in[1] >= 0 ? 3 : 2, -1);
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        close(fds[i].fd);
        (i == 0 ? out[0] : err[0]) = -1;
        --open_outputs;
      } else {
        (i == 0 ? run.output : run.errors).append(buffer, static_cast<size_t>(got));
      }
    }
    if (in[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t put = write(in[1], input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<size_t>(put);
      if (put < 0 || written == input.size()) {
        close(in[1]);
        in[1] = -1;
      }
    }
  }
  if (in[1] >= 0) close(in[1]);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  if (!input_dir.empty()) std::filesystem::remove_all(input_dir);
  return run;
}

Glorp_run Run_glorp_script(std::string_view script, std::string_view input) {
  const std::string dir = Make_temp_dir();
  const std::string path = dir + "/script.glorp";
  Write_file(path, script);
  Glorp_run run = Run_glorp_with_input(path + "\n" + std::string(input));
  std::filesystem::remove_all(dir);
  return run;
}

void Expect_case(const Script_case& c) {
  SCOPED_TRACE(c.name);
  const Glorp_run run = Run_glorp_script(c.script, c.input);
  EXPECT_EQ(run.output, "File directory: " + c.output);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.errors, "");
}
