// Text values: cuts cost no bytes, growth copies only what is added, and
// no text's bytes grow without bound. The bytes held are read from the
// memory budget's count, which sees every block the process allocates.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "arith/text.h"
#include "base/budget.h"

namespace {

Text Of(const char* bytes) { return Text_from_bytes(bytes); }

std::string Bytes(const Text& t) { return std::string(Text_bytes(t)); }

int64_t Held() { return memory_budget.used.load(); }

TEST(Text_values, Cuts_hold_no_bytes_of_their_own) {
  const Text t = Of("h\xC3\xA9llo w\xC3\xB6rld");  // héllo wörld
  const int64_t before = Held();
  const Text first = Text_first(t, 5);
  const Text last = Text_last(t, 5);
  EXPECT_EQ(Held(), before);
  EXPECT_EQ(Bytes(first), "h\xC3\xA9llo");
  EXPECT_EQ(Bytes(last), "w\xC3\xB6rld");
  EXPECT_EQ(last.length, 5u);
}

TEST(Text_values, Growing_a_text_keeps_every_other_text) {
  Text s = Of("abc");
  const Text before = s;                    // shares s's bytes
  s = Text_pad(s, 2);
  const Text cut = Text_first(s, 2);        // "ab", does not end the bytes
  const Text grown = Text_concatenate(cut, Of("Z"));
  EXPECT_EQ(Bytes(before), "abc");
  EXPECT_EQ(Bytes(s), "abc  ");
  EXPECT_EQ(Bytes(cut), "ab");
  EXPECT_EQ(Bytes(grown), "abZ");
}

TEST(Text_values, Growing_by_a_little_again_and_again_holds_about_its_size) {
  // Each step appends to the bytes the text ends, so no copies pile up.
  Text s = Of("a");
  const Text one = Of("b");
  const int64_t before = Held();
  for (int i = 0; i < 100000; ++i) s = Text_concatenate(s, one);
  EXPECT_EQ(s.length, 100001u);
  EXPECT_LT(Held() - before, 4 * 100001);
}

TEST(Text_values, A_text_repeated_by_itself_reads_its_own_bytes) {
  Text s = Of("ab");
  s = Text_concatenate(s, s);
  s = Text_repeat(s, 3);
  EXPECT_EQ(Bytes(s), "abababababab");
  EXPECT_EQ(s.length, 12u);
}

TEST(Text_values, Cutting_and_growing_again_and_again_holds_little_memory) {
  Text s = Of("abcdef");
  const Text xy = Of("xy");
  const int64_t before = Held();
  for (int i = 0; i < 200000; ++i) {
    s = Text_concatenate(s, xy);
    s = Text_last(s, s.length - 2);
  }
  EXPECT_EQ(Bytes(s), "xyxyxy");
  EXPECT_LT(Held() - before, 65536);
}

// A long text of one-, two-, three- and four-byte characters in turn, as
// code points: cuts of it must agree with a plain count of its bytes.
std::vector<std::string> Mixed_characters(size_t n) {
  static const char* const kinds[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "b", "c"};
  std::vector<std::string> characters;
  for (size_t i = 0; i < n; ++i) characters.push_back(kinds[(i * 7 + i / 5) % 6]);
  return characters;
}

std::string Joined(const std::vector<std::string>& characters, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) out += characters[i];
  return out;
}

TEST(Text_values, Long_texts_are_cut_at_the_right_character) {
  const auto characters = Mixed_characters(20000);
  Text t = Of(Joined(characters, 0, characters.size()).c_str());
  {
    // Cuts of the whole text, and of a cut that starts inside it.
    const Text tail = Text_last(t, 15000);
    for (const size_t n : {0u, 1u, 63u, 64u, 65u, 1000u, 4095u, 9999u, 14999u, 15000u}) {
      EXPECT_EQ(Bytes(Text_first(t, n)), Joined(characters, 0, n)) << n;
      EXPECT_EQ(Bytes(Text_last(t, n)), Joined(characters, characters.size() - n, characters.size())) << n;
      EXPECT_EQ(Bytes(Text_first(tail, n)), Joined(characters, 5000, 5000 + n)) << n;
    }
  }
  // A text that its buffer's bytes are cut back to (it alone views them),
  // then grown: cuts see the new bytes, not the old ones.
  t = Text_first(t, 7001);
  const char* const bytes_before = Text_bytes(t).data();
  t = Text_concatenate(t, Of(std::string(3000, 'z').c_str()));
  EXPECT_EQ(Text_bytes(t).data(), bytes_before);  // grown in place
  std::vector<std::string> grown(characters.begin(), characters.begin() + 7001);
  grown.insert(grown.end(), 3000, "z");
  for (const size_t n : {7000u, 7001u, 7002u, 8000u, 10001u}) {
    EXPECT_EQ(Bytes(Text_first(t, n)), Joined(grown, 0, n)) << n;
    EXPECT_EQ(Bytes(Text_last(t, n)), Joined(grown, grown.size() - n, grown.size())) << n;
  }
}

}  // namespace
