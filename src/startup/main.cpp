// The entry point: the command line, then one session on the standard
// streams, or a check of a script, or a text about glorp.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/console.h"
#include "interp/trace.h"
#include "startup/check.h"
#include "startup/line_editing.h"
#include "startup/options.h"
#include "startup/session.h"

namespace {

// Writes a text on standard output; the exit status.
int Show(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return 0;
  std::fputs("glorp: cannot write standard output\n", stderr);
  return 1;
}

int Run(const Command_line& line) {
  Console console;
  Open_standard_console(console);
  Start_line_editing(console);
  trace_run = line.trace;
  int status = line.command == Command::run_words
                   ? Run_words_session(console, line.words)
                   : Run_session(console, line.command == Command::run_script ? line.path.c_str() : nullptr);
  if (!Flush_output(console)) {
    std::fputs("glorp: cannot write standard output\n", stderr);
    status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed standard output is a failed write, not a fatal signal.
  std::signal(SIGPIPE, SIG_IGN);
  const Command_line line = Parse_command_line(argc, argv);
  int status = 0;
  switch (line.command) {
    case Command::dialogue:
    case Command::run_script:
    case Command::run_words: status = Run(line); break;
    case Command::check: status = Check_scripts(line.paths); break;
    case Command::help: status = Show(Help_text()); break;
    case Command::version: status = Show(Version_line()); break;
    case Command::usage_error:
      std::fprintf(stderr, "glorp: %s\n", line.problem.c_str());
      std::fwrite(Usage_line().data(), 1, Usage_line().size(), stderr);
      status = 2;
      break;
  }
  // Ends without destroying the run state: the system takes all of it back
  // at once. Every byte of output is already written.
  std::_Exit(status);
}
