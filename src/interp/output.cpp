// The display form of values that are neither texts nor small integers,
// what follows each line of the run's output, and the line for memory
// that ran out.
#include "interp/output.h"

#include <cstdlib>
#include <string>

#include "arith/fraction.h"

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
  // Only print statements write values. A big integer's digits are made
  // once and kept with it.
  if (value.kind == Value_kind::big) {
    const Big_integer& big = Big_of(value);
    if (big.digits.empty()) Need_memory(Decimal_bytes(Integer_of(value)), "owo");
    return Write_run_line(Big_integer_digits(big));
  }
  std::string shown;
  Append_fraction(shown, Fraction_of(value));
  Write_run_line(shown);
}

void Check_run_output() {
  if (console.line_by_line) Write_out_lines(console);
  if (console.output_failed) End_run(1);
}
