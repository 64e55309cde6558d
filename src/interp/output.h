// The run's output lines: texts and the display form of values, written
// into the console's buffer.
#pragma once
#include <cstdint>
#include <string_view>

#include "arith/value.h"
#include "base/fail.h"
#include "interp/run_state.h"

// What an error line names for the statement under way: the word of the
// statement that the run is executing, or "file" while the script is
// being read and split.
std::string_view Statement_under_way();

// After a line of the run's output: on a terminal, hands it on. When
// standard output can no longer be written, nothing can be shown any more:
// the run ends with status 1, through the door of every error.
void Check_run_output();

// Writes a line of the run's output.
inline void Write_run_line(std::string_view line) {
  Write_line(console, line);
  if (console.output_check) Check_run_output();
}

// The line of a "_Qo_" that sends the position back, line end included.
constexpr std::string_view marker_line_bytes = "33333333333333\n";

// Writes count marker lines, copied from a block of them made once, in
// writes as large as the buffer allows: the bytes of a run of marker lines
// that go out together, and of one that meets the buffer's end.
void Write_marker_lines(uint64_t count);

// Writes the marker line: its bytes, line end included, in two stores
// while the buffer has room.
inline void Write_marker_line() {
  static constexpr char marker[16] = "33333333333333\n";
  const size_t used = console.output_used;
  if (used > output_chunk - sizeof marker) [[unlikely]] return Write_marker_lines(1);
  Copy_bytes(console.output.bytes + used, marker, sizeof marker);
  Publish_output(console, used + marker_line_bytes.size());
}

// Writes the display form of a big integer or a fraction as a line of
// the run's output.
void Write_number_line(const Value& value);

// Writes the display form of a value as a line of the run's output. Texts
// and small integers, the common values, go straight into the output
// buffer.
[[gnu::always_inline]] inline void Write_value_line(const Value& value) {
  switch (value.kind) {
    case Value_kind::text: Write_line(console, Text_bytes(Cell_of(value).text)); break;
    case Value_kind::word:
    case Value_kind::number_word: Write_line(console, Word_bytes(word_dictionary, word_dictionary.infos[Word_of(value)])); break;
    case Value_kind::small: {
      char* end = Write_small_decimal(Output_room(console, max_small_decimal + 1), Small_of(value));
      *end++ = '\n';
      Commit_output(console, end);
      break;
    }
    case Value_kind::fraction:
    case Value_kind::big: return Write_number_line(value);
  }
  if (console.output_check) Check_run_output();
}
