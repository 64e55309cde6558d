// The display form of values that are neither texts nor small integers,
// and what follows each line of the run's output.
#include "interp/output.h"

#include <string>

void Write_other_value_line(const Value& value) {
  std::string shown;
  Append_display(shown, value);
  Write_run_line(shown);
}

void Check_run_output() {
  if (console.line_by_line) Write_out_lines(console);
  if (console.output_failed) End_run(1);
}
