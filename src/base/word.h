// The words of a script as the run sees them: the keyword or operator a
// word is, and the list of word ids in the script's order.
#pragma once
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

// No word: the id of a text that is no word of the script.
constexpr uint32_t no_word = UINT32_MAX;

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

// The texts of the keywords and operators, by kind: the one list of them.
inline constexpr std::string_view keyword_texts[] = {"_yan_", "_shyan_", "_cheh_", "owo", "uwu", "_Glorp_",
                                                     "_Qo_",  "_wow_",   "+",      "-",   "*",   "/",       "="};
static_assert(std::size(keyword_texts) == static_cast<size_t>(Word_kind::other), "a text for every keyword");

inline constexpr std::string_view Keyword_text(Word_kind kind) { return keyword_texts[static_cast<size_t>(kind)]; }

inline bool Is_operator(Word_kind kind) { return kind >= Word_kind::plus && kind <= Word_kind::divide; }

// The four operators, for switches that must name each of them: a new
// one fails to build where it is not handled.
enum class Operator : uint8_t { plus, minus, times, divide };

// The operator of an operator word's kind (Is_operator holds).
inline Operator Operator_of(Word_kind kind) {
  return static_cast<Operator>(static_cast<uint8_t>(kind) - static_cast<uint8_t>(Word_kind::plus));
}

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

// An allocator that leaves the elements that resize adds unset, for lists
// whose every element is written before it is read: a list made at its
// full size costs no pass over its memory, and pages that nothing writes
// are never touched.
namespace word_detail {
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

}  // namespace word_detail

// The script's words in order.
using Word_list = std::vector<Word, word_detail::Unset_allocator<Word>>;

// Where a word stands in its script: its byte offset, its line (from 1;
// lines end at line feeds) and its column from 1, counted in code points
// and in UTF-16 units (as an editor in a page counts).
struct Word_place {
  uint32_t offset, line, column, column_utf16;
};

// The places of a script's words, by position.
using Word_places = std::vector<Word_place, word_detail::Unset_allocator<Word_place>>;
