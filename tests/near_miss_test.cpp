// "Did you mean": the bounded edit distance and the nearest candidate.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "check/near_miss.h"

namespace {

struct Distance_case {
  std::string_view a, b;
  size_t limit, edits;  // edits: limit + 1 when more than limit
};

TEST(Near_miss, Edit_distance_within_its_band) {
  const std::string long_text(80, 'a');
  const std::string long_b_text = long_text + "b", long_c_text = long_text + "c";
  const std::string_view long_b = long_b_text, long_c = long_c_text;
  const Distance_case cases[] = {
      {"", "", 2, 0},          {"", "ab", 2, 2},        {"", "abc", 2, 3},       {"owo", "owo", 1, 0},
      {"owo", "ow", 1, 1},     {"owo", "owoo", 1, 1},   {"owo", "uwu", 1, 2},    {"owo", "uwu", 2, 2},
      {"_yan_", "_yna_", 2, 1},  // two neighbours swapped count once
      {"_yan_", "yan", 2, 2},  {"_yan_", "yan", 1, 2},  {"_shyan_", "shyan", 2, 2},
      {"_Glorp_", "_glorp_", 2, 1}, {"_Glorp_", "Glorp", 2, 2}, {"_Glorp_", "_Grolp_", 2, 2},
      {"abcdef", "badcfe", 2, 3},  // three swaps
      {"abcdefgh", "abxdefyh", 2, 2}, {"abcdefgh", "xbcdefgy", 1, 2},
      {"ca", "abc", 2, 3},       // no swap after an insertion
      {long_b, long_c, 2, 1},    // past the band's width
      {long_b, long_b.substr(1), 1, 1},
  };
  for (const Distance_case& c : cases) {
    EXPECT_EQ(Edit_distance(c.a, c.b, c.limit), c.edits) << c.a << " / " << c.b << " within " << c.limit;
    EXPECT_EQ(Edit_distance(c.b, c.a, c.limit), c.edits) << c.b << " / " << c.a << " within " << c.limit;
  }
}

TEST(Near_miss, Nearest_word_by_length_and_first_character) {
  const std::vector<std::string_view> keywords = {"_yan_", "_shyan_", "_cheh_", "owo",
                                                  "uwu",   "_Glorp_", "_Qo_",   "_wow_"};
  struct Case {
    std::string_view word, nearest;
  } const cases[] = {
      {"ow", "owo"},        {"owoo", "owo"},     {"ovo", "owo"},   {"uwo", "uwu"},  // "owo" and "uwu" are as near: the same first character wins
      {"ooo", "owo"},          {"_yan", "_yan_"},   {"yan", ""},      {"_Glrop_", "_Glorp_"},
      {"_Qo", "_Qo_"},      {"_qo_", "_Qo_"},    {"_wov_", "_wow_"},    {"_shyan_x", "_shyan_"},
      {"counter", ""},      {"_yan_yan_", ""},   {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Nearest_word(c.word, keywords), c.nearest) << c.word;
}

}  // namespace
