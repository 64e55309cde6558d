// The word places of a text as glorp cuts it, and each word's role as
// glorp's statement shapes give it, for the page: a small WebAssembly
// module of its own, so that the page's highlighting and marks find the
// same words and statements as a run, without starting glorp.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/budget.h"
#include "interp/dictionary.h"
#include "interp/statement_shape.h"
#include "load/classify.h"
#include "load/cut.h"

// The module counts no memory: glorp's budget is the run's.
Memory_budget memory_budget;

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

// The role of each word of the last text cut, one byte a word at Roles():
// the page's highlighting. The statements are walked as a run walks them
// from the first word, with a word taken as a variable once a declaration
// before it names it.
enum Role : uint8_t { passed, keyword, marker, op, text_word, number, name };

const uint8_t* Roles(const char* text, uint32_t size) {
  static std::vector<uint8_t> roles;
  // Never destroyed: the module ends with the page.
  static Word_dictionary& dictionary = *new Word_dictionary;
  const std::string_view script(text, size);
  Word_list words;
  std::unordered_map<std::string_view, uint32_t> ids;
  dictionary.infos.resize(keyword_count);
  For_each_word(script, [&](const char* start, const char* stop) {
    const std::string_view word(start, static_cast<size_t>(stop - start));
    const Word_kind kind = Keyword_kind(word);
    if (kind != Word_kind::other) {
      words.push_back(Word{static_cast<uint32_t>(kind)});
      return;
    }
    auto [entry, added] = ids.try_emplace(word, static_cast<uint32_t>(dictionary.infos.size()));
    if (added) {
      dictionary.infos.resize(dictionary.infos.size() + 1);
      dictionary.infos[entry->second] =
          Classify_word(script, static_cast<uint32_t>(start - text), static_cast<uint32_t>(word.size()));
    }
    words.push_back(Word{entry->second});
  });
  roles.assign(words.size(), passed);
  std::unordered_set<uint32_t> declared;
  const auto Operand = [&](size_t i) {
    const Word_info& info = dictionary.infos[words[i].id];
    roles[i] = Is_other_word(words[i]) && Is_parenthesised(info) ? text_word
               : Is_other_word(words[i]) && Is_integer(info)     ? number
                                                                 : name;
  };
  for (size_t p = 0; p < words.size();) {
    if (Is_other_word(words[p]) || !Starts_statement(words, p)) {
      ++p;
      continue;
    }
    const Statement_shape s = Shape_at(words, dictionary, p, [&](uint32_t id) { return declared.count(id) != 0; });
    const auto At = [&](uint8_t i) { return i < s.word_count ? s.words[i] : words.size(); };
    switch (s.kind) {
      case Statement_kind::declaration:
        roles[At(0)] = keyword;
        if (At(1) < words.size()) {
          roles[At(1)] = name;
          declared.insert(words[At(1)].id);
        }
        if (At(2) < words.size()) roles[At(2)] = op;
        if (At(3) < words.size()) Operand(At(3));
        break;
      case Statement_kind::print:
        roles[At(0)] = keyword;
        if (At(1) < words.size()) Operand(At(1));
        break;
      case Statement_kind::read:
        roles[At(0)] = keyword;
        if (s.read != Read_form::pause) roles[At(1)] = name;
        if (s.read == Read_form::prompt) roles[At(2)] = text_word;
        break;
      case Statement_kind::repeat_start:
      case Statement_kind::repeat_end: roles[At(0)] = marker; break;
      case Statement_kind::wow: roles[At(0)] = keyword; break;
      case Statement_kind::operation:
        roles[At(1)] = op;
        if (At(0) != At(1)) Operand(At(0));
        if (At(2) < words.size()) Operand(At(2));
        break;
      case Statement_kind::none: break;
    }
    p = s.end;
  }
  return roles.data();
}

}
