// Running glorp on a pseudo-terminal: each standard stream on the
// terminal or on a pipe, typing, and collecting what it writes, all
// within a time limit after which glorp is killed and the test fails.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

struct Terminal_run {
  std::string terminal;  // what glorp wrote to the terminal
  std::string output;    // standard output, when it is a pipe
  std::string errors;    // standard error, when it is a pipe
  int status = -1;       // exit status, or 128 + signal
};

struct Terminal_setup {
  bool input_on_terminal = true;
  bool output_on_terminal = true;
  bool errors_on_terminal = false;
  std::vector<std::string> arguments = {};     // after the program's name
  std::string term = "xterm";                  // TERM for glorp; empty: unset
  std::chrono::milliseconds time_limit{10000};
};

// A glorp process on a terminal that neither echoes what is typed nor
// changes line ends (as long as glorp leaves its modes alone), so that
// what is read from it is exactly what glorp wrote there.
// One that a test leaves without Finish (an assertion failed) is killed.
struct Terminal_process {
  pid_t pid = -1;             // -1 once waited for
  int typing = -1;            // where the test types: the terminal's master or a pipe
  int fds[3] = {-1, -1, -1};  // read ends: terminal master, standard output, standard error
  bool typing_on_terminal = false;
  std::chrono::steady_clock::time_point deadline;

  Terminal_process() = default;
  Terminal_process(Terminal_process&& other) noexcept;
  Terminal_process& operator=(Terminal_process&&) = delete;
  ~Terminal_process();
};

Terminal_process Start_on_terminal(const Terminal_setup& setup);
// Standard error on a pipe, no arguments.
Terminal_process Start_on_terminal(bool input_on_terminal, bool output_on_terminal);

void Type(Terminal_process& process, const std::string& text);

// Reads until what the sink holds ends with text; fails the test when it
// has not by the time limit. Waiting is only a guard against a glorp that
// never writes it: the result does not depend on how fast anything runs.
bool Read_until(Terminal_process& process, Terminal_run& run, std::string Terminal_run::*sink,
                const std::string& text);

// Waits until the terminal is out of canonical mode, as line editing puts
// it while it reads a line: keys typed before would meet the terminal's
// own line editing (Ctrl-D, for one, would be taken as the end of a line).
// Fails the test when that does not happen by the time limit.
bool Wait_for_raw_mode(Terminal_process& process);

// Closes the typing end when it is a pipe, reads everything to the end
// and waits for glorp to exit; at the time limit glorp is killed and the
// test fails.
void Finish(Terminal_process& process, Terminal_run& run);

// Types all of input at once and collects what glorp writes.
Terminal_run Run_on_terminal(bool input_on_terminal, bool output_on_terminal, const std::string& input);
Terminal_run Run_on_terminal(const Terminal_setup& setup, const std::string& input);
