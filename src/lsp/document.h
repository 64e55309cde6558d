// An open document's text and the places in it: LSP positions (a line and
// a column in UTF-16 code units, or in bytes when the client chose UTF-8)
// turned into byte offsets and back, and edits applied to the text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class Position_encoding : uint8_t { utf16, utf8 };

struct Position {
  size_t line = 0, column = 0;
};

// The start of every line of a text: lines end at "\n", "\r\n" or "\r".
std::vector<size_t> Line_starts(std::string_view text);

// Replaces the bytes from..to of the text with others, keeping its line
// starts in step: only the starts near the change are found again, the
// others move by the change's size.
void Replace_text(std::string& text, std::vector<size_t>& line_starts, size_t from, size_t to, std::string_view with);

// The byte offset of a position; a column past its line's end is its end,
// a line past the last is the text's end, and a column inside a character
// (a UTF-16 unit between a surrogate pair's halves) is that character's
// start.
size_t Offset_of(std::string_view text, const std::vector<size_t>& line_starts, Position position,
                 Position_encoding encoding);

// Positions of byte offsets asked for in ascending order, going through
// the text once however many there are.
struct Position_cursor {
  std::string_view text;
  const std::vector<size_t>& line_starts;
  Position_encoding encoding;
  size_t line = 0;
  size_t offset = 0;  // a counted place on that line (its start at first)
  size_t column = 0;  // its column
};

Position Position_at(Position_cursor& cursor, size_t offset);

// The code units of the text in the encoding.
size_t Units_of(std::string_view text, Position_encoding encoding);
