// Every distinct word of the script: its entry (where its bytes are, its
// length, whether it is parenthesised or an integer), found by text in
// O(1). Made by splitting the script; read by the run.
#pragma once
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "arith/integer.h"
#include "base/budget.h"
#include "base/word.h"

// What is known of a distinct word before the run starts. A small integer
// (one whose value was read with the word, base/limits.h: max_eager_digits,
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

// One hash table of the dictionary: open addressing, sized once for the
// words it was given (at most 2/3 full), each slot 0 when empty, or the id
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
