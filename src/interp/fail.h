// The run's output lines, and the one door for error lines: write the
// line, end the run.
#pragma once
#include <string_view>

#include "arith/value.h"

// Thrown to end the run; carries the exit status.
struct Run_ended {
  int status;
};

// Writes "Error in WHAT" (and ": DETAIL" when there is one), then ends the
// run with status 1.
[[noreturn]] void Fail(std::string_view what, std::string_view detail = {});

// Writes a line of the run's output. When standard output can no longer
// be written, nothing can be shown any more: the run ends with status 1.
void Write_run_line(std::string_view line);

// Writes the display form of a value as a line of the run's output.
void Write_value_line(const Value& value);

// Ends the run without a line.
[[noreturn]] void End_run(int status);
