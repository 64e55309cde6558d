// Text values: cuts share their buffer, growth copies only what is added,
// and no text's buffer grows without bound.
#include <gtest/gtest.h>

#include "arith/text.h"

namespace {

Text Of(const char* bytes) { return Text_from_string(bytes); }

std::string Bytes(const Text& t) { return std::string(Text_bytes(t)); }

TEST(Text_values, Cuts_view_the_same_buffer) {
  const Text t = Of("h\xC3\xA9llo w\xC3\xB6rld");  // héllo wörld
  const Text first = Text_first(t, 5);
  const Text last = Text_last(t, 5);
  EXPECT_EQ(Bytes(first), "h\xC3\xA9llo");
  EXPECT_EQ(Bytes(last), "w\xC3\xB6rld");
  EXPECT_EQ(first.buffer, t.buffer);
  EXPECT_EQ(last.buffer, t.buffer);
  EXPECT_EQ(last.length, 5u);
}

TEST(Text_values, Growing_a_text_keeps_every_other_text) {
  Text s = Of("abc");
  const Text before = s;                    // shares s's bytes
  s = Text_pad(s, 2);                       // s ends the buffer: grows in place
  EXPECT_EQ(s.buffer, before.buffer);
  const Text cut = Text_first(s, 2);        // "ab", does not end the buffer
  const Text grown = Text_concatenate(cut, Of("Z"));
  EXPECT_EQ(Bytes(before), "abc");
  EXPECT_EQ(Bytes(s), "abc  ");
  EXPECT_EQ(Bytes(cut), "ab");
  EXPECT_EQ(Bytes(grown), "abZ");
  EXPECT_NE(grown.buffer, s.buffer);        // s's bytes after "ab" are still seen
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
  for (int i = 0; i < 200000; ++i) {
    s = Text_concatenate(s, xy);
    s = Text_last(s, s.length - 2);
  }
  EXPECT_EQ(Bytes(s), "xyxyxy");
  EXPECT_LT(s.buffer->bytes.size(), 16384u);
}

}  // namespace
