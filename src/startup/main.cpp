// The entry point: one session on the standard streams.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "startup/console.h"
#include "startup/session.h"

int main() {
  // A closed standard output is a failed write, not a fatal signal.
  std::signal(SIGPIPE, SIG_IGN);
  Console console;
  Open_standard_console(console);
  int status = Run_session(console);
  if (!Flush_output(console)) {
    std::fputs("glorp: cannot write standard output\n", stderr);
    status = 1;
  }
  // Ends without destroying the run state: the system takes all of it back
  // at once. Every byte of output is already written.
  std::_Exit(status);
}
