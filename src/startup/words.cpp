// Splitting the script into words and interning each distinct word.
#include "startup/words.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include <sys/mman.h>

#include "arith/integer_rule.h"
#include "startup/utf8.h"

// A word's head is read as one load, its first byte in the low bits.
static_assert(std::endian::native == std::endian::little, "word heads assume a little-endian machine");

namespace {

constexpr uint64_t every_byte = 0x0101010101010101ULL;
constexpr uint64_t high_bits = 0x8080808080808080ULL;

uint64_t Load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Asks for the memory to be backed by 2 MiB pages where the system allows:
// the big arrays here are filled at random places (the table) or in one
// sweep, and 4 KiB pages would cost a page fault every 4 KiB and a TLB
// miss on nearly every probe.
void Prefer_huge_pages(const void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t huge_page = uintptr_t{1} << 21;
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (start + huge_page - 1) & ~(huge_page - 1);
  const uintptr_t last = (start + bytes) & ~(huge_page - 1);
  if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// The first eight bytes of the word at p, zero-padded. Bytes past the word
// are loaded (and masked off) only when they are still before end.
uint64_t Head_of(const char* p, size_t size, const char* end) {
  if (size >= 8) return Load8(p);
  if (end - p >= 8) return Load8(p) & ((uint64_t{1} << (8 * size)) - 1);
  uint64_t head = 0;
  std::memcpy(&head, p, size);
  return head;
}

// Spreads every input bit over the whole result (MurmurHash3's finaliser).
uint64_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDULL;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ULL;
  return x ^ (x >> 33);
}

constexpr uint64_t size_factor = 0x9E3779B97F4A7C15ULL;

// The hash of a word of up to eight bytes: its head and size are all of it.
uint64_t Short_hash(uint64_t head, size_t size) { return Mix(head ^ (size * size_factor)); }

// The hash of any word: past eight bytes the rest of its text counts too,
// read in whole loads (the last one overlapping the one before).
uint64_t Hash(uint64_t head, std::string_view text) {
  if (text.size() <= 8) return Short_hash(head, text.size());
  uint64_t h = head ^ (text.size() * size_factor);
  for (size_t i = 8; i < text.size(); i += 8) {
    h = (h ^ Load8(text.data() + std::min(i, text.size() - 8))) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 32;
  }
  return Mix(h);
}

// Equality of two texts; short ones are compared in whole loads
// (overlapping, never past either text) instead of a call.
bool Same_text(std::string_view a, std::string_view b) {
  const size_t size = a.size();
  if (size != b.size()) return false;
  if (size > 16) return std::memcmp(a.data(), b.data(), size) == 0;
  if (size >= 8)
    return Load8(a.data()) == Load8(b.data()) && Load8(a.data() + size - 8) == Load8(b.data() + size - 8);
  return std::memcmp(a.data(), b.data(), size) == 0;
}

// A word looked up in the table, with what the lookup needs of it.
struct Key {
  std::string_view text;
  uint64_t head;
  uint64_t hash;
};

Key Key_of(std::string_view text, const char* end) {
  const uint64_t head = Head_of(text.data(), text.size(), end);
  return Key{text, head, Hash(head, text)};
}

uint8_t Size_byte(size_t size) { return static_cast<uint8_t>(std::min<size_t>(size, 255)); }
uint16_t Check_of(uint64_t hash) { return static_cast<uint16_t>(hash >> 48); }

// The index of the key's slot: the one holding its word, or the empty one
// where it belongs. text_of(id) gives the text of a word already in the
// table; it is asked only about words longer than eight bytes.
template <typename Text_of>
size_t Probe(const std::vector<Word_slot>& table, const Key& key, Text_of text_of) {
  const size_t mask = table.size() - 1;
  const uint8_t size = Size_byte(key.text.size());
  const uint16_t check = Check_of(key.hash);
  for (size_t i = key.hash & mask;; i = (i + 1) & mask) {
    const Word_slot& slot = table[i];
    if (slot.id_plus_one == 0) return i;
    if (slot.head == key.head && slot.size == size && slot.check == check &&
        (key.text.size() <= 8 || Same_text(text_of(slot.id_plus_one - 1), key.text)))
      return i;
  }
}

// Doubles the table (or makes the first one), placing every word anew.
template <typename Text_of>
void Grow_table(std::vector<Word_slot>& table, Text_of text_of) {
  std::vector<Word_slot> grown;
  const size_t size = table.empty() ? 1024 : table.size() * 2;
  grown.reserve(size);
  Prefer_huge_pages(grown.data(), size * sizeof(Word_slot));
  grown.resize(size);
  const size_t mask = grown.size() - 1;
  for (const Word_slot& slot : table) {
    if (slot.id_plus_one == 0) continue;
    // Only a word longer than its head needs its text to be hashed again.
    const uint64_t hash =
        slot.size <= 8 ? Short_hash(slot.head, slot.size) : Hash(slot.head, text_of(slot.id_plus_one - 1));
    size_t i = hash & mask;
    while (grown[i].id_plus_one != 0) i = (i + 1) & mask;
    grown[i] = slot;
  }
  table = std::move(grown);
}

Word_kind Keyword_kind(std::string_view text) {
  switch (text.size()) {
    case 1:
      switch (text[0]) {
        case '+': return Word_kind::plus;
        case '-': return Word_kind::minus;
        case '*': return Word_kind::times;
        case '/': return Word_kind::divide;
        case '=': return Word_kind::equals;
        default: return Word_kind::other;
      }
    case 3:
      if (text == "owo") return Word_kind::owo;
      if (text == "uwu") return Word_kind::uwu;
      return Word_kind::other;
    case 4:
      return text == "_Qo_" ? Word_kind::qo : Word_kind::other;
    case 5:
      if (text == "_yan_") return Word_kind::yan;
      if (text == "_wow_") return Word_kind::wow;
      return Word_kind::other;
    case 6:
      return text == "_cheh_" ? Word_kind::cheh : Word_kind::other;
    case 7:
      if (text == "_shyan_") return Word_kind::shyan;
      if (text == "_Glorp_") return Word_kind::glorp;
      return Word_kind::other;
    default:
      return Word_kind::other;
  }
}

// True when a text starting with this byte may be an integer: a sign, an
// ASCII digit, or the lead byte of another script's digit. (A word holds no
// white space, so none can lead it.)
bool May_start_integer(char c) {
  return c == '+' || c == '-' || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
}

// For every byte: 1 when it is ASCII white space, 2 when it is the lead
// byte of some non-ASCII white space (U+0085, U+00A0, U+1680, U+2000 and
// on, U+3000), 0 when it never starts white space.
constexpr std::array<uint8_t, 256> space_start = [] {
  std::array<uint8_t, 256> table{};
  for (int c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x1C, 0x1D, 0x1E, 0x1F, 0x20}) table[static_cast<size_t>(c)] = 1;
  for (int c : {0xC2, 0xE1, 0xE2, 0xE3}) table[static_cast<size_t>(c)] = 2;
  return table;
}();

