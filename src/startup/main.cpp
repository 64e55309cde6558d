// The entry point: the command line, then one session on the standard
// streams, or a check of scripts, or a text about glorp.
#include <csignal>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fail.h"
#include "interp/trace.h"
#include "lsp/server.h"
#include "startup/check.h"
#include "startup/first_findings.h"
#include "startup/line_editing.h"
#include "startup/options.h"
#include "startup/session.h"

namespace {

// Writes a text on standard output; the exit status.
int Show(std::string_view text) { return Write_report(text) ? 0 : 1; }

// The session on the standard streams, with line editing where they are
// a terminal: the script at the path typed (path null) or given, or the
// words given.
[[noreturn]] void Run_on_standard_streams(const Command_line& line) {
  Open_standard_console();
  Start_line_editing(console);
  trace_run = line.trace;
  first_findings_quiet = line.quiet;
  if (line.command == Command::run_words) Run_words_session(line.words);
  Run_session(line.command == Command::run_script ? line.path.c_str() : nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // A closed standard output is a failed write, not a fatal signal.
  std::signal(SIGPIPE, SIG_IGN);
  int status = 0;
  // Memory that runs out where no session has taken it yet (the
  // command line, the check's start) ends with the session's line.
  try {
    const Command_line line = Parse_command_line(argc, argv);
    switch (line.command) {
      case Command::dialogue:
      case Command::run_script:
      case Command::run_words: Run_on_standard_streams(line);
      case Command::check: {
        std::vector<Script_source> scripts;
        for (const std::string& path : line.paths) scripts.emplace_back(path);
        status = Check_scripts(scripts);
        break;
      }
      case Command::check_words: status = Check_scripts({Script_source("-e", line.words)}); break;
      case Command::lsp: status = Serve_language(); break;
      case Command::help: status = Show(Help_text()); break;
      case Command::version: status = Show(Version_line()); break;
      case Command::usage_error:
        Write_all(2, "glorp: " + line.problem + "\n");
        Write_all(2, Usage_line());
        status = 2;
        break;
    }
  } catch (const std::bad_alloc&) {
    End_session_without_memory();
  }
  // Ends without destroying the run state: the system takes all of it back
  // at once. Every byte of output is already written.
  std::_Exit(status);
}
