// Line starts, positions and offsets of a document's text.
#include "lsp/document.h"

#include <algorithm>

namespace {

// The units of the character whose first byte is b, and its byte length.
size_t Character_bytes(unsigned char b) {
  if (b < 0x80) return 1;
  if (b >= 0xF0) return 4;
  if (b >= 0xE0) return 3;
  if (b >= 0xC0) return 2;
  return 1;  // a continuation byte alone: one unit, as a replaced byte
}

size_t Character_units(unsigned char b, Position_encoding encoding) {
  if (encoding == Position_encoding::utf8) return Character_bytes(b);
  return b >= 0xF0 ? 2 : 1;
}

// The end of the line that starts at start: its line end's first byte.
size_t Line_end(std::string_view text, const std::vector<size_t>& line_starts, size_t line) {
  if (line + 1 >= line_starts.size()) return text.size();
  size_t end = line_starts[line + 1];
  if (end > 0 && text[end - 1] == '\n') --end;
  if (end > line_starts[line] && text[end - 1] == '\r') --end;
  return end;
}

}  // namespace

namespace {

// Whether a line starts after the byte at i: a "\n", or a "\r" that no
// "\n" follows.
bool Ends_line(std::string_view text, size_t i) {
  return text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
}

}  // namespace

std::vector<size_t> Line_starts(std::string_view text) {
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < text.size(); ++i)
    if (Ends_line(text, i)) starts.push_back(i + 1);
  return starts;
}

void Replace_text(std::string& text, std::vector<size_t>& line_starts, size_t from, size_t to, std::string_view with) {
  // Whether a line starts after a byte depends on that byte and the next:
  // the starts after the byte before the change up to one past its end are
  // found again ("\r" before it and "\n" at its start make one line end).
  const size_t first_byte = from == 0 ? 0 : from - 1;
  const auto first = std::upper_bound(line_starts.begin(), line_starts.end(), first_byte);
  const auto last = std::upper_bound(first, line_starts.end(), to + 1);
  text.replace(from, to - from, with);
  const size_t scan_end = std::min(text.size(), from + with.size() + 1);
  std::vector<size_t> found;
  for (size_t i = first_byte; i < scan_end; ++i)
    if (Ends_line(text, i)) found.push_back(i + 1);
  // The starts past the change move by its size (unsigned: a shrink wraps
  // and comes back).
  const size_t moved = with.size() - (to - from);
  for (auto it = last; it != line_starts.end(); ++it) *it += moved;
  const size_t at = static_cast<size_t>(first - line_starts.begin());
  const size_t kept = static_cast<size_t>(last - first);
  if (found.size() <= kept) {
    std::copy(found.begin(), found.end(), line_starts.begin() + static_cast<ptrdiff_t>(at));
    line_starts.erase(line_starts.begin() + static_cast<ptrdiff_t>(at + found.size()), line_starts.begin() + static_cast<ptrdiff_t>(at + kept));
  } else {
    std::copy(found.begin(), found.begin() + static_cast<ptrdiff_t>(kept), line_starts.begin() + static_cast<ptrdiff_t>(at));
    line_starts.insert(line_starts.begin() + static_cast<ptrdiff_t>(at + kept), found.begin() + static_cast<ptrdiff_t>(kept), found.end());
  }
}

size_t Offset_of(std::string_view text, const std::vector<size_t>& line_starts, Position position,
                 Position_encoding encoding) {
  if (position.line >= line_starts.size()) return text.size();
  const size_t end = Line_end(text, line_starts, position.line);
  size_t at = line_starts[position.line], units = 0;
  while (at < end) {
    const unsigned char b = static_cast<unsigned char>(text[at]);
    const size_t next_units = units + Character_units(b, encoding);
    if (next_units > position.column) break;
    units = next_units;
    at = std::min(end, at + Character_bytes(b));
  }
  return at;
}

Position Position_at(Position_cursor& cursor, size_t offset) {
  const std::vector<size_t>& starts = cursor.line_starts;
  if (offset < starts[cursor.line] || (cursor.line + 1 < starts.size() && offset >= starts[cursor.line + 1])) {
    cursor.line = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
    cursor.offset = starts[cursor.line];
    cursor.column = 0;
  } else if (offset < cursor.offset) {
    cursor.offset = starts[cursor.line];
    cursor.column = 0;
  }
  while (cursor.offset < offset && cursor.offset < cursor.text.size()) {
    const unsigned char b = static_cast<unsigned char>(cursor.text[cursor.offset]);
    cursor.column += Character_units(b, cursor.encoding);
    cursor.offset += Character_bytes(b);
  }
  return {cursor.line, cursor.column};
}

size_t Units_of(std::string_view text, Position_encoding encoding) {
  if (encoding == Position_encoding::utf8) return text.size();
  size_t units = 0;
  for (size_t i = 0; i < text.size(); i += Character_bytes(static_cast<unsigned char>(text[i])))
    units += Character_units(static_cast<unsigned char>(text[i]), encoding);
  return units;
}
