// Output lines, error lines and the end of the run.
#include "interp/fail.h"

#include <string>

#include "interp/run_state.h"

void Fail(std::string_view what, std::string_view detail) {
  std::string line = "Error in ";
  line.append(what);
  if (!detail.empty()) {
    line.append(": ");
    line.append(detail);
  }
  Write_line(console, line);
  End_run(1);
}

void Write_run_line(std::string_view line) {
  Write_line(console, line);
  if (console.output_failed) End_run(1);
}

void Write_value_line(const Value& value) {
  // Texts and small integers, the common values, go straight into the
  // output buffer; others are built apart first.
  if (const auto* text = std::get_if<Text>(&value)) {
    Write_line(console, Text_bytes(*text));
  } else if (const auto* integer = std::get_if<Integer>(&value); integer && !integer->big) {
    char* end = Write_small_decimal(Output_room(console, max_small_decimal + 1), integer->small);
    *end++ = '\n';
    Commit_output(console, end);
  } else {
    std::string shown;
    Append_display(shown, value);
    Write_line(console, shown);
  }
  if (console.output_failed) End_run(1);
}

void End_run(int status) { throw Run_ended{status}; }
