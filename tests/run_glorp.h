// What the tests share: running the real glorp binary (a script file, bytes
// on standard input, the exact bytes of standard output and standard error,
// and the exit status), temporary directories and files, UTF-8 bytes of a
// code point, and table cases that name themselves.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "utf8_bytes.h"

struct Glorp_run {
  std::string output;      // standard output
  std::string errors;      // standard error
  int status = -1;         // exit status, or 128 + signal
  bool signalled = false;  // ended by a signal
  bool ended = true;       // false: killed at the time limit (the test has failed)
};

// How Spawn_glorp runs glorp.
struct Spawn_options {
  std::string_view input = {};              // written to standard input through a pipe
  std::string input_file = {};              // when set, standard input is this file instead
  size_t close_output_after = SIZE_MAX;     // bytes read before the output pipe is closed
  std::chrono::milliseconds time_limit{120000};  // killed when not ended by then, and the test fails
  std::vector<std::string> arguments = {};  // after the program's name
  std::string program = {};                 // the file executed, when not GLORP_BINARY
  std::vector<std::string> environment = {};  // when set, the whole environment
  uint64_t address_space_kib = 0;           // when set, the program runs under this RLIMIT_AS (ulimit -v)
  uint64_t data_kib = 0;                    // when set, the program runs under this RLIMIT_DATA (ulimit -d)
};

// Starts glorp with its standard streams on pipes (standard input on a file
// when asked), every signal at its default, and collects what it writes
// until it ends.
Glorp_run Spawn_glorp(const Spawn_options& options);

// A shell command's standard output and standard error (in that order)
// and its exit status. The command has no input, and is killed at the
// time limit (and the test fails).
struct Command_run {
  std::string output;
  int status = -1;
};
Command_run Run_command(const std::string& command,
                        std::chrono::milliseconds time_limit = std::chrono::minutes(2));

// The text in single quotes for the shell.
std::string Shell_quoted(std::string_view text);

// Whether the shell finds the command.
bool Have_command(const std::string& name);

// Feeds input to glorp through a pipe (or as a regular file when
// input_is_file) and collects what it writes.
Glorp_run Run_glorp_with_input(std::string_view input, bool input_is_file = false);

// Writes the script to a fresh file, answers the path prompt with its
// path, then feeds input.
Glorp_run Run_glorp_script(std::string_view script, std::string_view input = {});

// part, times times over.
inline std::string Repeat(std::string_view part, size_t times) {
  std::string text;
  text.reserve(part.size() * times);
  for (size_t i = 0; i < times; ++i) text.append(part);
  return text;
}

// A fresh temporary directory, removed with everything in it at the end of
// its scope.
struct Temp_dir {
  std::string path;
  Temp_dir();
  ~Temp_dir();
  Temp_dir(const Temp_dir&) = delete;
  Temp_dir& operator=(const Temp_dir&) = delete;
};

void Write_file(const std::string& path, std::string_view bytes);
std::string Read_file(const std::string& path);
// Writes the script to {dir}/script.glorp and gives that path.
std::string Write_script(const Temp_dir& dir, std::string_view script);

// The text's lines, without their line ends.
std::vector<std::string> Lines_of(const std::string& text);

// Table cases name themselves by their name member.
struct Name_of {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

// One end-to-end case. The script is written to {dir}/script.glorp (no
// file at all when it is absent), the path line is typed at the prompt,
// then the input. In the path line, the input and the expected output,
// {path} stands for the script's path and {dir} for its directory. The
// output is what follows the "File directory: " prompt.
struct Script_case {
  std::string name = {};
  std::optional<std::string> script = {};
  std::string input = {};
  std::string output = {};
  int status = 0;
  std::string path_line = "{path}\n";
  uint64_t file_size = 0;  // when not 0, the script file is made this long (sparse)
};

// {path} and {dir} in text replaced by the case directory's script path and
// the directory itself.
std::string Substituted(std::string text, const std::string& dir);

// Runs the case once with each environment ("" for the usual one; else
// the whole environment, one variable) and expects its output and status.
void Expect_case(const Script_case& c, std::initializer_list<const char*> environments = {""});

// Cases show themselves by their name.
inline void PrintTo(const Script_case& c, std::ostream* os) { *os << c.name; }
