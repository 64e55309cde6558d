// The warnings written on standard error before a run at a terminal.
#include "startup/first_findings.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "interp/run_state.h"
#include "startup/check.h"
#include "startup/cut.h"
#include "startup/location.h"

bool first_findings_quiet = false;

std::string First_findings_report(std::string_view script, std::string_view shown_path, std::string_view command,
                                  size_t width) {
  if (file_words.size() > first_findings_max_words || script.size() > first_findings_max_bytes) return {};
  // A first line "#!..." is for the system: none of its words is a finding.
  const size_t first = script.starts_with("#!") ? Count_words(script.substr(0, script.find('\n'))) : 0;
  std::vector<size_t> indices;
  std::vector<const Finding*> warnings;
  const std::vector<Finding> findings = Check_words(file_words, word_dictionary, first);
  size_t count = 0;
  for (const Finding& finding : findings) {
    if (finding.error) continue;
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
    report += "and " + std::to_string(count - first_findings_shown) + " more";
    if (!command.empty()) report += ": " + std::string(command);
    report += "\n";
  }
  return report;
}

void Show_first_findings(std::string_view script, std::string_view shown_path) {
  if (first_findings_quiet || !isatty(2)) return;
  // Words given with -e have no path to check again.
  const std::string command = shown_path == "-e" ? std::string() : "glorp --check " + std::string(shown_path);
  const std::string report = First_findings_report(script, shown_path, command, Terminal_columns(2));
  if (!report.empty()) std::fwrite(report.data(), 1, report.size(), stderr);
}
