// Where the code points of long texts are: the byte offset of every
// code_point_step-th code point of a buffer or of the script, made as far
// as cuts have needed, so that cutting a long text that is not all ASCII
// costs a search and a short scan however long the text is.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// Small enough that the scan after the search stays short (at most this
// many code points), large enough that the index takes an eighth of the
// bytes it covers at most.
constexpr uint64_t code_point_step = 64;

struct Code_point_index {
  std::vector<uint64_t> starts;  // starts[i]: byte offset of code point i * code_point_step
  uint64_t bytes = 0;            // the prefix indexed: its bytes
  uint64_t points = 0;           // and its code points
};

// The byte offset, in the valid UTF-8 region, of the code point n places
// after the one that starts at byte from (n places fit in the region).
uint64_t Offset_after(Code_point_index& index, std::string_view region, uint64_t from, uint64_t n);

// Forgets what lies past byte size: the region was cut back to it.
void Forget_past(Code_point_index& index, uint64_t size);
inline void Cut_index(Code_point_index& index, uint64_t size) {
  if (index.bytes > size) Forget_past(index, size);
}
