// Error lines and the end of the run.
#include "base/fail.h"

#include <algorithm>
#include <unistd.h>

#include <cstdio>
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
Fault_code last_code = Fault_code::refused_types;
uint32_t last_record = no_fault_record;
bool quiet_failures = false;

// Calls put on each piece of the line after "Error in ", in order.
template <typename Put>
void Line_pieces(Fault_code code, std::string_view name, std::string_view text, std::string_view more, Put&& put) {
  const Fault_line& line = Line_of(code);
  put(line.what.empty() ? name : line.what);
  if (line.detail.empty()) return;
  put(": ");
  const std::string_view texts[] = {text, more};
  size_t next = 0;
  std::string_view rest = line.detail;
  for (size_t at; (at = rest.find('@')) != std::string_view::npos; rest.remove_prefix(at + 1)) {
    put(rest.substr(0, at));
    if (next < 2) put(texts[next++]);
  }
  put(rest);
}

}  // namespace

std::string_view Last_error_line() { return last_line.View(); }
Fault_code Last_fault_code() { return last_code; }
uint32_t Last_fault_record() { return last_record; }
void Set_fault_record(uint32_t record) { last_record = record; }

std::string_view Fault_text() { return fault_text.View(); }
void Quiet_failures(bool quiet) { quiet_failures = quiet; }

void Write_error_line(Fault_code code, std::string_view name, std::string_view text, std::string_view more) {
  last_code = code;
  last_record = no_fault_record;
  fault_text.size = 0;
  fault_text.Add(text);
  last_line.size = 0;
  Line_pieces(code, name, text, more, [](std::string_view piece) { last_line.Add(piece); });
  Write_output(console, "Error in ");
  Line_pieces(code, name, text, more, [](std::string_view piece) { Write_output(console, piece); });
  Write_output(console, "\n");
}

void Fail(Fault_code code, std::string_view name, std::string_view text, std::string_view more) {
  // The next reader of a standard input file starts after the last line
  // used, even one that sees the error line and goes on at once.
  Give_back_input(console);
  Write_error_line(code, name, text, more);
  throw Run_ended{1};
}

void Fail_at_once(Fault_code code) {
  if (quiet_failures) std::_Exit(1);
  Give_back_input(console);
  Write_error_line(code, failure_namer());
  // An in-memory console's bytes may not find room: the line was all
  // there was to say.
  try {
    Flush_output(console);
  } catch (...) {
  }
  std::_Exit(1);
}

void Write_lost_output_line() {
  // One write, so that the line stays whole beside other writers.
  const std::string_view detail = Line_of(Fault_code::output_failed).detail;
  constexpr std::string_view prefix = "glorp: ";
  char line[64];
  std::memcpy(line, prefix.data(), prefix.size());
  std::memcpy(line + prefix.size(), detail.data(), detail.size());
  line[prefix.size() + detail.size()] = '\n';
  Write_all(STDERR_FILENO, {line, prefix.size() + detail.size() + 1});
}

void Name_failures_by(std::string_view (*namer)()) { failure_namer = namer; }
