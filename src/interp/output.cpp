// The display form of values that are neither texts nor small integers,
// and what follows each line of the run's output.
#include "interp/output.h"

#include <string>

#include "arith/fraction.h"

void Write_number_line(const Value& value) {
  // Only print statements write values. A big integer's digits are made
  // once and kept with it.
  if (value.kind == Value_kind::big) {
    const Big_integer& big = Big_of(value);
    if (big.digits.empty() && !Budget_allows(Decimal_bytes(Integer_of(value)))) throw Statement_fault{Fault_code::not_enough_memory};
    return Write_run_line(Big_integer_digits(big));
  }
  std::string shown;
  Append_fraction(shown, Fraction_of(value));
  Write_run_line(shown);
}

void Check_run_output() {
  if (console.line_by_line) Write_out_lines(console);
  // Its line is dropped like every later byte of output: the end of the
  // session says on standard error why.
  if (console.output_failed) throw Statement_fault{Fault_code::output_failed};
}
