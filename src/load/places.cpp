// Recording where the script's words stand: lines and columns counted
// once over the text as it is cut.
#include "load/places.h"

#include <cstdint>

#include "interp/run_state.h"
#include "load/cut.h"

void Record_word_places(std::string_view text, Word_places& places) {
  places.resize(Count_words(text));
  const char* counted = text.data();  // the line and columns below are those of this byte
  uint32_t line = 1, column = 1, column_utf16 = 1;
  size_t index = 0;
  For_each_word(text, [&](const char* start, const char*) {
    for (; counted < start; ++counted) {
      const auto byte = static_cast<unsigned char>(*counted);
      if (byte == '\n') {
        ++line;
        column = column_utf16 = 1;
      } else if ((byte & 0xC0) != 0x80) {
        // A code point starts here; from four bytes on, it is two UTF-16 units.
        ++column;
        column_utf16 += byte >= 0xF0 ? 2 : 1;
      }
    }
    places[index++] = {static_cast<uint32_t>(start - text.data()), line, column, column_utf16};
  });
}

const Word_places& Loaded_word_places() {
  if (word_places.size() != file_words.size()) Record_word_places(word_dictionary.text, word_places);
  return word_places;
}
