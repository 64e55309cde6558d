// The entry point: the command line, then one session on the standard
// streams, or a check of a script, or a text about glorp.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "startup/check.h"
#include "startup/console.h"
#include "startup/line_editing.h"
#include "startup/options.h"
#include "startup/session.h"

namespace {

bool Write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Writes a text on standard output; the exit status.
int Show(std::string_view text) {
  if (Write_all(1, text)) return 0;
  std::fputs("glorp: cannot write standard output\n", stderr);
  return 1;
}

int Run(const Command_line& line) {
  Console console;
  Open_standard_console(console);
  Start_line_editing(console);
  int status = Run_session(console, line.command == Command::run_script ? line.path.c_str() : nullptr);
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
    case Command::run_script: status = Run(line); break;
    case Command::check: {
      std::string report;
      status = Check_script_file(line.path, report);
      if (Show(report) != 0 && status == 0) status = 1;
      break;
    }
    case Command::help: status = Show(Help_text()); break;
    case Command::version: status = Show(Version_line()); break;
    case Command::usage_error:
      Write_all(2, "glorp: " + line.problem + "\n" + std::string(Usage_line()));
      status = 2;
      break;
  }
  // Ends without destroying the run state: the system takes all of it back
  // at once. Every byte of output is already written.
  std::_Exit(status);
}
