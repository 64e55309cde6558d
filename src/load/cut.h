// Cutting a text into words at white space, 64 bytes at a time.
#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The white space of the 64 bytes at block (or of fewer, from block to end):
// bit i is set when byte i belongs to a white-space character. A non-ASCII
// one can run past the block; its bits beyond go to carry, for the next.
uint64_t Space_mask(const char* block, const char* end, uint64_t& carry);

// Calls cut(start, stop) for every word of the text, in order. The text is
// read 64 bytes at a time: the words' starts and ends are the changes
// between white space and the rest in the block's mask.
template <typename Cut>
void For_each_word(std::string_view text, Cut cut) {
  const char* end = text.data() + text.size();
  const char* word = nullptr;  // the start of a word not yet ended
  uint64_t carry = 0;
  uint64_t space_before = 1;   // the text starts as if after white space
  for (const char* block = text.data(); block < end; block += std::min<size_t>(64, end - block)) {
    const uint64_t space = Space_mask(block, end, carry);
    const uint64_t before = (space << 1) | space_before;
    space_before = space >> 63;
    for (uint64_t changes = space ^ before; changes != 0; changes &= changes - 1) {
      const char* at = block + std::countr_zero(changes);
      if (word == nullptr) {
        word = at;
      } else {
        cut(word, at);
        word = nullptr;
      }
    }
  }
  if (word != nullptr) cut(word, end);
}

// The end of the word that starts at p: the first white space after it,
// or end.
const char* Word_end(const char* p, const char* end);

// The number of words of the text.
size_t Count_words(std::string_view text);

// The text cut into pieces of piece_bytes or a little more, each cut
// between two words.
std::vector<std::string_view> Pieces_of(std::string_view text, size_t piece_bytes);
