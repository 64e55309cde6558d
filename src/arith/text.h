// Text values: views into the script or into shared, append-only buffers,
// so that cutting a text never copies it and growing it copies only what
// is added.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "arith/text_index.h"
#include "base/budget.h"
#include "base/copy_bytes.h"
#include "base/handle.h"
#include "base/limits.h"
#include "base/word.h"

// Bytes in one block of the C allocator, counted in the budget, with
// room past them that appends fill.
struct Byte_room {
  Counted_array<char> block;  // its size is the room's
  uint64_t size = 0;          // bytes in use
};

inline uint64_t Room_left(const Byte_room& room) { return room.block.size() - room.size; }

// Makes the room at least bytes long (throws std::bad_alloc, with the room
// as it was, when that is refused).
inline void Reserve(Byte_room& room, uint64_t bytes) {
  if (bytes > room.block.size()) room.block.resize(bytes);
}

// Appends bytes or n spaces where there is room for them.
inline void Append_to_room(Byte_room& room, std::string_view bytes) {
  Copy_bytes(room.block.data() + room.size, bytes.data(), bytes.size());
  room.size += bytes.size();
}
inline void Append_spaces_to_room(Byte_room& room, uint64_t n) {
  std::memset(room.block.data() + room.size, ' ', n);
  room.size += n;
}

// Bytes that texts share. Bytes are only ever appended, never changed, so
// every text that views a part of the buffer keeps its value.
struct Text_buffer {
  mutable uint32_t refs = 1;
  Byte_room bytes;
  Code_point_index code_points;
};


// Not yet looked for: the script word with a text's bytes is found when
// first needed, and kept with the text.
constexpr uint32_t unsought_word = no_word - 1;

struct Text {
  Handle<Text_buffer> buffer;           // empty: the bytes are at fixed
  const char* fixed = nullptr;          // bytes that outlive the run (the script)
  uint64_t offset = 0;                  // start within the buffer
  uint32_t size = 0;                    // bytes
  uint32_t length = 0;                  // code points
  mutable uint32_t word = unsought_word;  // the script word with these bytes, no_word for none
};

inline std::string_view Text_bytes(const Text& t) {
  const char* start = t.buffer ? t.buffer->bytes.block.data() + t.offset : t.fixed;
  return {start, t.size};
}

// The bytes of the script's words, which fixed texts view: their code
// points are indexed, as cuts need them, once for every text.
void Set_fixed_text_region(std::string_view region);

// A text owning a copy of valid UTF-8 bytes (a line read, for example).
Text Text_from_bytes(std::string_view bytes);

// a followed by b; a followed by n spaces; a repeated n times (n >= 0).
// The caller has checked the result size against the limits; memory that
// the budget refuses throws std::bad_alloc before it is allocated. A
// buffer that grows in place doubles its room, or takes just what it needs
// when the budget has no room for more.
Text Text_concatenate(const Text& a, const Text& b);
Text Text_pad(const Text& a, uint64_t n);
Text Text_repeat(const Text& a, uint64_t n);

// The first n code points of a, and the last n (n <= a.length).
Text Text_first(const Text& a, uint64_t n);
Text Text_last(const Text& a, uint64_t n);

// The same in a's place, for a text that its holder alone changes: a
// followed by b, or by n spaces (checked as above); a cut to its first
// or last n code points.
void Text_append(Text& a, const Text& b);
void Text_append_spaces(Text& a, uint64_t n);
void Text_keep_first(Text& a, uint64_t n);
void Text_keep_last(Text& a, uint64_t n);

// Where n more bytes of a go in place: after a, when a ends its buffer
// (or is the only text of it, whose bytes past a are then dropped) and
// the buffer has room for them within the text limit; null otherwise.
// What a holder alone changes, as above.
inline char* Room_after(Text& a, uint64_t n) {
  if (!a.buffer) return nullptr;
  Byte_room& room = a.buffer->bytes;
  const uint64_t end = a.offset + a.size;
  if ((end != room.size && !a.buffer.Sole()) || room.block.size() - end < n || a.size + n > max_text_bytes)
    return nullptr;
  if (end != room.size) {
    room.size = end;
    Cut_index(a.buffer->code_points, end);
  }
  return room.block.data() + end;
}

// The same, making the room first: in a's buffer or in a copy of a.
char* Make_room_after(Text& a, uint64_t n);

// Takes in the n bytes, of length code points, written at Room_after(a, n).
inline void Grow_into_room(Text& a, uint64_t n, uint64_t length) {
  a.buffer->bytes.size += n;
  a.size += static_cast<uint32_t>(n);
  a.length += static_cast<uint32_t>(length);
  a.word = unsought_word;
}
