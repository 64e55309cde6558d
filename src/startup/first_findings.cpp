// The warnings written on standard error before a run at a terminal.
#include "startup/first_findings.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/console.h"
#include "base/shown_text.h"
#include "interp/run_state.h"
#include "check/check.h"
#include "load/cut.h"
#include "load/location.h"

bool first_findings_quiet = false;

std::string Shell_word(std::string_view text) {
  const auto Plain = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80 ||
           std::string_view("@%+=:,./-_").find(static_cast<char>(c)) != std::string_view::npos;
  };
  if (!text.empty() && std::all_of(text.begin(), text.end(), Plain)) return std::string(text);
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted.push_back(c);
  }
  return quoted + "'";
}

std::string Check_command(std::string_view path, bool from_words) {
  // Words given with -e are checked again with -e.
  if (from_words) return "glorp --check -e WORDS";
  // The path as a shell takes it back (after "--" when it would read as
  // an option), and, as text from outside, shown safely, as in the notes.
  std::string command = "glorp --check ";
  Append_shown_text(command, (path.starts_with('-') ? "-- " : "") + Shell_word(path));
  return command;
}

std::string First_findings_report(std::string_view script, std::string_view shown_path, std::string_view command,
                                  size_t width) {
  if (file_words.size() > first_findings_max_words || script.size() > first_findings_max_bytes) return {};
  // A first line "#!..." is for the system: none of its words is a finding.
  const size_t first = script.starts_with("#!") ? Count_words(script.substr(0, script.find('\n'))) : 0;
  std::vector<size_t> indices;
  std::vector<const Finding*> warnings;
  const std::vector<Finding> findings = Check_words(file_words, word_dictionary, first);
  // Past a certain error the check only says that the words after it
  // never run: the run's own note of the error says enough.
  size_t end = SIZE_MAX;
  for (const Finding& finding : findings)
    if (finding.kind == Finding_kind::error) end = std::min(end, finding.index);
  size_t count = 0;
  for (const Finding& finding : findings) {
    // A note of where the check stopped is for --check, not for a run.
    if (finding.kind != Finding_kind::warning || finding.index > end) continue;
    if (++count > first_findings_shown) continue;
    warnings.push_back(&finding);
    indices.push_back(finding.index);
  }
  if (count == 0) return {};
  const std::vector<size_t> offsets = Word_offsets(script, indices);
  Line_cursor cursor{script};
  std::string report;
  for (size_t i = 0; i < warnings.size() && i < offsets.size(); ++i)
    report += Place_note(shown_path, cursor, offsets[i], "warning: " + warnings[i]->message, width);
  if (count > first_findings_shown) {
    report += "and " + std::to_string(count - first_findings_shown) + " more: " + std::string(command) + "\n";
  }
  return report;
}

void Show_first_findings(std::string_view script, std::string_view shown_path, bool from_words) {
  if (first_findings_quiet || !isatty(2)) return;
  const std::string command = Check_command(shown_path, from_words);
  if (file_words.size() > first_findings_max_words || script.size() > first_findings_max_bytes) return;
  const size_t width = Terminal_columns(2);
  int ends[2];
  if (pipe(ends) != 0) return;
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return;
  }
  if (child == 0) {
    // The run's handlers of the end signals write its output: the child
    // has none of its own, and simply ends.
    const sigset_t ending = End_signal_set();
    for (int number = 1; number < NSIG; ++number)
      if (sigismember(&ending, number) == 1) signal(number, SIG_DFL);
    close(ends[0]);
    int status = 0;
    try {
      const std::string report = First_findings_report(script, shown_path, command, width);
      for (std::string_view left = report; !left.empty();) {
        const ssize_t put = write(ends[1], left.data(), left.size());
        if (put <= 0) break;
        left.remove_prefix(static_cast<size_t>(put));
      }
    } catch (const std::bad_alloc&) {
      status = 1;
    }
    _exit(status);
  }
  close(ends[1]);
  // What the child wrote counts only when it ended within the wait: a
  // report cut short is not shown.
  std::string report;
  bool whole = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(first_findings_wait_ms);
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{ends[0], POLLIN, 0};
    const int got = poll(&ready, 1, static_cast<int>(left.count()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    char block[4096];
    const ssize_t n = read(ends[0], block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      whole = n == 0;
      break;
    }
    report.append(block, static_cast<size_t>(n));
  }
  close(ends[0]);
  int status = 0;
  if (!whole) kill(child, SIGKILL);
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (whole && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !report.empty())
    std::fwrite(report.data(), 1, report.size(), stderr);
}
