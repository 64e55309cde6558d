// Output lines, error lines and the end of the run.
#include "interp/fail.h"

#include <cstdlib>
#include <string>

#include "interp/run_state.h"

namespace {

void Write_error_line(std::string_view what, std::string_view detail, std::string_view more = {}) {
  Write_output(console, "Error in ");
  Write_output(console, what);
  if (!detail.empty() || !more.empty()) {
    Write_output(console, ": ");
    Write_output(console, detail);
    Write_output(console, more);
  }
  Write_output(console, "\n");
}

}  // namespace

void Fail(std::string_view what, std::string_view detail, std::string_view more) {
  Write_error_line(what, detail, more);
  End_run(1);
}

std::string_view Statement_under_way() {
  if (!run_under_way || word_counter >= file_words.size()) return "file";
  return Word_bytes(file_words[word_counter]);
}

void Memory_exhausted() {
  // Called from inside GMP, where nothing can be thrown: the line is
  // written and the process ends here.
  Write_error_line(Statement_under_way(), "not enough memory");
  Flush_output(console);
  std::_Exit(1);
}

void Write_other_value_line(const Value& value) {
  // Only print statements write values.
  if (const auto* integer = std::get_if<Integer>(&value)) Need_memory(Decimal_bytes(*integer), "owo");
  std::string shown;
  Append_display(shown, value);
  Write_run_line(shown);
}

void End_run(int status) { throw Run_ended{status}; }
