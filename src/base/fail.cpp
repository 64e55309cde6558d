// Error lines and the end of the run.
#include "base/fail.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/console.h"

namespace {

std::string_view File_failure() { return "file"; }

std::string_view (*failure_namer)() = File_failure;

// Room for what a note needs of an error, kept without allocating.
struct Kept_text {
  char bytes[480];
  size_t size = 0;
  void Add(std::string_view text) {
    const size_t n = std::min(text.size(), sizeof bytes - size);
    if (n == 0) return;  // an empty view may have no bytes at all
    std::memcpy(bytes + size, text.data(), n);
    size += n;
  }
  std::string_view View() const { return {bytes, size}; }
};
Kept_text last_line, fault_text;

}  // namespace

std::string_view Last_error_line() { return last_line.View(); }
void Note_fault_text(std::string_view text) {
  fault_text.size = 0;
  fault_text.Add(text);
}
std::string_view Fault_text() { return fault_text.View(); }

void Write_error_line(std::string_view what, std::string_view detail, std::string_view more) {
  last_line.size = 0;
  last_line.Add(what);
  if (!detail.empty() || !more.empty()) {
    last_line.Add(": ");
    last_line.Add(detail);
    last_line.Add(more);
  }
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
