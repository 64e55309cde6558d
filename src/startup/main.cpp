// The entry point: one session on the standard streams.
#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "startup/console.h"
#include "startup/session.h"

int main() {
  // Large blocks are mapped on their own and given back when freed, so the
  // working memory of splitting a big script does not stay with the run.
  // (Left to itself, the allocator raises this bound as blocks are freed.)
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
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
