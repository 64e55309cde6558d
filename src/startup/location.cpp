// Word offsets found again in the script text, and notes that show a
// place in it the way compilers do.
#include "startup/location.h"

#include <algorithm>

#include "base/shown_text.h"
#include "base/utf8.h"
#include "startup/cut.h"

namespace {

// How much of a long line a note shows: code points before the place and
// from it on.
constexpr size_t shown_before = 60;
constexpr size_t shown_from = 80;

// Moves p past one code point of valid UTF-8.
void Step(const char*& p) {
  if (static_cast<unsigned char>(*p) < 0x80) ++p;
  else Decode_code_point(p);
}

// The text's part from p that holds at most count code points; p moves to
// its end.
std::string_view Take(const char*& p, const char* end, size_t count) {
  const char* start = p;
  for (; p < end && count > 0; --count) Step(p);
  return {start, static_cast<size_t>(p - start)};
}

// A part of a line as a terminal should show it (base/shown_text.h):
// tabs are kept so that the caret line can follow them.
void Append_shown(std::string& to, std::string_view part) {
  for (size_t tab; (tab = part.find('\t')) != std::string_view::npos; part.remove_prefix(tab + 1)) {
    Append_shown_text(to, part.substr(0, tab));
    to.push_back('\t');
  }
  Append_shown_text(to, part);
}

}  // namespace

std::vector<size_t> Word_offsets(std::string_view script, const std::vector<size_t>& indices) {
  std::vector<size_t> offsets;
  offsets.reserve(indices.size());
  size_t index = 0, next = 0;
  For_each_word(script, [&](const char* start, const char*) {
    for (; next < indices.size() && indices[next] == index; ++next)
      offsets.push_back(static_cast<size_t>(start - script.data()));
    ++index;
  });
  return offsets;
}

std::string Place_note(std::string_view path, Line_cursor& cursor, size_t offset, std::string_view message) {
  const std::string_view text = cursor.text;
  for (size_t at = cursor.line_start;;) {
    const size_t line_end = text.find('\n', at);
    if (line_end == std::string_view::npos || line_end >= offset) break;
    ++cursor.line;
    at = cursor.line_start = line_end + 1;
  }
  const char* const line_start = text.data() + cursor.line_start;
  const char* const place = text.data() + offset;
  size_t line_size = text.find('\n', offset);
  line_size = (line_size == std::string_view::npos ? text.size() : line_size) - cursor.line_start;
  const char* line_end = line_start + line_size;
  if (line_end > place && line_end[-1] == '\r') --line_end;

  const std::string_view before(line_start, static_cast<size_t>(place - line_start));
  const size_t column = Count_code_points(before) + 1;
  std::string note;
  Append_shown_text(note, path);
  note += ':' + std::to_string(cursor.line) + ':' + std::to_string(column) + ": ";
  Append_shown_text(note, message);
  note.push_back('\n');

  // The line, cut to a window around the place when it is long.
  std::string_view shown_head = before;
  std::string lead;
  if (column - 1 > shown_before) {
    const char* from = line_start;
    for (size_t skip = column - 1 - shown_before; skip > 0; --skip) Step(from);
    shown_head = std::string_view(from, static_cast<size_t>(place - from));
    lead = "...";
  }
  const char* p = place;
  const std::string_view shown_tail = Take(p, line_end, shown_from);
  std::string head;
  Append_shown(head, shown_head);
  note += lead + head;
  Append_shown(note, shown_tail);
  if (p < line_end) note += "...";
  note.push_back('\n');

  // The caret, under the place: a tab for a tab, a space for any other
  // character shown (an escape takes one for each of its characters).
  std::string caret(lead.size(), ' ');
  const char* q = head.data();
  const char* const head_end = q + head.size();
  while (q < head_end) {
    caret.push_back(*q == '\t' ? '\t' : ' ');
    Step(q);
  }
  note += caret + "^\n";
  return note;
}