// Byte length of the white-space character at p, 0 when there is none.
size_t Space_at(const char* p, const char* end) {
  const uint8_t start = space_start[static_cast<unsigned char>(*p)];
  return start == 2 ? Word_space_at(p, end) : start;
}

const char* Skip_space(const char* p, const char* end) {
  while (p < end) {
    const size_t space = Space_at(p, end);
    if (space == 0) break;
    p += space;
  }
  return p;
}

// The end of the word that starts at p: the first white space after it,
// or end.
const char* Word_end(const char* p, const char* end) {
  for (;;) {
    // Eight bytes at a time up to the first byte below '!' or above
    // ASCII. The subtraction borrows only out of such a byte, so the
    // lowest mark is exact.
    while (end - p >= 8) {
      const uint64_t chunk = Load8(p);
      const uint64_t marks = ((chunk - 0x21 * every_byte) | chunk) & high_bits;
      if (marks != 0) {
        p += std::countr_zero(marks) / 8;
        break;
      }
      p += 8;
    }
    if (p == end) return end;
    const auto c = static_cast<unsigned char>(*p);
    if (c > 0x20 && c < 0x80) {
      ++p;  // the last few bytes go one at a time
      continue;
    }
    if (space_start[c] != 0 && Space_at(p, end) != 0) return p;
    // Not white space: step over the whole character.
    const size_t step = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    p += std::min(step, static_cast<size_t>(end - p));
  }
}

}  // namespace

