// glorp --check PATH...: loading, placing and writing the check's findings.
#include "startup/check.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/console.h"
#include "base/limits.h"
#include "base/parallel.h"
#include "check/check.h"
#include "interp/run_state.h"
#include "load/cut.h"
#include "load/location.h"
#include "startup/session.h"

namespace {

// The byte offsets of the script's words at the indices (ascending), as
// Word_offsets gives them, without the place of every word: the words of
// pieces of the script are counted on every processor, and only the
// pieces that hold an index are cut word by word.
std::vector<size_t> Offsets_of_words(std::string_view script, const std::vector<size_t>& indices) {
  if (indices.empty()) return {};
  const std::vector<std::string_view> pieces =
      Pieces_of(script, std::max(min_piece_bytes, script.size() / (4 * Processor_count()) + 1));
  // The words before each piece.
  std::vector<size_t> before(pieces.size() + 1, 0);
  Run_in_parallel(pieces.size(), [&](size_t k) { before[k + 1] = Count_words(pieces[k]); });
  for (size_t k = 0; k < pieces.size(); ++k) before[k + 1] += before[k];
  std::vector<size_t> offsets(indices.size(), SIZE_MAX);
  Run_in_parallel(pieces.size(), [&](size_t k) {
    size_t i = static_cast<size_t>(std::lower_bound(indices.begin(), indices.end(), before[k]) - indices.begin());
    if (i == indices.size() || indices[i] >= before[k + 1]) return;
    size_t word = before[k];
    For_each_word(pieces[k], [&](const char* start, const char*) {
      for (; i < indices.size() && indices[i] == word; ++i) offsets[i] = static_cast<size_t>(start - script.data());
      ++word;
    });
  });
  // An index past the last word has no offset.
  std::erase(offsets, SIZE_MAX);
  return offsets;
}

// ", if the line read at L:C is an integer" for the reads a finding holds
// on, or nothing.
std::string Conditions_text(std::string_view script, const std::vector<size_t>& reads) {
  if (reads.empty()) return {};
  const std::vector<size_t> offsets = Offsets_of_words(script, reads);
  Line_cursor cursor{script};
  std::string text = reads.size() == 1 ? ", if the line read at " : ", if the lines read at ";
  for (size_t i = 0; i < offsets.size(); ++i) {
    if (i > 0) text += i + 1 == offsets.size() ? " and " : ", ";
    const Place place = Place_of(cursor, offsets[i]);
    text += std::to_string(place.line) + ":" + std::to_string(place.column);
  }
  return text + (reads.size() == 1 ? " is an integer" : " are integers");
}

}  // namespace

int Check_scripts(const std::vector<Script_source>& scripts) {
  const size_t width = isatty(1) ? Terminal_columns(1) : 0;
  // Error lines of scripts that cannot be loaded go to standard error.
  Open_check_console();
  int status = 0;
  for (const Script_source& source : scripts) {
    const std::string& path = source.path;
    std::string report;
    const int loaded = With_loaded_script(source, [&](std::string_view script) {
      // A first line "#!..." names the interpreter for the system: its
      // words are passed over, and none of them is a finding.
      const size_t first = script.starts_with("#!") ? Count_words(script.substr(0, script.find('\n'))) : 0;
      const std::vector<Finding> findings = Check_words(file_words, word_dictionary, first);
      std::vector<size_t> indices;
      for (const Finding& finding : findings) indices.push_back(finding.index);
      const std::vector<size_t> offsets = Offsets_of_words(script, indices);
      Line_cursor cursor{script};
      for (size_t i = 0; i < findings.size(); ++i) {
        const Finding& finding = findings[i];
        std::string message(finding.kind == Finding_kind::error     ? "error: "
                            : finding.kind == Finding_kind::warning ? "warning: "
                                                                    : "note: ");
        message += finding.message;
        message += Conditions_text(script, finding.conditions);
        if (!finding.why.empty()) message += ": " + finding.why;
        report += Place_note(path, cursor, offsets[i], message, width);
      }
      if (!findings.empty()) status = std::max(status, 1);
    });
    if (loaded != 0) status = 2;
    // A report cut short is no report: its findings are not all told.
    if (!Write_report(report)) return 2;
  }
  return status;
}
