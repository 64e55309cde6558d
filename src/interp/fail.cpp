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

void Write_other_value_line(const Value& value) {
  // Only print statements write values.
  if (const auto* integer = std::get_if<Integer>(&value)) Need_memory(Decimal_bytes(*integer), "owo");
  std::string shown;
  Append_display(shown, value);
  Write_run_line(shown);
}

void End_run(int status) { throw Run_ended{status}; }
