// The word places of a text as glorp cuts it, for the page: a small
// WebAssembly module of its own, so that the page's highlighting and marks
// find the same words as a run, without starting glorp.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "load/cut.h"

namespace {

std::vector<uint32_t> places;

// The offset in UTF-16 code units, as the page counts, of each byte
// boundary from the last one found: a four-byte character is two units,
// every other character one.
struct Unit_counter {
  const char* at;
  uint32_t units = 0;
  uint32_t Units_to(const char* p) {
    for (; at < p; ++at) {
      const auto c = static_cast<unsigned char>(*at);
      if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    }
    return units;
  }
};

// The one call into the loader's cutting: every word's start and end.
template <typename Cut>
void Cut_words(std::string_view text, Cut cut) {
  For_each_word(text, cut);
}

}  // namespace

extern "C" {

// Room for a text of size bytes, written by the page before the cut.
char* Text_room(uint32_t size) {
  static std::vector<char> room;
  room.resize(size + 1);
  return room.data();
}

// Cuts the size bytes at text: the start and end of each word in UTF-16
// units, two numbers a word, at Places(); returns the count of numbers.
uint32_t Cut_text(const char* text, uint32_t size) {
  places.clear();
  Unit_counter counter{text};
  Cut_words(std::string_view(text, size), [&](const char* start, const char* stop) {
    places.push_back(counter.Units_to(start));
    places.push_back(counter.Units_to(stop));
  });
  return static_cast<uint32_t>(places.size());
}

const uint32_t* Places() { return places.data(); }

}
