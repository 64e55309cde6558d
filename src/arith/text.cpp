// Building texts: appends in place where the buffer allows, cuts as views.
#include "arith/text.h"

#include <algorithm>

#include "base/budget.h"
#include "base/utf8.h"

namespace {

// The bytes that fixed texts view, and where their code points are, as
// far as cuts needed.
std::string_view fixed_region;
Code_point_index fixed_code_points;

std::string_view Bytes_of(const Text_buffer& buffer) { return {buffer.bytes.block.data(), static_cast<size_t>(buffer.bytes.size)}; }

// Texts shorter than this are cut by a scan of their own bytes.
constexpr uint64_t indexed_text_bytes = 1024;

// The byte offset of a's code point n: in ASCII at once, in a short text
// or near either end by a scan from the nearer end, elsewhere in a long
// text from the index of the bytes it views (whose search and scans cost
// about as much as a scan of two steps).
uint64_t Offset_in(const Text& a, uint64_t n) {
  if (a.size == a.length || a.size < indexed_text_bytes || std::min<uint64_t>(n, a.length - n) <= 2 * code_point_step)
    return Offset_of_code_point(Text_bytes(a), a.length, n);
  if (a.buffer) return Offset_after(a.buffer->code_points, Bytes_of(*a.buffer), a.offset, n) - a.offset;
  // Fixed texts view the script's words.
  const std::string_view region = fixed_region;
  if (a.fixed < region.data() || a.fixed > region.data() + region.size())
    return Offset_of_code_point(Text_bytes(a), a.length, n);
  const auto from = static_cast<uint64_t>(a.fixed - region.data());
  return Offset_after(fixed_code_points, region, from, n) - from;
}

// A text can be extended in place when nothing else views the bytes after
// it: it is the last thing in its buffer, or the only text of its buffer
// (whose bytes past it are then dropped). Once the bytes cut from its front
// outweigh the text, it moves to a buffer of its own instead, so that a
// text cut and grown again and again does not hold ever more memory.
bool Can_extend(const Text& a) {
  if (!a.buffer || (a.offset > a.size && a.offset > 4096)) return false;
  return a.offset + a.size == a.buffer->bytes.size || a.buffer.Sole();
}

// Makes room for extra more bytes after a, which can be extended: its
// buffer then ends with its bytes.
void Make_room_in_text_buffer(const Text& a, uint64_t extra) {
  Byte_room& bytes = a.buffer->bytes;
  if (bytes.size != a.offset + a.size) {
    bytes.size = a.offset + a.size;
    Cut_index(a.buffer->code_points, bytes.size);
  }
  const uint64_t needed = a.offset + a.size + extra;
  if (needed <= bytes.block.size()) return;
  // Twice the room, so that a text grown a bit at a time is copied only a
  // few times; just what is needed when the budget has no room for more.
  const uint64_t doubled = std::max<uint64_t>(needed, 2 * uint64_t{bytes.block.size()});
  Reserve(bytes, Budget_allows(doubled + 1) ? doubled : needed);
}

// A text whose buffer holds a's bytes with room for extra more, ending
// with those bytes, ready for appending.
Text Growable_copy(const Text& a, uint64_t extra) {
  if (Can_extend(a)) {
    Make_room_in_text_buffer(a, extra);
    return a;
  }
  Text t;
  // A new buffer has room for as much again, so that appends that follow
  // fill it in place.
  t.buffer = Make_handle<Text_buffer>();
  const uint64_t needed = a.size + extra, roomy = std::max<uint64_t>(2 * needed, 32);
  Reserve(t.buffer->bytes, Budget_allows(roomy + 1) ? roomy : needed);
  Append_to_room(t.buffer->bytes, Text_bytes(a));
  t.size = a.size;
  t.length = a.length;
  return t;
}

// Makes a, which its holder alone changes, ready for extra more bytes:
// in its buffer, or in a copy.
void Make_growable(Text& a, uint64_t extra) {
  if (Can_extend(a)) Make_room_in_text_buffer(a, extra);
  else a = Growable_copy(a, extra);
}

// Appends b, or n spaces, to t, whose buffer ends with t's bytes and has
// room for them. b is read after the room was made: it may view the very
// buffer that grew, or be t itself.
void Add_text(Text& t, const Text& b) {
  const uint32_t size = b.size, length = b.length;
  Append_to_room(t.buffer->bytes, Text_bytes(b));
  t.size += size;
  t.length += length;
  t.word = unsought_word;
}

void Add_spaces(Text& t, uint64_t n) {
  Append_spaces_to_room(t.buffer->bytes, n);
  t.size = static_cast<uint32_t>(t.size + n);
  t.length = static_cast<uint32_t>(t.length + n);
  t.word = unsought_word;
}

}  // namespace

