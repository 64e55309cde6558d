// The check's warnings before a run at a terminal: a learner sees that a
// misspelt keyword did nothing before the script's output, not never.
#pragma once
#include <string>
#include <string_view>

// Shown at most, before "and N more: glorp --check PATH".
constexpr size_t first_findings_shown = 5;

// A script is checked before its run only up to these sizes: the walk
// takes time in proportion to the words (and to the steps of the run it
// walks, which the check bounds by the words), and a run must not wait
// for it noticeably. A bigger script starts at once, without the check.
constexpr size_t first_findings_max_words = 50000;
constexpr size_t first_findings_max_bytes = size_t{1} << 20;

// The report of the warnings of the loaded script (the run state's word
// list), as "PATH:LINE:COL: warning: MESSAGE" notes fitted to width
// columns, at most first_findings_shown of them and then the line of how
// many more and how to see them (command empty: no command is named).
// Empty for a script without warnings or past the sizes above.
std::string First_findings_report(std::string_view script, std::string_view shown_path, std::string_view command,
                                  size_t width);

// Writes that report on standard error when it is a terminal and the
// run was not asked to be quiet; called between loading and running.
void Show_first_findings(std::string_view script, std::string_view shown_path);

// Set from the command line: --quiet turns the report off.
extern bool first_findings_quiet;
