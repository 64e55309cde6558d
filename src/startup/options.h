// The command line: what glorp is asked to do, and the texts of --help,
// --version and a usage error.
#pragma once
#include <string>
#include <string_view>
#include <vector>

enum class Command {
  dialogue,     // no arguments: the path prompt
  run_script,   // glorp PATH
  run_words,    // glorp -e WORDS
  check,        // glorp --check PATH...
  check_words,  // glorp --check -e WORDS
  lsp,          // glorp --lsp: the language server on the standard streams
  help,         // glorp --help
  version,      // glorp --version
  usage_error,  // anything else
};

struct Command_line {
  Command command = Command::dialogue;
  std::string path;     // run_script, and check's first path
  std::vector<std::string> paths;  // check: every path
  std::string words;    // run_words, check_words
  bool trace = false;   // --trace: a line on standard error for every statement run
  bool quiet = false;   // --quiet: no findings of the check before a run at a terminal
  std::string problem;  // usage_error: what is wrong, as "unknown option '--x'"
};

// Reads the arguments after the program name. Options come first and end
// at the first argument that is no option, or at "--"; a lone "-" is a
// path. The language reads no arguments, so a run takes one path at most
// (or one -e and the words, and no path); --check takes one or more, or
// one -e.
Command_line Parse_command_line(int argc, const char* const* argv);

// The whole text of --help, and the line of --version.
std::string_view Help_text();
std::string_view Version_line();

// The line that follows a usage error's own message on standard error.
std::string_view Usage_line();