uint32_t Find_word(const Word_dictionary& dictionary, std::string_view text) {
  if (dictionary.table.empty()) return no_word;
  const Key key = Key_of(text, text.data() + text.size());
  const auto text_of = [&](uint32_t id) { return dictionary.infos[id].text; };
  const Word_slot& slot = dictionary.table[Probe(dictionary.table, key, text_of)];
  return slot.id_plus_one == 0 ? no_word : slot.id_plus_one - 1;
}

Word_info Classify_word(std::string_view text) {
  Word_info info;
  info.text = text;
  info.length = static_cast<uint32_t>(Count_code_points(text));
  info.kind = Keyword_kind(text);
  info.parenthesised = text.size() >= 2 && text.front() == '(' && text.back() == ')';
  if (!text.empty() && May_start_integer(text.front())) info.is_integer = Parse_integer(text, info.integer);
  return info;
}

void Split_words(std::string_view text, std::vector<Word>& words, Word_dictionary& dictionary) {
  std::vector<Word_slot>& table = dictionary.table;
  std::vector<Word_info>& infos = dictionary.infos;
  // The words met for the first time, classified once splitting is done:
  // then their number is known and infos grows only once.
  std::vector<std::string_view> new_texts;
  const auto first_new = static_cast<uint32_t>(infos.size());
  const auto text_of = [&](uint32_t id) { return id < first_new ? infos[id].text : new_texts[id - first_new]; };
  if (table.empty()) Grow_table(table, text_of);

  const auto Intern = [&](const Key& key) {
    size_t i = Probe(table, key, text_of);
    if (table[i].id_plus_one != 0) return Word{table[i].id_plus_one - 1, table[i].kind};
    const uint32_t id = first_new + static_cast<uint32_t>(new_texts.size());
    if ((size_t{id} + 1) * 2 > table.size()) {
      Grow_table(table, text_of);
      i = Probe(table, key, text_of);
    }
    const Word_kind kind = Keyword_kind(key.text);
    table[i] = Word_slot{key.head, id + 1, Size_byte(key.text.size()), kind, Check_of(key.hash)};
    new_texts.push_back(key.text);
    return Word{id, kind};
  };

  // No reallocation: a script of n bytes has at most (n + 1) / 2 words,
  // and pages of the reserve that no word reaches are never touched.
  words.reserve(words.size() + (text.size() + 1) / 2);
  Prefer_huge_pages(words.data() + words.size(), (words.capacity() - words.size()) * sizeof(Word));
  // Words are cut a batch at a time, their slots fetched ahead while the
  // batch is still being cut, then interned in order.
  constexpr size_t batch_size = 16;
  std::array<Key, batch_size> batch;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    size_t count = 0;
    while (count < batch_size && (p = Skip_space(p, end)) < end) {
      const char* start = p;
      p = Word_end(p, end);
      batch[count] = Key_of(std::string_view(start, static_cast<size_t>(p - start)), end);
      __builtin_prefetch(&table[batch[count].hash & (table.size() - 1)]);
      ++count;
    }
    for (size_t i = 0; i < count; ++i) words.push_back(Intern(batch[i]));
  }

  infos.reserve(infos.size() + new_texts.size());
  Prefer_huge_pages(infos.data() + infos.size(), new_texts.size() * sizeof(Word_info));
  for (std::string_view word : new_texts) infos.push_back(Classify_word(word));
}
