// Word offsets from the loaded script's places, and notes that show a
// place in it the way compilers do, fitted to the terminal's width.
#include "load/location.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "base/shown_text.h"
#include "base/utf8.h"
#include "interp/run_state.h"
#include "load/places.h"

namespace {

// A part of a line as a terminal should show it (base/shown_text.h):
// tabs are kept so that the caret line can follow them.
void Append_shown(std::string& to, std::string_view part) {
  for (size_t tab; (tab = part.find('\t')) != std::string_view::npos; part.remove_prefix(tab + 1)) {
    Append_shown_text(to, part.substr(0, tab));
    to.push_back('\t');
  }
  Append_shown_text(to, part);
}

// The columns that the code point at p takes as a note shows it (a tab
// at most 8, a character shown as an escape its escape's); p moves past
// it.
size_t Shown_width(const char*& p) {
  const auto byte = static_cast<unsigned char>(*p);
  if (byte == '\t') {
    ++p;
    return 8;
  }
  const char* const start = p;
  const char32_t c = byte < 0x80 ? static_cast<char32_t>(*p++) : Decode_code_point(p);
  std::string shown;
  Append_shown_text(shown, std::string_view(start, static_cast<size_t>(p - start)));
  if (shown.size() != static_cast<size_t>(p - start)) return shown.size();
  return static_cast<size_t>(Display_width(c));
}

// Whether the text takes at most room columns.
bool Fits(const char* p, const char* end, size_t room) {
  size_t used = 0;
  while (p < end && used <= room) used += Shown_width(p);
  return used <= room && p >= end;
}

}  // namespace

std::vector<size_t> Word_offsets(std::string_view script, const std::vector<size_t>& indices) {
  std::vector<size_t> offsets;
  if (script.data() != word_dictionary.text.data() || script.size() != word_dictionary.text.size()) return offsets;
  const Word_places& places = Loaded_word_places();
  offsets.reserve(indices.size());
  for (const size_t index : indices)
    if (index < places.size()) offsets.push_back(places[index].offset);
  return offsets;
}

Place Place_of(Line_cursor& cursor, size_t offset) {
  const std::string_view text = cursor.text;
  for (;;) {
    if (cursor.line_end == std::string_view::npos) {
      cursor.line_end = text.find('\n', cursor.line_start);
      if (cursor.line_end == std::string_view::npos) cursor.line_end = text.size();
    }
    if (offset <= cursor.line_end) break;
    ++cursor.line;
    cursor.line_start = cursor.line_end + 1;
    cursor.line_end = std::string_view::npos;
    cursor.counted = cursor.line_start;
    cursor.counted_column = 1;
  }
  if (offset < cursor.counted || cursor.counted < cursor.line_start) {
    cursor.counted = cursor.line_start;
    cursor.counted_column = 1;
  }
  cursor.counted_column += Count_code_points(text.substr(cursor.counted, offset - cursor.counted));
  cursor.counted = offset;
  return {cursor.line, cursor.counted_column};
}

std::string Place_note(std::string_view path, Line_cursor& cursor, size_t offset, std::string_view message,
                       size_t width) {
  const Place place = Place_of(cursor, offset);
  std::string note;
  Append_shown_text(note, path);
  note += ':' + std::to_string(place.line) + ':' + std::to_string(place.column) + ": ";
  Append_shown_text(note, message);
  note.push_back('\n');
  if (width == 0) return note;

  const std::string_view text = cursor.text;
  const char* const line_start = text.data() + cursor.line_start;
  const char* const at = text.data() + offset;
  const char* line_end = text.data() + cursor.line_end;
  if (line_end > at && line_end[-1] == '\r') --line_end;
  // The last column is left free: a terminal may wrap once it is written.
  const size_t room = std::max<size_t>(width, 20) - 1;
  const char* from = line_start;
  const char* to = line_end;
  bool lead = false, trail = false;
  if (!Fits(line_start, line_end, room)) {
    // Up to a third of the room before the place, the rest from it on.
    size_t used = 0;
    from = at;
    while (from > line_start) {
      const char* q = from;
      do --q;
      while (q > line_start && (static_cast<unsigned char>(*q) & 0xC0) == 0x80);
      const char* r = q;
      const size_t w = Shown_width(r);
      if (used + w + 3 > room / 3) {
        lead = true;
        break;
      }
      used += w;
      from = q;
    }
    if (lead) used += 3;
    to = at;
    while (to < line_end) {
      const char* q = to;
      const size_t w = Shown_width(q);
      if (used + w + 3 > room && to > at) {
        trail = true;
        break;
      }
      used += w;
      to = q;
    }
  }
  if (lead) note += "...";
  Append_shown(note, std::string_view(from, static_cast<size_t>(to - from)));
  if (trail) note += "...";
  note.push_back('\n');

  // The caret, under the place: a tab for a tab, as many spaces as each
  // character takes columns for anything else.
  std::string caret(lead ? 3 : 0, ' ');
  for (const char* q = from; q < at;) {
    if (*q == '\t') {
      caret.push_back('\t');
      ++q;
    } else {
      caret.append(Shown_width(q), ' ');
    }
  }
  note += caret + "^\n";
  return note;
}

size_t Terminal_columns(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    char* end = nullptr;
    const long n = std::strtol(columns, &end, 10);
    if (end != columns && *end == '\0' && n > 0 && n < 100000) return static_cast<size_t>(n);
  }
  return 80;
}

int Display_width(char32_t c) {
  // Ranges of characters that terminals show in no column (combining
  // marks, joiners, variation selectors) and in two (East Asian wide and
  // full-width characters, most emoji).
  static constexpr char32_t zero[][2] = {
      {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
      {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
      {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0900, 0x0902},
      {0x093A, 0x093A}, {0x093C, 0x093C}, {0x0941, 0x0948}, {0x094D, 0x094D}, {0x0951, 0x0957},
      {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
      {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F},
      {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0x1F3FB, 0x1F3FF}, {0xE0100, 0xE01EF}};
  static constexpr char32_t wide[][2] = {
      {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x2614, 0x2615},
      {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF},
      {0xA960, 0xA97F}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE10, 0xFE19}, {0xFE30, 0xFE6F},
      {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x16FE0, 0x18AFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004},
      {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F},
      {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};
  const auto In = [c](const auto& ranges) {
    return std::any_of(std::begin(ranges), std::end(ranges), [c](const auto& r) { return c >= r[0] && c <= r[1]; });
  };
  if (c < 0x300) return 1;
  if (In(zero)) return 0;
  if (In(wide)) return 2;
  return 1;
}
