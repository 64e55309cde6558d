// Every way a run can end with an error line: a code for each, and the
// one table of their lines beside the codes. A line is "Error in WHAT",
// then ": " and the detail when there is one; "@" in a detail stands for
// a text the fault carries (a variable's name, the text at fault).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// X(code, what, detail): an empty what is the name of the statement or
// operator at fault, given where the fault is raised.
#define GLORP_FAULTS(X)                                                                 \
  X(refused_types, "", "")                              /* + - * on operands refused */ \
  X(killer_bee, "/ Killer Bee", "")                     /* / on operands refused */     \
  X(too_short, "/", "_shyan_ variable is too short")                                    \
  X(division_by_zero, "/", "division by zero")                                          \
  X(not_an_integer, "", "@ is not an integer")                                          \
  X(not_a_variable, "", "@ is not a variable")                                          \
  X(result_too_large, "", "result is too large")                                        \
  X(number_too_large, "", "number is too large")                                        \
  X(not_enough_memory, "", "not enough memory")                                         \
  X(missing_right_operand, "", "missing right operand")                                 \
  X(missing_value, "", "missing value")                                                 \
  X(nothing_to_print, "owo", "")                                                        \
  X(read_not_integer, "uwu", "man, you are in the mute")                                \
  X(no_input, "uwu", "no input")                                                        \
  X(input_too_long, "uwu", "input is too long")                                         \
  X(input_failed, "", "cannot read standard input: @")                                  \
  X(input_not_utf8, "uwu", "input is not UTF-8 text")                                   \
  X(wow, "_wow_", "go read docs u clown")                                               \
  X(no_open_glorp, "_Qo_", "no _Glorp_ is open")                                        \
  X(too_many_glorps, "_Glorp_", "too many _Glorp_ are open")                            \
  X(too_many_qos, "_Qo_", "too many _Qo_ are waiting")                                  \
  X(output_failed, "", "cannot write standard output")                                  \
  X(no_path, "file", "no path given")                                                   \
  X(path_too_long, "file", "path is too long")                                          \
  X(unreadable_script, "file", "cannot read @: @")                                      \
  X(script_not_utf8, "file", "@ is not UTF-8 text")

enum class Fault_code : uint8_t {
#define GLORP_FAULT_CODE(code, what, detail) code,
  GLORP_FAULTS(GLORP_FAULT_CODE)
#undef GLORP_FAULT_CODE
};

constexpr size_t fault_code_count = 0
#define GLORP_FAULT_COUNT(code, what, detail) +1
    GLORP_FAULTS(GLORP_FAULT_COUNT)
#undef GLORP_FAULT_COUNT
    ;

struct Fault_line {
  std::string_view what;    // empty: the statement's or operator's own name
  std::string_view detail;  // "@" where the fault's text goes
};

inline constexpr Fault_line fault_lines[] = {
#define GLORP_FAULT_LINE(code, what, detail) {what, detail},
    GLORP_FAULTS(GLORP_FAULT_LINE)
#undef GLORP_FAULT_LINE
};

inline constexpr const Fault_line& Line_of(Fault_code code) { return fault_lines[static_cast<size_t>(code)]; }

// The fault's line without "Error in ": name stands for an empty what,
// text for each "@" of the detail (a variable's name, the text at fault).
// The error door writes the same line piece by piece, allocating nothing.
std::string Fault_line_text(Fault_code code, std::string_view name, std::string_view text = {},
                            std::string_view second_text = {});

// The code's name as it stands in the code ("division_by_zero"), for
// tests and messages about the run.
std::string_view Fault_name(Fault_code code);
