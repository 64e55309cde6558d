// Where a word of a script is, for messages about it: its line and
// column, and a note that shows its line with a caret under it, cut to
// the width of the terminal that shows it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The byte offsets in script, the text of the loaded script, of its words
// with the given indices, from the places recorded for it (load/places.h):
// nothing cuts it again. An index past the last word has no offset, and so
// has every index of a text that is not the loaded script's.
std::vector<size_t> Word_offsets(std::string_view script, const std::vector<size_t>& indices);

// Finds the lines and columns of offsets asked for in ascending order,
// going through the text once: many places on one long line cost no more
// than the line.
struct Line_cursor {
  std::string_view text;     // valid UTF-8
  size_t line = 1;           // the line of line_start, from 1
  size_t line_start = 0;     // the offset where that line starts
  size_t line_end = std::string_view::npos;  // where it ends, once found
  size_t counted = 0;        // an offset on that line whose column is known
  size_t counted_column = 1;
};

// The line and column (code points from 1) of the offset; the cursor
// moves to its line. Lines end at line feeds.
struct Place {
  size_t line, column;
};
Place Place_of(Line_cursor& cursor, size_t offset);

// "PATH:LINE:COLUMN: MESSAGE", each ending in a line feed. The path and
// the message are shown as a terminal may show untrusted text
// (base/shown_text.h). With width
// not 0, then the line that holds the offset and a caret under the
// offset: a long line is shown in part, around the offset, so that it
// fits in width columns; wide characters take two columns and combining
// ones none, so that the caret stands under the offset's character.
std::string Place_note(std::string_view path, Line_cursor& cursor, size_t offset, std::string_view message,
                       size_t width = 80);

// The columns of the terminal on file descriptor fd: its own size, else
// COLUMNS, else 80.
size_t Terminal_columns(int fd);

// The columns a terminal gives the code point: 2 for wide characters, 0
// for combining ones and other zero-width characters, else 1.
int Display_width(char32_t c);
