// Text values: views into the script or into shared, append-only buffers,
// so that cutting a text never copies it and growing it copies only what
// is added.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Bytes that texts share. Bytes are only ever appended, never changed, so
// every text that views a part of the buffer keeps its value.
struct Text_buffer {
  std::string bytes;
};

constexpr uint32_t no_word = UINT32_MAX;

struct Text {
  std::shared_ptr<Text_buffer> buffer;  // empty: the bytes are at fixed
  const char* fixed = nullptr;          // bytes that outlive the run (the script)
  uint64_t offset = 0;                  // start within the buffer
  uint32_t size = 0;                    // bytes
  uint32_t length = 0;                  // code points
  uint32_t word = no_word;              // the script word with these bytes, if any
};

inline std::string_view Text_bytes(const Text& t) {
  const char* start = t.buffer ? t.buffer->bytes.data() + t.offset : t.fixed;
  return {start, t.size};
}

// A text owning a copy of valid UTF-8 bytes (a line read, for example).
Text Text_from_string(std::string bytes);

// A text can be extended in place when nothing else views the bytes after
// it: it is the last thing in its buffer, or the only text of its buffer
// (whose bytes past it are then dropped). Once the bytes cut from its front
// outweigh the text, it moves to a buffer of its own instead, so that a
// text cut and grown again and again does not hold ever more memory.
inline bool Can_extend(const Text& a) {
  if (!a.buffer || (a.offset > a.size && a.offset > 4096)) return false;
  return a.offset + a.size == a.buffer->bytes.size() || a.buffer.use_count() == 1;
}

// What a buffer of its own costs beside its bytes: the shared block that
// holds it, and the string's terminating NUL.
constexpr uint64_t buffer_bytes = 64;

// The bytes that a text made of a and extra bytes more must allocate: none
// when a's buffer has room for them after it, otherwise a buffer for the
// whole text.
inline uint64_t Text_new_bytes(const Text& a, uint64_t extra) {
  if (extra == 0) return 0;
  if (Can_extend(a)) {
    const uint64_t needed = a.offset + a.size + extra;
    return needed <= a.buffer->bytes.capacity() ? 0 : needed + 1;
  }
  return a.size + extra + buffer_bytes;
}

// a followed by b; a followed by n spaces; a repeated n times (n >= 0).
// The caller has checked the result size against the limits and the
// memory budget (Text_new_bytes). A buffer that grows in place doubles its
// room, or takes just what it needs when the budget has no room for more.
Text Text_concatenate(const Text& a, const Text& b);
Text Text_pad(const Text& a, uint64_t n);
Text Text_repeat(const Text& a, uint64_t n);

// The first n code points of a, and the last n (n <= a.length).
Text Text_first(const Text& a, uint64_t n);
Text Text_last(const Text& a, uint64_t n);
