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

std::vector<size_t> Line_starts(std::string_view text) {
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) starts.push_back(i + 1);
  }
  return starts;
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
