// Error lines and the end of the run.
#include "base/fail.h"

#include "base/console.h"

void Write_error_line(std::string_view what, std::string_view detail, std::string_view more) {
  Write_output(console, "Error in ");
  Write_output(console, what);
  if (!detail.empty() || !more.empty()) {
    Write_output(console, ": ");
    Write_output(console, detail);
    Write_output(console, more);
  }
  Write_output(console, "\n");
}

void Fail(std::string_view what, std::string_view detail, std::string_view more) {
  // The next reader of a standard input file starts after the last line
  // used, even one that sees the error line and goes on at once.
  Give_back_input(console);
  Write_error_line(what, detail, more);
  End_run(1);
}

void End_run(int status) { throw Run_ended{status}; }
