// The display form of values that are neither texts nor small integers,
// runs of marker lines, and what follows each line of the run's output.
#include "interp/output.h"

#include <algorithm>
#include <cstring>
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

namespace {
// As many marker lines as 64 KiB holds, made the first time they are
// needed.
constexpr size_t block_lines = (1 << 16) / marker_line_bytes.size();
char marker_block[block_lines * marker_line_bytes.size()];
bool marker_block_made = false;
}  // namespace

void Write_marker_lines(uint64_t count) {
  if (!marker_block_made) {
    for (size_t at = 0; at < sizeof marker_block; at += marker_line_bytes.size())
      std::memcpy(marker_block + at, marker_line_bytes.data(), marker_line_bytes.size());
    marker_block_made = true;
  }
  while (count > 0) {
    // What the buffer has room for, or a whole block when it has room for
    // none: writing it hands on the buffer first.
    const size_t room = (output_chunk - console.output_used) / marker_line_bytes.size();
    const size_t lines = static_cast<size_t>(std::min<uint64_t>(count, room > 0 ? std::min(room, block_lines) : block_lines));
    Write_output(console, {marker_block, lines * marker_line_bytes.size()});
    count -= lines;
  }
}

void Check_run_output() {
  if (console.line_by_line) Write_out_lines(console);
  // Its line is dropped like every later byte of output: the end of the
  // session says on standard error why.
  if (console.output_failed) throw Statement_fault{Fault_code::output_failed};
}
