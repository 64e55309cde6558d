// The note under an error line: the failing statement found again in the
// script text. Only an error pays for it.
#include "startup/error_note.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "interp/run_state.h"
#include "startup/location.h"

namespace {

// How much of the statement's words the note's first line shows.
constexpr size_t shown_statement = 100;

// The positions of the words that the statement under the position took,
// in the order they are written: the operator's left word first.
std::vector<size_t> Statement_positions(size_t p) {
  const size_t count = file_words.size();
  const auto Present = [&](size_t i) { return i < count; };
  std::vector<size_t> positions;
  switch (Kind_of(file_words[p])) {
    case Word_kind::yan:
    case Word_kind::shyan:
    case Word_kind::cheh:
      for (size_t i = p; i < p + 4 && Present(i); ++i) positions.push_back(i);
      break;
    case Word_kind::owo:
      positions = {p};
      if (Present(p + 1)) positions.push_back(p + 1);
      break;
    case Word_kind::uwu:
      positions = {p};
      if (Present(p + 1)) {
        positions.push_back(p + 1);
        if (Variable_slot(file_words[p + 1].id) != no_slot && Present(p + 2) &&
            Is_parenthesised(Info(file_words[p + 2])))
          positions.push_back(p + 2);
      }
      break;
    case Word_kind::plus:
    case Word_kind::minus:
    case Word_kind::times:
    case Word_kind::divide:
      positions = {p == 0 ? count - 1 : p - 1, p};
      if (Present(p + 1)) positions.push_back(p + 1);
      break;
    default: positions = {p}; break;
  }
  return positions;
}

// The statement's words joined by spaces, cut when long.
std::string Statement_text(size_t p) {
  std::string text;
  for (const size_t i : Statement_positions(p)) {
    if (!text.empty()) text.push_back(' ');
    text.append(Word_bytes(file_words[i]));
  }
  if (Count_code_points(text) <= shown_statement) return text;
  text.resize(Offset_of_code_point(text, Count_code_points(text), shown_statement));
  return text + "...";
}

}  // namespace

void Note_error_place(std::string_view path, std::string_view script) {
  if (console.output_failed || word_counter >= file_words.size() || !isatty(2)) return;
  // The error line first, then the note under it.
  if (!Flush_output(console)) return;
  const std::vector<size_t> offsets = Word_offsets(script, {word_counter});
  if (offsets.empty()) return;
  Line_cursor cursor{script};
  const std::string note = Place_note(path, cursor, offsets[0], Statement_text(word_counter));
  std::fwrite(note.data(), 1, note.size(), stderr);
}