void Set_fixed_text_region(std::string_view region) {
  fixed_region = region;
  fixed_code_points = Code_point_index{};
}

char* Make_room_after(Text& a, uint64_t n) {
  Make_growable(a, n);
  return Room_after(a, n);
}

Text Text_from_bytes(std::string_view bytes) {
  Text t;
  t.size = static_cast<uint32_t>(bytes.size());
  t.length = static_cast<uint32_t>(Count_code_points(bytes));
  t.buffer = Make_handle<Text_buffer>();
  Reserve(t.buffer->bytes, bytes.size());
  Append_to_room(t.buffer->bytes, bytes);
  return t;
}

Text Text_concatenate(const Text& a, const Text& b) {
  if (b.size == 0) return a;
  if (a.size == 0) return b;
  Text t = Growable_copy(a, b.size);
  Add_text(t, b);
  return t;
}

void Text_append(Text& a, const Text& b) {
  if (b.size == 0) return;
  if (a.size == 0) {
    a = b;
    return;
  }
  Make_growable(a, b.size);
  Add_text(a, b);
}

Text Text_pad(const Text& a, uint64_t n) {
  if (n == 0) return a;
  Text t = Growable_copy(a, n);
  Add_spaces(t, n);
  return t;
}

void Text_append_spaces(Text& a, uint64_t n) {
  if (n == 0) return;
  Make_growable(a, n);
  Add_spaces(a, n);
}

Text Text_repeat(const Text& a, uint64_t n) {
  if (n == 0) return Text{};
  if (n == 1 || a.size == 0) return a;
  const uint64_t total = a.size * n;
  Text t = Growable_copy(a, total - a.size);
  Byte_room& bytes = t.buffer->bytes;
  // Double the copied part until the next copy would pass the total.
  uint64_t done = a.size;
  while (done < total) {
    const uint64_t chunk = std::min(done, total - done);
    Append_to_room(bytes, {bytes.block.data() + t.offset, static_cast<size_t>(chunk)});
    done += chunk;
  }
  t.size = static_cast<uint32_t>(total);
  t.length = static_cast<uint32_t>(a.length * n);
  t.word = unsought_word;
  return t;
}

void Text_keep_first(Text& a, uint64_t n) {
  if (n == a.length) return;
  a.size = static_cast<uint32_t>(Offset_in(a, n));
  a.length = static_cast<uint32_t>(n);
  a.word = unsought_word;
}

void Text_keep_last(Text& a, uint64_t n) {
  if (n == a.length) return;
  const auto skip = Offset_in(a, a.length - n);
  if (a.buffer) a.offset += skip;
  else a.fixed += skip;
  a.size = static_cast<uint32_t>(a.size - skip);
  a.length = static_cast<uint32_t>(n);
  a.word = unsought_word;
}

Text Text_first(const Text& a, uint64_t n) {
  Text t = a;
  Text_keep_first(t, n);
  return t;
}

Text Text_last(const Text& a, uint64_t n) {
  Text t = a;
  Text_keep_last(t, n);
  return t;
}
