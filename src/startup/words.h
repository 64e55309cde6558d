// The script's words: splitting the text at white space, and classifying
// every distinct word once (keyword kind, parenthesised, integer value).
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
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
  // An integer whose value was read with the word (arith/limits.h,
  // max_eager_digits); the value of another is read when it is first used.
  bool is_small_integer = false;
  Integer integer;             // the value, when is_small_integer
};

// One position of the word list: which distinct word stands there.
struct Word {
  uint32_t id;
  Word_kind kind;
};

// An allocator that leaves the elements that resize adds unset, for lists
// whose every element is written before it is read: a list made at its
// full size costs no pass over its memory, and pages that nothing writes
// are never touched.
template <typename T>
struct Unset_allocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = Unset_allocator<U>;
  };
  Unset_allocator() = default;
  template <typename U>
  Unset_allocator(const Unset_allocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// The script's words in order.
using Word_list = std::vector<Word, Unset_allocator<Word>>;

// One slot of the dictionary's hash table: a word's id, and the high bits
// of its hash with the word's kind in the lowest four. The top bits pick
// the word's first slot, so the table grows without hashing any text
// again; a word whose bits differ is passed over without reading its text;
// and a word found has its kind at hand.
struct Word_slot {
  uint32_t id_plus_one = 0;  // 0 for an empty slot
  uint32_t tag = 0;          // hash bits, then four bits of kind
};

// Every distinct word of the script, found by text in O(1). The hash
// table is in shards chosen by bits of the hash, so that several threads
// can fill it at once (one shard when one thread made it). Each is a
// table of its own: open addressing, a power of two in size.
struct Word_dictionary {
  std::vector<Word_info> infos;                 // by id
  std::vector<std::vector<Word_slot>> shards;
  // The values of the integer words that are not small, by id, once read.
  std::unordered_map<uint32_t, Integer> numbers;
};

// The id of the word with these bytes, or no_word.
uint32_t Find_word(const Word_dictionary& dictionary, std::string_view text);

// Splits valid UTF-8 into words, which replace what words and the
// dictionary held. The views point into text, which must outlive both. A long
// text is cut into pieces of about piece_bytes at white space (by default
// one piece for each processor, of a megabyte at least), split at once
// on several threads: the same words, kinds and entries whatever the
// pieces, though entries may be numbered in another order.
void Split_words(std::string_view text, Word_list& words, Word_dictionary& dictionary, size_t piece_bytes = 0);

// Classifies one word by its text. The value of an integer word is read
// only when it is small.
Word_info Classify_word(std::string_view text);
