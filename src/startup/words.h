// The script's words: splitting the text at white space, and classifying
// every distinct word once (keyword kind, parenthesised, integer value).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "arith/integer.h"
#include "arith/text.h"

enum class Word_kind : uint8_t {
  other,
  yan, shyan, cheh,          // declarations
  owo, uwu,                  // print, read
  glorp, qo,                 // repeat start and end
  wow,
  plus, minus, times, divide,
  equals,
};

inline bool Is_operator(Word_kind kind) {
  return kind == Word_kind::plus || kind == Word_kind::minus || kind == Word_kind::times ||
         kind == Word_kind::divide;
}

// What is known of a distinct word before the run starts.
struct Word_info {
  std::string_view text;   // a view into the script
  uint32_t length = 0;     // code points
  Word_kind kind = Word_kind::other;
  bool parenthesised = false;  // "(" first and ")" last, two characters at least
  bool is_integer = false;     // by the integer rule
  Integer integer;             // its value, when is_integer
};

// One position of the word list: which distinct word stands there.
struct Word {
  uint32_t id;
  Word_kind kind;
};

// One slot of the dictionary's hash table: a word's id, and the high bits
// of its hash with the word's kind in the lowest four. The top bits pick
// the word's first slot, so the table grows without hashing any text
// again; a word whose bits differ is passed over without reading its text;
// and a word found has its kind at hand.
struct Word_slot {
  uint32_t id_plus_one = 0;  // 0 for an empty slot
  uint32_t tag = 0;          // hash bits, then four bits of kind
};

// Every distinct word of the script, found by text in O(1).
struct Word_dictionary {
  std::vector<Word_info> infos;   // by id
  std::vector<Word_slot> table;   // open addressing, a power of two in size
};

// The id of the word with these bytes, or no_word.
uint32_t Find_word(const Word_dictionary& dictionary, std::string_view text);

// Splits valid UTF-8 into words, appending them to words and filling the
// dictionary. The views point into text, which must outlive both.
void Split_words(std::string_view text, std::vector<Word>& words, Word_dictionary& dictionary);

// Classifies one word by its text.
Word_info Classify_word(std::string_view text);
