// Where a word of a script is, for messages about it: its line and
// column, and a note that shows its line with a caret under it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The byte offsets of the words with the given indices (ascending, equal
// ones allowed) in valid UTF-8, found by cutting the text into words again
// (startup/cut.h): the word list keeps no offsets, so this is done only
// when a message needs one. An index past the last word has no offset.
std::vector<size_t> Word_offsets(std::string_view script, const std::vector<size_t>& indices);

// Finds the lines of offsets asked for in ascending order, going through
// the text once.
struct Line_cursor {
  std::string_view text;   // valid UTF-8
  size_t line = 1;         // the line of line_start, from 1
  size_t line_start = 0;   // the offset where that line starts
};

// "PATH:LINE:COLUMN: MESSAGE", then the line that holds the offset and a
// caret under the offset, each ending in a line feed. The column counts
// code points from 1; lines end at line feeds. A long line is shown in
// part, around the offset. The path, the message and the line are shown
// as a terminal may show untrusted text (base/shown_text.h), tabs of the
// line kept.
std::string Place_note(std::string_view path, Line_cursor& cursor, size_t offset, std::string_view message);
