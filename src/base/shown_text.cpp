// Untrusted text shown on a terminal, its controls as visible escapes.
#include "base/shown_text.h"

#include "base/utf8.h"

namespace {

constexpr char hex_lower[] = "0123456789abcdef";
constexpr char hex_upper[] = "0123456789ABCDEF";

bool Is_escaped_code_point(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

void Append_byte_escape(std::string& out, unsigned char byte) {
  out += "\\x";
  out.push_back(hex_lower[byte >> 4]);
  out.push_back(hex_lower[byte & 0xF]);
}

}  // namespace

void Append_shown_text(std::string& out, std::string_view untrusted) {
  const char* p = untrusted.data();
  const char* const end = p + untrusted.size();
  while (p < end) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(*p++);
      continue;
    }
    const int length = Sequence_at(p, end);
    // Sequence_at gives 1 for ASCII, 0 for an invalid byte and -1 for a sequence cut off by end;
    // stepping one byte each time turns a cut-off E2 82 into \xe2 and then \x82.
    if (length <= 1) {  // a control, DEL or a byte of no well-formed sequence
      Append_byte_escape(out, byte);
      ++p;
      continue;
    }
    const char* const start = p;
    // Decoding checks nothing itself and relies on the length of at least 2 found above; it moves
    // p, so start keeps where the bytes to copy begin.
    const char32_t c = Decode_code_point(p);
    if (!Is_escaped_code_point(c)) {
      out.append(start, static_cast<size_t>(p - start));
      continue;
    }
    out += "<U+";
    // Four digits are enough, since the highest code point escaped is U+2069.
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(hex_upper[(c >> shift) & 0xF]);
    out.push_back('>');
  }
}
