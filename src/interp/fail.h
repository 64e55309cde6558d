// The run's output lines, and the one door for error lines: write the
// line, end the run.
#pragma once
#include <string_view>

#include "arith/budget.h"
#include "arith/value.h"
#include "interp/run_state.h"

// Thrown to end the run; carries the exit status.
struct Run_ended {
  int status;
};

// Writes "Error in WHAT" (and ": DETAIL" when there is one, DETAIL being
// detail followed by more), then ends the run with status 1. Allocates
// nothing, so that it can say that memory ran out.
[[noreturn]] void Fail(std::string_view what, std::string_view detail = {}, std::string_view more = {});

// What an error line names for the statement under way: the word of the
// statement that the run is executing, or "file" while the script is
// being read and split.
std::string_view Statement_under_way();

// Ends the run with "Error in WHAT: not enough memory" unless the memory
// budget has room for bytes more.
inline void Need_memory(uint64_t bytes, std::string_view what) {
  if (!Budget_allows(bytes)) Fail(what, "not enough memory");
}

// Ends the run without a line.
[[noreturn]] void End_run(int status);

// Writes a line of the run's output. When standard output can no longer
// be written, nothing can be shown any more: the run ends with status 1.
inline void Write_run_line(std::string_view line) {
  Write_line(console, line);
  if (console.output_failed) End_run(1);
}

// Writes the display form of a value that is no text and no small
// integer as a line of the run's output.
void Write_other_value_line(const Value& value);

// Writes the display form of a value as a line of the run's output. Texts
// and small integers, the common values, go straight into the output
// buffer.
[[gnu::always_inline]] inline void Write_value_line(const Value& value) {
  if (const auto* text = std::get_if<Text>(&value)) {
    Write_line(console, Text_bytes(*text));
  } else if (const auto* integer = std::get_if<Integer>(&value); integer && !integer->big) {
    char* end = Write_small_decimal(Output_room(console, max_small_decimal + 1), integer->small);
    *end++ = '\n';
    Commit_output(console, end);
  } else {
    return Write_other_value_line(value);
  }
  if (console.output_failed) End_run(1);
}
