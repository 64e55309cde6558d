// Splitting the script into words and interning each distinct word.
#include "startup/words.h"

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
  uint64_t tail = 0;
  std::memcpy(&tail, p, left);
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ULL;
  return h ^ (h >> 29);
}

void Grow_table(Word_dictionary& dictionary) {
  std::vector<uint32_t> table(dictionary.table.empty() ? 1024 : dictionary.table.size() * 2, 0);
  const size_t mask = table.size() - 1;
  for (uint32_t id = 0; id < dictionary.infos.size(); ++id) {
    size_t i = Hash(dictionary.infos[id].text) & mask;
    while (table[i] != 0) i = (i + 1) & mask;
    table[i] = id + 1;
  }
  dictionary.table = std::move(table);
}

uint32_t Intern(Word_dictionary& dictionary, std::string_view text) {
  if ((dictionary.infos.size() + 1) * 2 > dictionary.table.size()) Grow_table(dictionary);
  const size_t mask = dictionary.table.size() - 1;
  for (size_t i = Hash(text) & mask;; i = (i + 1) & mask) {
    const uint32_t entry = dictionary.table[i];
    if (entry == 0) {
      const auto id = static_cast<uint32_t>(dictionary.infos.size());
      dictionary.infos.push_back(Classify_word(text));
      dictionary.table[i] = id + 1;
      return id;
    }
    if (dictionary.infos[entry - 1].text == text) return entry - 1;
  }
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
  const size_t mask = dictionary.table.size() - 1;
  for (size_t i = Hash(text) & mask;; i = (i + 1) & mask) {
    const uint32_t entry = dictionary.table[i];
    if (entry == 0) return no_word;
    if (dictionary.infos[entry - 1].text == text) return entry - 1;
  }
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
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    size_t space;
    while (p < end && (space = Word_space_at(p, end)) != 0) p += space;
    if (p == end) break;
    const char* start = p;
    while (p < end && Word_space_at(p, end) == 0) ++p;
    const uint32_t id = Intern(dictionary, std::string_view(start, static_cast<size_t>(p - start)));
    words.push_back(Word{id, dictionary.infos[id].kind});
  }
}
