// The command line: options, the script path, and the texts shown for
// --help, --version and usage errors.
#include "startup/options.h"

#include "base/shown_text.h"

namespace {

// Starts from a fresh Command_line, so options read before the mistake are dropped and only the
// command and the problem are set. main puts "glorp: " before the problem and a line feed after
// it, so the text carries neither.
Command_line Usage_error(std::string problem) {
  Command_line line;
  line.command = Command::usage_error;
  line.problem = std::move(problem);
  return line;
}

}  // namespace

// Works in two steps: the loop takes options and leaves i at the first argument that is none, then
// the code after it judges which of them go together, so their order does not matter there. With
// "--trace a", argc is 3 and the loop stops at i = 2, which leaves one path to run.
Command_line Parse_command_line(int argc, const char* const* argv) {
  Command_line line;
  bool check = false, words = false, lsp = false;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Steps past the "--" itself, so that a path may start with a dash: "-- -x" leaves i at "-x".
    if (argument == "--") {
      ++i;
      break;
    }
    // The size is tested first because an empty argument has no first character to read. An empty
    // argument ends the options just as a lone "-" does.
    if (argument.size() < 2 || argument[0] != '-') break;
    // Returns at once, so what follows is never looked at, while a mistake before it is still
    // reported.
    if (argument == "--help" || argument == "-h") {
      line.command = Command::help;
      return line;
    }
    if (argument == "--version") {
      line.command = Command::version;
      return line;
    }
    if (argument == "--check") {
      check = true;
    } else if (argument == "--trace") {
      line.trace = true;
    } else if (argument == "--quiet" || argument == "-q") {
      line.quiet = true;
    } else if (argument == "--lsp") {
      lsp = true;
    } else if (argument == "-e") {
      if (i + 1 == argc) return Usage_error("-e needs the words to run");
      // The words of one -e are the whole script: a second one would either
      // be lost or be joined to the first at a place nobody wrote.
      if (words) return Usage_error("-e given twice: the words of one -e are the script");
      // A flag of its own, since the words may be an empty string and still count as given.
      words = true;
      // Takes the next argument whatever it looks like: in "-e --check" the script is "--check".
      line.words = argv[++i];
    } else {
      // The option is shown as a terminal may show untrusted text.
      std::string problem = "unknown option '";
      Append_shown_text(problem, argument);
      return Usage_error(problem + "'");
    }
  }
  if (lsp) {
    if (check || words || line.trace || line.quiet || i < argc) return Usage_error("--lsp takes no other argument");
    line.command = Command::lsp;
    return line;
  }
  // Tested before the words are looked at, so it holds for both forms of the check.
  if (check && line.trace) return Usage_error("--check runs nothing to trace");
  if (words) {
    if (i < argc) return Usage_error("-e and a path together: the words given are the script");
    line.command = check ? Command::check_words : Command::run_words;
    return line;
  }
  // Without a path the command is still dialogue, its default, and trace and quiet stay as read.
  if (i == argc) {
    if (check) return Usage_error("--check needs the path of a script");
    return line;
  }
  if (check) {
    line.command = Command::check;
    line.paths.assign(argv + i, argv + argc);
    // There is a first path here, because i == argc has already returned.
    line.path = line.paths[0];
    return line;
  }
  if (argc - i > 1) return Usage_error("one script path at most: a script reads no arguments");
  line.command = Command::run_script;
  line.path = argv[i];
  return line;
}

// Help_text begins with these same two lines, so change both together.
std::string_view Usage_line() {
  return "Usage: glorp [--trace] [-e WORDS | [--] [PATH]]\n"
         "       glorp --check (-e WORDS | PATH...)\n";
}

std::string_view Help_text() {
  return "Usage: glorp [--trace] [-e WORDS | [--] [PATH]]\n"
         "       glorp --check (-e WORDS | PATH...)\n"
         "Runs a script of the glorp word language.\n"
         "\n"
         "Without PATH, glorp asks for the script's path with the prompt\n"
         "\"File directory: \" and reads it from standard input. With PATH it\n"
         "runs that script at once. Either way the lines that the script reads\n"
         "are the lines of standard input that follow.\n"
         "\n"
         "  -e WORDS        run WORDS as the script (no path, no prompt); one -e\n"
         "                  at most, and with --check, check WORDS\n"
         "  --trace         write a line on standard error for every statement\n"
         "                  run: LINE:COL, its words and what it did, tab-separated\n"
         "  --check PATH... walk each script's run without running it: report\n"
         "                  the errors it must meet and likely mistakes, as\n"
         "                  PATH:LINE:COL: error|warning|note: MESSAGE\n"
         "  -q, --quiet     no warnings of the check before a run (a run shows\n"
         "                  them first on standard error when that is a terminal)\n"
         "  --lsp           serve editors: a language server on standard input\n"
         "                  and output (Content-Length framed JSON-RPC)\n"
         "  -h, --help      show this help and exit\n"
         "  --version       show the version and exit\n"
         "  --              end of options: the next argument is the path\n"
         "\n"
         "When a run ends with an error line and standard error is a terminal,\n"
         "a note there names the word at fault and why.\n"
         "\n"
         "Exit status: 0 when the script ran to its last word, 1 after an error\n"
         "line, 2 for a usage error. --check: 0 with nothing to report, 1 with\n"
         "findings, 2 when a script cannot be read or the report cannot be\n"
         "written whole.\n"
         "A script whose first line is \"#!/usr/bin/env glorp\" runs as a command.\n";
}

// GLORP_VERSION must be a string literal, as it is joined to its neighbours at compile time.
std::string_view Version_line() { return "glorp " GLORP_VERSION "\n"; }
