// Runs the real glorp binary: a script file, bytes on standard input, the
// exact bytes of standard output and standard error, and the exit status.
#pragma once
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

struct Glorp_run {
  std::string output;  // standard output
  std::string errors;  // standard error
  int status = -1;     // exit status, or 128 + signal
};

// Feeds input to glorp through a pipe (or as a regular file when
// input_is_file) and collects what it writes.
Glorp_run Run_glorp_with_input(std::string_view input, bool input_is_file = false);

// Writes the script to a fresh file, answers the path prompt with its
// path, then feeds input.
Glorp_run Run_glorp_script(std::string_view script, std::string_view input = {});

// A fresh temporary directory for one test's files.
std::string Make_temp_dir();
void Write_file(const std::string& path, std::string_view bytes);

// One end-to-end case: a script, the lines typed, the exact output after
// the "File directory: " prompt, and the exit status.
struct Script_case {
  const char* name;
  std::string script;
  std::string input;
  std::string output;
  int status;
};

void Expect_case(const Script_case& c);

// Cases show and name themselves by their name.
inline void PrintTo(const Script_case& c, std::ostream* os) { *os << c.name; }
inline std::string Case_name(const testing::TestParamInfo<Script_case>& info) { return info.param.name; }
