// Splitting the script into words and interning each distinct word.
#include "startup/words.h"

#include <array>
#include <cstring>

#include "arith/integer_rule.h"
#include "startup/utf8.h"

namespace {

uint64_t Hash(std::string_view text) {
  uint64_t h = 0x9E3779B97F4A7C15ULL ^ text.size();
  const char* p = text.data();
  size_t left = text.size();
  for (; left >= 8; left -= 8, p += 8) {
    uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    h = (h ^ chunk) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 32;
  }
  // The last bytes, read as whole loads (overlapping where short): a
  // byte-wise copy would stall the load that follows it.
  uint64_t tail = 0;
  if (text.size() >= 8) {
    std::memcpy(&tail, text.data() + text.size() - 8, 8);
  } else if (left >= 4) {
    uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + left - 4, 4);
    tail = first | (uint64_t{last} << 32);
  } else if (left > 0) {
    const auto byte = [&](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])}; };
    tail = byte(0) | (byte(left / 2) << 8) | (byte(left - 1) << 16);
  }
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ULL;
  return h ^ (h >> 29);
}

// Equality of two texts; short ones are compared in whole loads
// (overlapping, never past either text) instead of a call.
bool Same_text(std::string_view a, std::string_view b) {
  const size_t size = a.size();
  if (size != b.size()) return false;
  if (size > 16) return std::memcmp(a.data(), b.data(), size) == 0;
  const auto Load = [](const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  };
  const auto Load4 = [](const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  };
  if (size >= 8)
    return Load(a.data()) == Load(b.data()) && Load(a.data() + size - 8) == Load(b.data() + size - 8);
  if (size >= 4)
    return Load4(a.data()) == Load4(b.data()) && Load4(a.data() + size - 4) == Load4(b.data() + size - 4);
  for (size_t i = 0; i < size; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Table entries hold id + 1 (0 for empty) in the low half and the upper
// bits of the hash in the high half, so that most mismatches cost no
// comparison of bytes.
uint64_t Entry(uint32_t id, uint64_t hash) { return (hash & 0xFFFFFFFF00000000ULL) | (id + 1); }

void Grow_table(Word_dictionary& dictionary) {
  std::vector<uint64_t> table(dictionary.table.empty() ? 1024 : dictionary.table.size() * 2, 0);
  const size_t mask = table.size() - 1;
  for (uint32_t id = 0; id < dictionary.infos.size(); ++id) {
    const uint64_t hash = Hash(dictionary.infos[id].text);
    size_t i = hash & mask;
    while (table[i] != 0) i = (i + 1) & mask;
    table[i] = Entry(id, hash);
  }
  dictionary.table = std::move(table);
}

// The slot of the text in the table: its entry, or the empty one where
// it belongs.
size_t Probe(const Word_dictionary& dictionary, std::string_view text, uint64_t hash) {
  const size_t mask = dictionary.table.size() - 1;
  const uint64_t high = hash & 0xFFFFFFFF00000000ULL;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint64_t entry = dictionary.table[i];
    if (entry == 0) return i;
    if ((entry & 0xFFFFFFFF00000000ULL) == high && Same_text(dictionary.infos[(entry & 0xFFFFFFFF) - 1].text, text)) return i;
  }
}

uint32_t Intern(Word_dictionary& dictionary, std::string_view text) {
  if ((dictionary.infos.size() + 1) * 2 > dictionary.table.size()) Grow_table(dictionary);
  const uint64_t hash = Hash(text);
  const size_t i = Probe(dictionary, text, hash);
  if (dictionary.table[i] != 0) return static_cast<uint32_t>(dictionary.table[i] & 0xFFFFFFFF) - 1;
  const auto id = static_cast<uint32_t>(dictionary.infos.size());
  dictionary.infos.push_back(Classify_word(text));
  dictionary.table[i] = Entry(id, hash);
  return id;
}

struct Keyword {
  std::string_view text;
  Word_kind kind;
};

constexpr Keyword keywords[] = {
    {"_yan_", Word_kind::yan},     {"_shyan_", Word_kind::shyan}, {"_cheh_", Word_kind::cheh},
    {"owo", Word_kind::owo},       {"uwu", Word_kind::uwu},       {"_Glorp_", Word_kind::glorp},
    {"_Qo_", Word_kind::qo},       {"_wow_", Word_kind::wow},     {"+", Word_kind::plus},
    {"-", Word_kind::minus},       {"*", Word_kind::times},       {"/", Word_kind::divide},
    {"=", Word_kind::equals},
};

}  // namespace

uint32_t Find_word(const Word_dictionary& dictionary, std::string_view text) {
  if (dictionary.table.empty()) return no_word;
  const uint64_t entry = dictionary.table[Probe(dictionary, text, Hash(text))];
  return entry == 0 ? no_word : static_cast<uint32_t>(entry & 0xFFFFFFFF) - 1;
}

Word_info Classify_word(std::string_view text) {
  Word_info info;
  info.text = text;
  info.length = static_cast<uint32_t>(Count_code_points(text));
  for (const auto& keyword : keywords)
    if (keyword.text == text) info.kind = keyword.kind;
  info.parenthesised = text.size() >= 2 && text.front() == '(' && text.back() == ')';
  info.is_integer = Parse_integer(text, info.integer);
  return info;
}

void Split_words(std::string_view text, std::vector<Word>& words, Word_dictionary& dictionary) {
  // Bytes that may start white space: ASCII white space, and the lead
  // bytes of the non-ASCII white-space characters.
  static const auto may_be_space = [] {
    std::array<bool, 256> table{};
    for (int c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0xC2, 0xE1, 0xE2, 0xE3})
      table[static_cast<size_t>(c)] = true;
    return table;
  }();
  const auto Space_at = [&](const char* p, const char* end) -> size_t {
    return may_be_space[static_cast<unsigned char>(*p)] ? Word_space_at(p, end) : 0;
  };
  // No reallocation: a script of n bytes has at most (n + 1) / 2 words,
  // and pages of the reserve that no word reaches are never touched.
  words.reserve(words.size() + (text.size() + 1) / 2);
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    size_t space;
    while (p < end && (space = Space_at(p, end)) != 0) p += space;
    if (p == end) break;
    const char* start = p;
    while (p < end && Space_at(p, end) == 0) ++p;
    const uint32_t id = Intern(dictionary, std::string_view(start, static_cast<size_t>(p - start)));
    words.push_back(Word{id, dictionary.infos[id].kind});
  }
}
