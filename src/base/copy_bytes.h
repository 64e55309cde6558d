// Short copies of bytes without a call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies size bytes; a short copy is a few loads and stores that read
// nothing outside the source, instead of a call.
inline void Copy_bytes(char* to, const char* from, size_t size) {
  const auto Move = [&](size_t at, auto chunk) {
    std::memcpy(&chunk, from + at, sizeof chunk);
    std::memcpy(to + at, &chunk, sizeof chunk);
  };
  if (size >= 8 && size <= 16) {
    Move(0, uint64_t{});
    Move(size - 8, uint64_t{});
  } else if (size >= 4 && size < 8) {
    Move(0, uint32_t{});
    Move(size - 4, uint32_t{});
  } else if (size >= 1 && size < 4) {  // an empty text may have no bytes at all
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  } else if (size > 16) {
    std::memcpy(to, from, size);
  }
}
