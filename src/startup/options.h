// The command line: what glorp is asked to do, and the texts of --help,
// --version and a usage error.
#pragma once
#include <string>
#include <string_view>

enum class Command {
  dialogue,     // no arguments: the path prompt
  run_script,   // glorp PATH
  check,        // glorp --check PATH
  help,         // glorp --help
  version,      // glorp --version
  usage_error,  // anything else
};

struct Command_line {
  Command command = Command::dialogue;
  std::string path;     // run_script and check
  std::string problem;  // usage_error: what is wrong, as "unknown option '--x'"
};

// Reads the arguments after the program name. Options come first and end
// at the first argument that is no option, or at "--"; a lone "-" is a
// path. The language reads no arguments, so one path is all there may be.
Command_line Parse_command_line(int argc, const char* const* argv);

// The whole text of --help, and the line of --version.
std::string_view Help_text();
std::string_view Version_line();

// The line that follows a usage error's own message on standard error.
std::string_view Usage_line();
