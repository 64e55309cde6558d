// glorp --check PATH...: loading, placing and writing the check's findings.
#include "startup/check.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "base/console.h"
#include "check/check.h"
#include "interp/run_state.h"
#include "startup/cut.h"
#include "startup/location.h"
#include "startup/session.h"

int Check_scripts(const std::vector<std::string>& paths) {
  const size_t width = isatty(1) ? Terminal_columns(1) : 0;
  // Error lines of scripts that cannot be loaded go to standard error.
  Open_check_console();
  int status = 0;
  for (const std::string& path : paths) {
    std::string report;
    const int loaded = With_loaded_script(path, [&](std::string_view script) {
      // A first line "#!..." names the interpreter for the system: its
      // words are passed over, and none of them is a finding.
      const size_t first = script.starts_with("#!") ? Count_words(script.substr(0, script.find('\n'))) : 0;
      const std::vector<Finding> findings = Check_words(file_words, word_dictionary, first);
      std::vector<size_t> indices;
      for (const Finding& finding : findings) indices.push_back(finding.index);
      const std::vector<size_t> offsets = Word_offsets(script, indices);
      Line_cursor cursor{script};
      for (size_t i = 0; i < findings.size(); ++i)
        report += Place_note(path, cursor, offsets[i],
                             (findings[i].error ? "error: " : "warning: ") + findings[i].message, width);
      if (!findings.empty()) status = std::max(status, 1);
    });
    if (loaded != 0) status = 2;
    if (!report.empty() && std::fwrite(report.data(), 1, report.size(), stdout) != report.size()) status = std::max(status, 1);
  }
  if (std::fflush(stdout) != 0) status = std::max(status, 1);
  return status;
}
