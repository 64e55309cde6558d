// The one door for error lines: write the line, end the run.
#pragma once
#include <string_view>

// Thrown to end the run; carries the exit status.
struct Run_ended {
  int status;
};

// Writes "Error in WHAT" (and ": DETAIL" when there is one), then ends the
// run with status 1.
[[noreturn]] void Fail(std::string_view what, std::string_view detail = {});

// Ends the run without a line.
[[noreturn]] void End_run(int status);
