// Pseudo-terminal runs of the binary under test.
#include "terminal.h"

#include <termios.h>

#include <cstring>
#include <thread>

#include <gtest/gtest.h>

// Turns a Terminal_setup into arguments, an environment and stream choices for Start_child. The
// overloads taking bools fill in a setup and pass it on, so every other setting keeps its default.
// A test either gets a finished run from Run_on_terminal, or starts the child and does the typing,
// reading and finishing itself.
extern char** environ;

namespace {

// The test's environment with TERM set to term, or without TERM, and
// COLUMNS likewise.
std::vector<std::string> Environment_with_term(const std::string& term, const std::string& columns) {
  std::vector<std::string> variables;
  // The inherited values are dropped first, so neither variable can appear twice. Comparing the
  // "=" as well keeps longer names such as TERMINFO.
  for (char** v = environ; *v; ++v)
    if (std::strncmp(*v, "TERM=", 5) != 0 && std::strncmp(*v, "COLUMNS=", 8) != 0) variables.emplace_back(*v);
  if (!term.empty()) variables.push_back("TERM=" + term);
  if (!columns.empty()) variables.push_back("COLUMNS=" + columns);
  return variables;
}

Child_stream On_terminal_or_pipe(bool on_terminal) { return on_terminal ? Stream_terminal() : Stream_pipe(); }

}  // namespace

Child Start_on_terminal(const Terminal_setup& setup) {
  std::vector<std::string> argv = {GLORP_BINARY};
  argv.insert(argv.end(), setup.arguments.begin(), setup.arguments.end());
  std::vector<std::string> environment = Environment_with_term(setup.term, setup.columns);
  // The shell command replaces the whole argument list built above, and reaches the binary through
  // $GLORP.
  if (!setup.shell_command.empty()) {
    argv = {"/bin/sh", "-c", setup.shell_command};
    environment.push_back(std::string("GLORP=") + GLORP_BINARY);
  }
  Child_stream input = On_terminal_or_pipe(setup.input_on_terminal);
  input.nonblocking = setup.nonblocking;
  return Start_child({.argv = std::move(argv),
                      .environment = std::move(environment),
                      .input = input,
                      .output = On_terminal_or_pipe(setup.output_on_terminal),
                      .errors = On_terminal_or_pipe(setup.errors_on_terminal),
                      .time_limit = setup.time_limit,
                      .address_space_kib = setup.address_space_kib,
                      .terminal_columns = setup.terminal_columns});
}

Child Start_on_terminal(bool input_on_terminal, bool output_on_terminal) {
  return Start_on_terminal(Terminal_setup{.input_on_terminal = input_on_terminal,
                                          .output_on_terminal = output_on_terminal});
}

bool Wait_for_raw_mode(Child& process) {
  for (;;) {
    termios modes;
    // A failed tcgetattr counts as not ready yet and is tried again. The deadline is checked after
    // the mode, so even a late call looks at the terminal once.
    if (tcgetattr(process.master, &modes) == 0 && !(modes.c_lflag & ICANON)) return true;
    if (std::chrono::steady_clock::now() >= process.deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ADD_FAILURE() << "the terminal stayed in canonical mode";
  return false;
}

Child Run_on_terminal(const Terminal_setup& setup, const std::string& input) {
  Child process = Start_on_terminal(setup);
  // Typed without waiting for raw mode, so the terminal may still be in canonical mode when the
  // input arrives.
  Type(process, input);
  Finish(process);
  return process;
}

Child Run_on_terminal(bool input_on_terminal, bool output_on_terminal, const std::string& input) {
  return Run_on_terminal(Terminal_setup{.input_on_terminal = input_on_terminal,
                                        .output_on_terminal = output_on_terminal},
                         input);
}
