// Running the binary under test with pipes on its standard streams, and the
// small helpers that the tests share.
#include "run_glorp.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <gtest/gtest.h>

#include "child_process.h"

// mkdtemp overwrites the six X's inside path's own buffer, so afterwards path holds the real
// directory name. With TMPDIR unset the template is /tmp/glorp-test-XXXXXX.
Temp_dir::Temp_dir() {
  const char* base = std::getenv("TMPDIR");
  path = std::string(base ? base : "/tmp") + "/glorp-test-XXXXXX";
  if (!mkdtemp(path.data())) throw std::runtime_error("mkdtemp failed");
}

Temp_dir::~Temp_dir() {
  // The overload taking an error_code reports a failed removal instead of throwing; an exception
  // leaving a destructor would end the whole test program.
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

// The binary under test: GLORP_TEST_BINARY when set (another build of the
// interpreter, such as the WebAssembly one under Node), else this build's.
std::string Glorp_binary() {
  // A variable that is set but empty counts as unset.
  const char* other = std::getenv("GLORP_TEST_BINARY");
  return other && *other ? other : GLORP_BINARY;
}

Glorp_run Spawn_glorp(const Spawn_options& options) {
  // The program's own name goes first, as argv[0], and the caller's arguments follow it.
  std::vector<std::string> argv = {options.program.empty() ? Glorp_binary() : options.program};
  argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
  Child child = Start_child({.argv = std::move(argv),
                             .environment = options.environment,
                             .input = options.input_file.empty() ? Stream_pipe() : Stream_file(options.input_file),
                             .time_limit = options.time_limit,
                             .address_space_kib = options.address_space_kib,
                             .data_kib = options.data_kib});
  // With an input file, standard input is not a pipe, so there is nothing to type into.
  if (options.input_file.empty()) Type(child, options.input);
  // Reads until enough bytes have come, the pipe is closed or Read_some gives up, then closes this
  // end while the child may still be writing. A limit of 0 closes it before anything is read.
  if (options.close_output_after != SIZE_MAX) {
    while (child.output_pipe >= 0 && child.output.size() < options.close_output_after && Read_some(child, 100)) {
    }
    // The exchange leaves -1 in the field, the value the checks here take as closed, so the old
    // descriptor number is not used again.
    if (child.output_pipe >= 0) close(std::exchange(child.output_pipe, -1));
  }
  // Has to come before the result is built, which takes the child's status and final output.
  Finish(child);
  return Glorp_run{.output = std::move(child.output),
                   .errors = std::move(child.errors),
                   .status = child.status,
                   .signalled = child.signalled,
                   .ended = !child.killed};
}

Command_run Run_command(const std::string& command, std::chrono::milliseconds time_limit) {
  // Past the time limit the shell is killed and the test fails.
  const Glorp_run run = Spawn_glorp({.time_limit = time_limit, .arguments = {"-c", command}, .program = "/bin/sh"});
  // The two streams are joined after the run, so their order in time is lost: "a" on standard
  // error, then "b" on standard output, gives "ba".
  return Command_run{run.output + run.errors, run.status};
}

std::string Shell_quoted(std::string_view text) {
  std::string quoted(1, '\'');
  for (const char c : text) {
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'. Empty text gives ''.
    if (c == '\'') quoted.append("'\\''");
    else quoted.push_back(c);
  }
  quoted.push_back('\'');
  return quoted;
}

bool Have_command(const std::string& name) { return Run_command("command -v " + name + " >/dev/null").status == 0; }

Glorp_run Run_glorp_with_input(std::string_view input, bool input_is_file) {
  if (!input_is_file) return Spawn_glorp({.input = input});
  // dir has to live until Spawn_glorp returns, since its destructor deletes the input file.
  Temp_dir dir;
  const std::string path = dir.path + "/input";
  Write_file(path, input);
  return Spawn_glorp({.input_file = path});
}

Glorp_run Run_glorp_script(std::string_view script, std::string_view input) {
  Temp_dir dir;
  const std::string path = Write_script(dir, script);
  return Run_glorp_with_input(path + "\n" + std::string(input));
}

std::string Substituted(std::string text, const std::string& dir) {
  const std::string path = dir + "/script.glorp";
  // The search resumes after the inserted value, so a value that itself held the token could not
  // loop forever. With dir /tmp/g, "{path} {dir}" becomes "/tmp/g/script.glorp /tmp/g".
  for (const auto& [token, value] : {std::pair<std::string_view, std::string_view>{"{path}", path},
                                     std::pair<std::string_view, std::string_view>{"{dir}", dir}})
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
      text.replace(at, token.size(), value);
  return text;
}

std::string Write_script(const Temp_dir& dir, std::string_view script) {
  const std::string path = dir.path + "/script.glorp";
  Write_file(path, script);
  return path;
}

std::vector<std::string> Lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // A final line end adds no empty line, but empty lines in between are kept: "a\n\nb\n" gives
  // "a", "" and "b". Empty text gives no lines.
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

void Expect_case(const Script_case& c, std::initializer_list<const char*> environments) {
  SCOPED_TRACE(c.name);
  const Temp_dir dir;
  const std::string path = dir.path + "/script.glorp";
  if (c.script) Write_file(path, *c.script);
  // resize_file needs an existing file, so a case that sets file_size must have a script too.
  if (c.file_size != 0) std::filesystem::resize_file(path, c.file_size);
  // Spawn_options keeps only a view of the input, so this string has to outlive every run in the
  // loop.
  const std::string input = Substituted(c.path_line, dir.path) + Substituted(c.input, dir.path);
  for (const char* environment : environments) {
    SCOPED_TRACE(*environment ? environment : "the usual environment");
    Spawn_options options{.input = input};
    if (*environment) options.environment = {environment};
    const Glorp_run run = Spawn_glorp(options);
    EXPECT_EQ(run.output, "File directory: " + Substituted(c.output, dir.path));
    EXPECT_EQ(run.status, c.status);
    // Standard error must stay empty even in cases that expect a failing status; their error lines
    // are matched in the output.
    EXPECT_EQ(run.errors, "");
  }
}
