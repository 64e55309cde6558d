// The script's words: splitting the text at white space, and classifying
// every distinct word once (keyword kind, parenthesised, integer value).
// A word takes 4 bytes in the list and 6 in the hash tables, and a distinct
// word 16 in the dictionary and 4 in the variable store: 30 bytes a word
// at most beside the script's own, each table sized once from the number
// of words cut. While the script is split, the lists of which words go to
// which table take 4 more, given back as they are used.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/budget.h"
#include "arith/integer.h"
#include "arith/text.h"

// The keywords and operators first: their kinds are their ids.
enum class Word_kind : uint8_t {
  yan, shyan, cheh,          // declarations
  owo, uwu,                  // print, read
  glorp, qo,                 // repeat start and end
  wow,
  plus, minus, times, divide,
  equals,
  other,
};

inline bool Is_operator(Word_kind kind) { return kind >= Word_kind::plus && kind <= Word_kind::divide; }

// Ids below this are the keywords', each the id of its kind, whether the
// script holds it or not; every other word has an id of its own after them.
constexpr uint32_t keyword_count = static_cast<uint32_t>(Word_kind::other);

// One position of the word list: which distinct word stands there.
struct Word {
  uint32_t id;
};

inline Word_kind Kind_of(Word word) { return static_cast<Word_kind>(std::min(word.id, keyword_count)); }

// The same tests on the id alone, for the statement loop.
inline bool Is_other_word(Word word) { return word.id >= keyword_count; }
inline bool Is_operator_word(Word word) {
  return word.id - static_cast<uint32_t>(Word_kind::plus) <= static_cast<uint32_t>(Word_kind::divide) -
                                                                static_cast<uint32_t>(Word_kind::plus);
}

// What is known of a distinct word before the run starts. A small integer
// (one whose value was read with the word, arith/limits.h: max_eager_digits,
// and whose bytes are ASCII) keeps its value here; any other word its
// length in code points and its flags.
struct Word_info {
  uint32_t offset = 0;   // of its bytes in the script; the top bit marks a small integer
  uint32_t size = 0;     // bytes
  uint64_t payload = 0;  // a small integer's value, or length | flags << 32
};

constexpr uint32_t small_integer_mark = uint32_t{1} << 31;
constexpr uint64_t parenthesised_flag = uint64_t{1} << 32;  // "(" first and ")" last, two characters at least
constexpr uint64_t integer_flag = uint64_t{1} << 33;        // an integer by the rule, read when first used

inline bool Is_small_integer(const Word_info& info) { return (info.offset & small_integer_mark) != 0; }
inline int64_t Small_value(const Word_info& info) { return static_cast<int64_t>(info.payload); }
inline bool Is_integer(const Word_info& info) { return Is_small_integer(info) || (info.payload & integer_flag) != 0; }
inline bool Is_parenthesised(const Word_info& info) {
  return !Is_small_integer(info) && (info.payload & parenthesised_flag) != 0;
}
inline uint32_t Length_of(const Word_info& info) {
  return Is_small_integer(info) ? info.size : static_cast<uint32_t>(info.payload);
}
inline uint32_t Offset_of(const Word_info& info) { return info.offset & ~small_integer_mark; }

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

// One hash table of the dictionary: open addressing, sized once for the
// words it was given (at most 5/8 full), each slot 0 when empty, or the id
// of a word plus one in its low id_bits and bits of the word's hash above
// them, so that most other words are passed over without reading their
// entries. Its own ids are keyword ids, or from keyword_count on for the
// words that it added, which the dictionary numbers from first_id on.
struct Word_table {
  std::vector<uint32_t> slots;
  uint32_t id_bits = 0;
  uint32_t first_id = keyword_count;
};

// Every distinct word of the script, found by text in O(1). The hash
// tables are shards chosen by bits of the hash, so that several threads
// can fill them at once (one when one thread made it).
struct Word_dictionary {
  std::string_view text;           // the script: entries lie in it
  Counted_array<Word_info> infos;  // by id
  std::vector<Word_table> shards;
  // The values of the integer words that are not small, by id, once read.
  std::unordered_map<uint32_t, Integer> numbers;
};

inline std::string_view Word_bytes(const Word_dictionary& dictionary, const Word_info& info) {
  return {dictionary.text.data() + Offset_of(info), info.size};
}

// The id of the word with these bytes, or no_word.
uint32_t Find_word(const Word_dictionary& dictionary, std::string_view text);

// Splits valid UTF-8 into words, which replace what words and the
// dictionary held. Entries point into text, which must outlive both. A long
// text is cut into pieces of about piece_bytes at white space (by default
// one piece for each processor, of a megabyte at least), split at once
// on several threads: the same words, kinds and entries whatever the
// pieces, though entries may be numbered in another order. Memory that
// the budget refuses throws std::bad_alloc.
void Split_words(std::string_view text, Word_list& words, Word_dictionary& dictionary, size_t piece_bytes = 0);
