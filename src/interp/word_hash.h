// How words are found in the dictionary's hash tables: a word's key (its
// first eight bytes and its hash), and the slots of a table. Shared by the
// splitting that fills the tables and the run that looks words up.
#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/limits.h"
#include "interp/dictionary.h"

// A word's head is read as one load, its first byte in the low bits.
static_assert(std::endian::native == std::endian::little, "word heads assume a little-endian machine");

inline uint64_t Load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The first eight bytes of the word at p (of one byte at least),
// zero-padded. Bytes past the word are loaded (and masked off) only when
// they are still before end.
inline uint64_t Head_of(const char* p, size_t size, const char* end) {
  const size_t kept = std::min<size_t>(size, 8);
  if (end - p >= 8) return Load8(p) & (~uint64_t{0} >> (64 - 8 * kept));
  uint64_t head = 0;
  std::memcpy(&head, p, kept);
  return head;
}

// Spreads every input bit over the whole result (MurmurHash3's finaliser).
inline uint64_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDULL;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ULL;
  return x ^ (x >> 33);
}

inline constexpr uint64_t size_factor = 0x9E3779B97F4A7C15ULL;

// The hash of a word of up to eight bytes: its head and size are all of it.
inline uint64_t Short_hash(uint64_t head, size_t size) { return Mix(head ^ (size * size_factor)); }

// The hash of a word longer than eight bytes: the rest of its text counts
// too, read in whole loads (the last one overlapping the one before).
inline uint64_t Long_hash(uint64_t head, std::string_view text) {
  uint64_t h = head ^ (text.size() * size_factor);
  for (size_t i = 8; i < text.size(); i += 8) {
    h = (h ^ Load8(text.data() + std::min(i, text.size() - 8))) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 32;
  }
  return Mix(h);
}

// Equality of two texts; short ones are compared in whole loads
// (overlapping, never past either text) instead of a call.
inline bool Same_text(std::string_view a, std::string_view b) {
  const size_t size = a.size();
  if (size != b.size()) return false;
  if (size > 16) return std::memcmp(a.data(), b.data(), size) == 0;
  if (size >= 8)
    return Load8(a.data()) == Load8(b.data()) && Load8(a.data() + size - 8) == Load8(b.data() + size - 8);
  const auto Load4 = [](const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  };
  if (size >= 4)
    return Load4(a.data()) == Load4(b.data()) && Load4(a.data() + size - 4) == Load4(b.data() + size - 4);
  for (size_t i = 0; i < size; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// A word cut from a text, with what finding it in the table takes.
struct Key {
  std::string_view text;
  uint64_t head;  // its first eight bytes
  // Its hash: the high half picks its first slot, the low one its shard
  // (bits 0 to 15) and the bits a slot keeps of it (from bit 16 on).
  uint64_t hash;
};

// The key of a word lying in a buffer that ends at end.
inline Key Key_of(std::string_view text, const char* end) {
  const uint64_t head = Head_of(text.data(), text.size(), end);
  const uint64_t hash = text.size() <= 8 ? Short_hash(head, text.size()) : Long_hash(head, text);
  return Key{text, head, hash};
}

// The shard of the dictionary that holds the words of this hash, out of
// shard_count: its low bits scaled, which the place in a shard's table
// does not depend on.
inline size_t Shard_of(uint64_t hash, size_t shard_count) { return ((hash & 0xFFFF) * shard_count) >> 16; }

// The first slot to look at for a hash: its top bits, scaled to the table,
// so that words lie in the table about in the order of their hashes.
inline size_t Home(size_t table_size, uint64_t hash) { return ((hash >> 32) * table_size) >> 32; }

// A script has at most 2^30 + 1 words (a byte and a space each), so a
// table's ids plus one take 31 bits at most, and leave one for the hash.
static_assert(max_script_bytes / 2 + 1 + keyword_count < (uint64_t{1} << 31), "a slot has room for a hash bit");

// A table for this many words, at most 2/3 full, empty.
inline Word_table Table_for(size_t word_count) {
  Word_table table;
  table.slots.assign(word_count + word_count / 2 + 16, 0);
  table.id_bits = static_cast<uint32_t>(std::bit_width(keyword_count + word_count));
  return table;
}

// A slot's bits of the hash, and whether a slot holds a word of this hash.
inline uint32_t Hash_bits(const Word_table& table, uint64_t hash) {
  return static_cast<uint32_t>(hash >> 16) << table.id_bits;
}
inline uint32_t Slot_of(const Word_table& table, uint32_t local_id, uint64_t hash) {
  return Hash_bits(table, hash) | (local_id + 1);
}
inline bool Same_hash(const Word_table& table, uint32_t slot, uint64_t hash) {
  return ((slot ^ Hash_bits(table, hash)) >> table.id_bits) == 0;
}
inline uint32_t Local_id(const Word_table& table, uint32_t slot) { return (slot & ((uint32_t{1} << table.id_bits) - 1)) - 1; }

// The dictionary's id of one of a table's ids.
inline uint32_t Global_id(const Word_table& table, uint32_t local_id) {
  return local_id < keyword_count ? local_id : local_id - keyword_count + table.first_id;
}
