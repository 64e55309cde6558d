// Error lines and the end of the run.
#include "base/fail.h"

#include <cstdlib>

#include "base/console.h"

namespace {

std::string_view File_failure() { return "file"; }

std::string_view (*failure_namer)() = File_failure;

}  // namespace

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
  throw Run_ended{1};
}

void Fail_at_once(std::string_view detail) {
  Give_back_input(console);
  Write_error_line(failure_namer(), detail);
  // An in-memory console's bytes may not find room: the line was all
  // there was to say.
  try {
    Flush_output(console);
  } catch (...) {
  }
  std::_Exit(1);
}

void Name_failures_by(std::string_view (*namer)()) { failure_namer = namer; }
