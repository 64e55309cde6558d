// Running glorp on a pseudo-terminal: each standard stream on the
// terminal or on a pipe, TERM as asked, and waiting for line editing to
// take the terminal out of canonical mode.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "child_process.h"

struct Terminal_setup {
  bool input_on_terminal = true;
  bool output_on_terminal = true;
  bool errors_on_terminal = false;
  std::vector<std::string> arguments = {};     // after the program's name
  std::string term = "xterm";                  // TERM for glorp; empty: unset
  std::string columns = {};                    // COLUMNS for glorp; empty: unset
  unsigned short terminal_columns = 0;         // the terminal's own width; 0: none set
  std::chrono::milliseconds time_limit{10000};
  bool nonblocking = false;        // the terminal is left in O_NONBLOCK
  uint64_t address_space_kib = 0;  // when set, the child's RLIMIT_AS
  // When set, run by /bin/sh -c instead of glorp, with $GLORP the path of
  // glorp (and the arguments ignored).
  std::string shell_command = {};
};

// What glorp writes to the terminal is read into the child's terminal,
// what it writes to a pipe into its output or errors.
Child Start_on_terminal(const Terminal_setup& setup);
// Standard error on a pipe, no arguments.
Child Start_on_terminal(bool input_on_terminal, bool output_on_terminal);

// Waits until the terminal is out of canonical mode, as line editing puts
// it while it reads a line: keys typed before would meet the terminal's
// own line editing (Ctrl-D, for one, would be taken as the end of a line).
// Fails the test when that does not happen by the deadline.
bool Wait_for_raw_mode(Child& process);

// Types all of input at once and collects what glorp writes, to its end.
Child Run_on_terminal(bool input_on_terminal, bool output_on_terminal, const std::string& input);
Child Run_on_terminal(const Terminal_setup& setup, const std::string& input);
