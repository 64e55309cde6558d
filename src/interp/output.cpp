// The display form of values that are neither texts nor small integers,
// what follows each line of the run's output, and the line for memory
// that ran out.
#include "interp/output.h"

#include <cstdlib>
#include <string>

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

void Check_run_output() {
  if (console.line_by_line) Write_out_lines(console);
  if (console.output_failed) End_run(1);
}
