// Error lines and the end of the run.
#include "base/fail.h"

#include <string>

#include "base/console.h"

void Fail(std::string_view what, std::string_view detail) {
  // The next reader of a standard input file starts after the last line
  // used, even one that sees the error line and goes on at once.
  Give_back_input(console);
  std::string line = "Error in ";
  line.append(what);
  if (!detail.empty()) {
    line.append(": ");
    line.append(detail);
  }
  Write_line(console, line);
  End_run(1);
}

void End_run(int status) { throw Run_ended{status}; }
