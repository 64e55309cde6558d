// The check's warnings before a run at a terminal: a learner sees that a
// misspelt keyword did nothing before the script's output, not never.
#pragma once
#include <string>
#include <string_view>

// Shown at most, before "and N more: glorp --check PATH".
constexpr size_t first_findings_shown = 5;

// A run waits for the check at most this long: past it the run starts
// without the warnings. The walk of a few thousand words takes well under
// a millisecond, but one of nested repeats can take seconds.
constexpr int first_findings_wait_ms = 80;

// A script is checked before its run only up to these sizes: splitting
// and walking more words than this would not fit in the wait anyway.
constexpr size_t first_findings_max_words = 200000;
constexpr size_t first_findings_max_bytes = size_t{2} << 20;

// The report of the warnings of the loaded script (the run state's word
// list), as "PATH:LINE:COL: warning: MESSAGE" notes fitted to width
// columns, at most first_findings_shown of them and then the line of how
// many more and the command that shows them all.
// Empty for a script without warnings or past the sizes above.
std::string First_findings_report(std::string_view script, std::string_view shown_path, std::string_view command,
                                  size_t width);

// Writes that report on standard error when it is a terminal and the
// run was not asked to be quiet; called between loading and running. The
// check runs in a child process, so that a walk past the wait is simply
// ended.
// from_words: the script is the words given with -e.
void Show_first_findings(std::string_view script, std::string_view shown_path, bool from_words);

// The text as one word of a shell command: as it is when it holds only
// characters that no shell reads specially, else between single quotes,
// each single quote in it written '\''.
std::string Shell_word(std::string_view text);

// The command that checks the script at path, as the report's last line
// names it ("glorp --check -e WORDS" for words given with -e).
std::string Check_command(std::string_view path, bool from_words);

// Set from the command line: --quiet turns the report off.
extern bool first_findings_quiet;
