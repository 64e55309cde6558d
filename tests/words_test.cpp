// Cutting script text into words at white space, and the UTF-8 checks
// and counts that the rest of the interpreter relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/memory.h"
#include "run_glorp.h"
#include "base/utf8.h"
#include "load/places.h"
#include "load/words.h"

namespace {

// The words of the text, as strings, in order.
std::vector<std::string> Words_of(const std::string& text) {
  // The list holds a word's id alone; its text is reached through the dictionary entry at that
  // index, so the two must be kept and read together.
  Word_list words;
  Word_dictionary dictionary;
  Split_words(text, words, dictionary);
  std::vector<std::string> out;
  // The strings own their bytes, so the result outlasts the dictionary, which ends with this call.
  for (const Word& w : words) out.emplace_back(Word_bytes(dictionary, dictionary.infos[w.id]));
  return out;
}

using Words = std::vector<std::string>;

// Every character that separates words, and characters close to them (in
// code or in bytes) that do not.
const char32_t word_space[] = {
    0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,   0x1F,   0x20,   0x85,
    0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
    0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};
// Many of these sit right beside a separator: U+0084 and U+0086 around U+0085, U+2027 and U+202A
// around U+2028 and U+2029. Others, such as U+200B and U+FEFF, have no visible width yet separate
// nothing.
const char32_t not_word_space[] = {
    0x08,   0x0E,   0x1B,   0x21,   0x7F,   0x84,   0x86,   0x9F,   0xA1,   0xAD,
    0x167F, 0x1681, 0x180E, 0x1FFF, 0x200B, 0x2027, 0x202A, 0x202E, 0x2030, 0x205E,
    0x2060, 0x2FFF, 0x3001, 0xFEFF, 0x10000, 0x10FFFF,
};

TEST(Split_words, Every_white_space_character_separates_words) {
  for (const char32_t c : word_space) {
    // The loop runs many characters through one test, so a failure needs the code point in its
    // message to show which one broke.
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<uint32_t>(c));
    const std::string s = Utf8(c);
    EXPECT_EQ(Words_of("ab" + s + "cd"), (Words{"ab", "cd"}));
    EXPECT_EQ(Words_of(s + "ab" + s), (Words{"ab"}));
    // Runs of separators must add no empty words. The neighbours are multibyte on purpose of the
    // check: € is E2 82 AC, and U+2000 to U+200A begin with the same byte E2, so a lead byte alone
    // cannot decide.
    EXPECT_EQ(Words_of(s + s + "é" + s + s + s + "€" + s), (Words{"é", "€"}));
    // A text of nothing but a separator has no words, not one empty word.
    EXPECT_EQ(Words_of(s), Words{});
  }
}

TEST(Split_words, Other_characters_belong_to_the_word) {
  for (const char32_t c : not_word_space) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<uint32_t>(c));
    const std::string s = Utf8(c);
    // The expected word keeps the bytes of the character unchanged, here in the middle, below
    // standing alone and then at both ends.
    EXPECT_EQ(Words_of("ab" + s + "cd"), (Words{"ab" + s + "cd"}));
    EXPECT_EQ(Words_of(" " + s + " "), (Words{s}));
    EXPECT_EQ(Words_of(s + "owo" + s), (Words{s + "owo" + s}));
  }
}

// One row of the table below: the name labels the test, and the words are those expected from the
// text, in order.
struct Split_case {
  const char* name;
  std::string text;
  Words words;
};
// GoogleTest finds this by argument lookup and prints the name for a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const Split_case& c, std::ostream* os) { *os << c.name; }

// The empty body is enough: the base class supplies GetParam, and the fixture's name ties the test
// body to its table of cases.
class Split_cases : public testing::TestWithParam<Split_case> {};

TEST_P(Split_cases, Words) { EXPECT_EQ(Words_of(GetParam().text), GetParam().words); }

// Each row becomes a test of its own, so its name must be unique and fit for a test name. A
// literal is split where a hex escape meets a letter that is also a hex digit: in \xBF followed by
// b, the escape would take the b as well. The text with a NUL is given its length of 5, since a
// plain C string would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, Split_cases,
    testing::Values(
        Split_case{"empty", "", {}},
        Split_case{"only_spaces", "   \t\r\n  ", {}},
        Split_case{"one_word", "owo", {"owo"}},
        Split_case{"leading_and_trailing_space", "  owo (a)  ", {"owo", "(a)"}},
        Split_case{"runs_of_mixed_space", "a \t\r\n\v\f b\xE3\x80\x80\xC2\xA0 c", {"a", "b", "c"}},
        Split_case{"crlf_and_cr_line_ends", "_yan_ x\r\n=\r5\n", {"_yan_", "x", "=", "5"}},
        Split_case{"punctuation_is_ordinary", "x+1 x + 1 (a)b) =x", {"x+1", "x", "+", "1", "(a)b)", "=x"}},
        Split_case{"bom_stays_in_the_first_word", "\xEF\xBB\xBFowo (a)", {"\xEF\xBB\xBFowo", "(a)"}},
        Split_case{"bom_inside_a_word", "a\xEF\xBB\xBF" "b", {"a\xEF\xBB\xBF" "b"}},
        Split_case{"multibyte_words", "héllo 世界 𝟎𝟏 😀", {"héllo", "世界", "𝟎𝟏", "😀"}},
        Split_case{"multibyte_next_to_unicode_space", "世\xE2\x80\x83界", {"世", "界"}},
        Split_case{"nul_is_part_of_a_word", std::string("a\0b c", 5), {std::string("a\0b", 3), "c"}},
        Split_case{"repeated_words_each_kept", "owo owo owo", {"owo", "owo", "owo"}},
        Split_case{"long_word", std::string(100000, 'x') + " y", {std::string(100000, 'x'), "y"}}),
    Name_of());

// Words with the same text are one dictionary entry; different texts are not.
// Where each word stands: lines end at line feeds alone; a column counts
// code points, and UTF-16 units, in which a character beyond U+FFFF is two.
struct Places_case {
  const char* name;
  std::string text;
  // Offsets count bytes from 0, while lines and columns count from 1.
  std::vector<Word_place> places;  // offset, line, column, UTF-16 column
};
void PrintTo(const Places_case& c, std::ostream* os) { *os << c.name; }

class Word_places_of : public testing::TestWithParam<Places_case> {};

TEST_P(Word_places_of, Record_word_places) {
  Word_places places;
  Record_word_places(GetParam().text, places);
  // The loop indexes both lists by the same i, so a difference in length must stop the test before
  // it reads past the shorter one.
  ASSERT_EQ(places.size(), GetParam().places.size());
  for (size_t i = 0; i < places.size(); ++i) {
    const Word_place& got = places[i];
    const Word_place& want = GetParam().places[i];
    // The four numbers are compared as one list, so that a failure shows the whole place and not
    // only the field that differs.
    EXPECT_EQ(std::vector<uint32_t>({got.offset, got.line, got.column, got.column_utf16}),
              std::vector<uint32_t>({want.offset, want.line, want.column, want.column_utf16}))
        << "word " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Word_places_of,
    testing::Values(Places_case{"empty", "", {}}, Places_case{"spaces_only", " \n\t ", {}},
                    Places_case{"one_line", "owo  (hi)", {{0, 1, 1, 1}, {5, 1, 6, 6}}},
                    Places_case{"lines", "a\n  b\r\nc", {{0, 1, 1, 1}, {4, 2, 3, 3}, {7, 3, 1, 1}}},
                    // A carriage return alone ends no line: it is one more column.
                    Places_case{"carriage_return", "a\rb", {{0, 1, 1, 1}, {2, 1, 3, 3}}},
                    Places_case{"two_byte_and_next_line", "\xC3\xA9 \xC2\x85x", {{0, 1, 1, 1}, {5, 1, 4, 4}}},
                    Places_case{"astral", "\xF0\x9F\x98\x80 z \xF0\x9F\x98\x80\xF0\x9F\x98\x80 y",
                                {{0, 1, 1, 1}, {5, 1, 3, 4}, {7, 1, 5, 6}, {16, 1, 8, 11}}},
                    // A byte-order mark is part of the first word.
                    Places_case{"byte_order_mark", "\xEF\xBB\xBFowo x", {{0, 1, 1, 1}, {7, 1, 6, 6}}},
                    Places_case{"information_separator", "a\x1F" "b", {{0, 1, 1, 1}, {2, 1, 3, 3}}}),
    [](const testing::TestParamInfo<Places_case>& info) { return std::string(info.param.name); });

TEST(Split_words, Same_text_same_entry) {
  Word_list words;
  Word_dictionary dictionary;
  const std::string text = "a b a (a) a";
  Split_words(text, words, dictionary);
  // The checks below index up to word 4, so a wrong count must end the test here.
  ASSERT_EQ(words.size(), 5u);
  EXPECT_EQ(words[0].id, words[2].id);
  EXPECT_EQ(words[0].id, words[4].id);
  EXPECT_NE(words[0].id, words[1].id);
  // Parentheses are part of a word's text, so (a) has an entry apart from a.
  EXPECT_NE(words[0].id, words[3].id);
  // The keywords have their entries from the start; the script adds three, for a, b and (a),
  // however often a is repeated.
  EXPECT_EQ(dictionary.infos.size(), keyword_count + 3);
}

// Integer words are known while splitting; only small values in ASCII are
// read there, and the others wait until they are used.
TEST(Split_words, Long_numbers_are_integers_read_later) {
  Word_list words;
  Word_dictionary dictionary;
  const std::string long_number = std::string(4000, '9');
  // The second word is the lowest 64-bit value and the third is one above the highest, so they lie
  // on either side of what a small value can hold. The sixth is the Arabic-Indic digit one, an
  // integer written outside ASCII.
  const std::string text = "12 -9223372036854775808 9223372036854775808 " + long_number + " 1_2 \xD9\xA1" + " 12a";
  Split_words(text, words, dictionary);
  ASSERT_EQ(words.size(), 7u);
  // The two tables differ at indexes 2, 3 and 5: too large, far too large, and not ASCII. Those
  // words are integers without being small ones, while 12a is neither.
  const bool small[] = {true, true, false, false, true, false, false};
  const bool integer[] = {true, true, true, true, true, true, false};
  for (size_t i = 0; i < words.size(); ++i) {
    SCOPED_TRACE(i);
    const Word_info& info = dictionary.infos[words[i].id];
    EXPECT_EQ(Is_integer(info), integer[i]);
    EXPECT_EQ(Is_small_integer(info), small[i]);
  }
  // The magnitude of this value is one more than INT64_MAX, so reading the digits as a positive
  // number and negating it afterwards would overflow.
  EXPECT_EQ(Small_value(dictionary.infos[words[1].id]), INT64_MIN);
  // The underscore groups digits and adds nothing to the value: 1_2 is 12.
  EXPECT_EQ(Small_value(dictionary.infos[words[4].id]), 12);
  // The three integers that are not small have been recognised but not converted, so the table of
  // numbers is still empty after the split.
  EXPECT_TRUE(dictionary.numbers.empty());
}

// The keywords and operators have the ids of their kinds, whether the
// script holds them or not; one it does not hold is not found.
TEST(Split_words, Keywords_have_the_ids_of_their_kinds) {
  const std::string text = "owo x _Qo_ owo + y = _yan_";
  // A piece size beyond the text's length keeps it whole, while 3 bytes is shorter than _Qo_ and
  // _yan_, so keyword ids must hold however the text is cut.
  for (const size_t piece_bytes : {text.size() + 1, size_t{3}}) {
    SCOPED_TRACE(piece_bytes);
    Word_list words;
    Word_dictionary dictionary;
    Split_words(text, words, dictionary, piece_bytes);
    ASSERT_EQ(words.size(), 8u);
    const Word_kind kinds[] = {Word_kind::owo, Word_kind::other, Word_kind::qo, Word_kind::owo,
                               Word_kind::plus, Word_kind::other, Word_kind::equals, Word_kind::yan};
    for (size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(Kind_of(words[i]), kinds[i]) << i;
      // A word that is no keyword has kind other and an id given by the dictionary, so only
      // keywords can be compared with the number of their kind.
      if (kinds[i] != Word_kind::other) {
        EXPECT_EQ(words[i].id, static_cast<uint32_t>(kinds[i])) << i;
      }
    }
    EXPECT_EQ(Find_word(dictionary, "owo"), static_cast<uint32_t>(Word_kind::owo));
    // A failed lookup gives no_word and not an index, so a caller must compare with it before
    // using the result on infos.
    EXPECT_EQ(Find_word(dictionary, "uwu"), no_word);
    EXPECT_EQ(Find_word(dictionary, "y"), words[5].id);
    // Only x and y add entries; the repeated owo uses the one kept for its keyword.
    EXPECT_EQ(dictionary.infos.size(), keyword_count + 2);
  }
}

// Every distinct word costs the same few bytes, on one thread or several:
// the list, the tables and the entries, with the variable store's slots,
// stay within 32 bytes a word, as the memory budget counts them.
TEST(Split_words, Many_distinct_words_take_under_32_bytes_a_word) {
  std::string text;
  const size_t count = 300'000;
  for (size_t i = 0; i < count; ++i) {
    // The number i is written in base 26 with its lowest digit first: 0 gives aaaaa, 1 gives baaaa
    // and 27 gives bbaaa. Five letters allow 11,881,376 words, well above the 300,000 needed, so
    // no two are alike.
    for (size_t n = i, k = 0; k < 5; ++k, n /= 26) text.push_back(static_cast<char>('a' + n % 26));
    text.push_back(i % 7 == 0 ? '\n' : ' ');
  }
  for (const size_t piece_bytes : {text.size() + 1, size_t{100'000}}) {
    SCOPED_TRACE(piece_bytes);
    Clear_memory(0);  // the variable store's own first slot
    // The baseline is read after the store is cleared, so the differences below hold only what
    // this round takes.
    const int64_t before = memory_budget.used.load();
    {
      // The list and dictionary live in an inner block so that both are destroyed before the final
      // comparison with the baseline.
      Word_list words;
      Word_dictionary dictionary;
      Split_words(text, words, dictionary, piece_bytes);
      // The store is sized to the dictionary while both are alive, so that its slots are part of
      // the amount measured.
      Clear_memory(dictionary.infos.size());
      ASSERT_EQ(words.size(), count);
      EXPECT_EQ(dictionary.infos.size(), keyword_count + count);
      const int64_t held = memory_budget.used.load() - before;
      EXPECT_LE(held, static_cast<int64_t>(32 * count));
      // For 300,000 words the amount must lie between 7,200,000 and 9,600,000 bytes. The lower
      // bound fails if a large part of the storage goes uncounted, which would make the upper
      // bound meaningless; a leaner layout would also need it lowered.
      EXPECT_GE(held, static_cast<int64_t>(24 * count));
    }
    Clear_memory(0);
    // Everything taken must have been given back to the budget, or a second round would start from
    // a higher figure.
    EXPECT_EQ(memory_budget.used.load(), before);
  }
}

// A text cut into pieces that are split on several threads gives the
// words, kinds and word entries that one splitter gives, and every word is
// found again by its text: pieces of every size down to a few bytes,
// against a text with repeated and unique words, numbers, keywords and
// every white-space character between them.
TEST(Split_words, Pieces_give_what_one_piece_gives) {
  const std::vector<std::string> vocabulary = {"_yan_", "x", "=", "12", "+", "y", "owo", "(hi)", "日本語",
                                               "_Qo_", "-7", "٣", "Grüße", "😀", "_Glorp_", "*", "abc"};
  std::string text;
  // The fixed seed makes the same text on every run, so a failure can be repeated.
  uint64_t state = 99;
  // The state wraps around at 64 bits, which is well defined for an unsigned type. The result
  // comes from the upper bits, because the low bits of such a generator repeat after short
  // periods.
  const auto Next = [&](uint64_t n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % n;
  };
  for (int i = 0; i < 20000; ++i) {
    if (Next(4) == 0) text += std::to_string(Next(100000));  // mostly words met once
    else text += vocabulary[Next(vocabulary.size())];
    // About one separator in ten comes from the whole table, so some are two or three bytes long
    // and a cut can be asked for in the middle of one.
    text += Next(10) == 0 ? Utf8(word_space[Next(std::size(word_space))]) : std::string(" ");
  }
  Word_list one_words;
  Word_dictionary one;
  Split_words(text, one_words, one, text.size() + 1);
  // The reference must really come from a single splitter, or the comparison would set one divided
  // result against another.
  ASSERT_EQ(one.shards.size(), 1u);
  // The smallest size, 7 bytes, is less than the nine bytes of 日本語, so plain steps of that size
  // would break words apart.
  for (const size_t piece_bytes : {size_t{7}, size_t{64}, size_t{1000}, size_t{30000}, text.size() / 3}) {
    SCOPED_TRACE(piece_bytes);
    Word_list words;
    Word_dictionary dictionary;
    Split_words(text, words, dictionary, piece_bytes);
    // More than one shard shows that the text was in fact divided; otherwise the comparison would
    // prove nothing about joining pieces.
    ASSERT_GT(dictionary.shards.size(), 1u);
    ASSERT_EQ(words.size(), one_words.size());
    ASSERT_EQ(dictionary.infos.size(), one.infos.size());
    // Indexed by a word's id in the reference, this holds the id the divided split gave it. The
    // two numberings need not agree, so ids are matched through this table and never compared
    // directly.
    std::vector<uint32_t> id_of_one(one.infos.size(), no_word);
    for (size_t i = 0; i < words.size(); ++i) {
      const Word_info& info = dictionary.infos[words[i].id];
      const Word_info& expected = one.infos[one_words[i].id];
      // The texts are compared first and stop the test when they differ, since the properties
      // below mean nothing for two different words.
      ASSERT_EQ(Word_bytes(dictionary, info), Word_bytes(one, expected)) << i;
      EXPECT_EQ(Kind_of(words[i]), Kind_of(one_words[i])) << i;
      EXPECT_EQ(Length_of(info), Length_of(expected));
      EXPECT_EQ(Is_parenthesised(info), Is_parenthesised(expected));
      EXPECT_EQ(Is_integer(info), Is_integer(expected));
      EXPECT_EQ(Is_small_integer(info), Is_small_integer(expected));
      // A small value is read only from an entry that holds one.
      if (Is_small_integer(info)) {
        EXPECT_EQ(Small_value(info), Small_value(expected));
      }
      // One text, one entry.
      uint32_t& seen = id_of_one[one_words[i].id];
      // The first meeting of a word records its id and each later one must repeat it. A word met
      // in two pieces and left with two entries would fail here at its second id.
      if (seen == no_word) seen = words[i].id;
      ASSERT_EQ(words[i].id, seen) << i;
      // The lookup gets a fresh copy of the text, so it must find the entry by content and not by
      // where the bytes lie.
      ASSERT_EQ(Find_word(dictionary, std::string(Word_bytes(dictionary, info))), words[i].id) << i;
    }
  }
}

struct Utf8_case {
  const char* name;
  std::string bytes;
  bool valid;
};
void PrintTo(const Utf8_case& c, std::ostream* os) { *os << c.name; }

class Utf8_validity : public testing::TestWithParam<Utf8_case> {};

// Each case is checked alone, behind sixteen ASCII bytes and in front of them; ASCII on either
// side must not change the answer.
TEST_P(Utf8_validity, Is_valid_utf8) {
  const Utf8_case& c = GetParam();
  EXPECT_EQ(Is_valid_utf8(c.bytes), c.valid);
  // The same bytes after a run of ASCII, so that they are met past the
  // first eight bytes too.
  EXPECT_EQ(Is_valid_utf8("abcdefghijklmnop" + c.bytes), c.valid);
  // A sequence cut short now meets a letter where before it met the end of the text: E2 82
  // followed by a must be refused just as E2 82 alone is.
  EXPECT_EQ(Is_valid_utf8(c.bytes + "abcdefghijklmnop"), c.valid);
}

// The cases stand in pairs around the limits. E0 9F BF would decode to U+07FF, which fits in two
// bytes, so it is overlong, while E0 A0 80 is U+0800 and valid. ED 9F BF is U+D7FF, but ED A0 80
// would be the surrogate U+D800. F4 8F BF BF is U+10FFFF, and F4 90 80 80 would be one beyond it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8_validity,
    testing::Values(
        Utf8_case{"empty", "", true},
        Utf8_case{"ascii", "owo (a)", true},
        Utf8_case{"nul", std::string("\0", 1), true},
        Utf8_case{"nul_between", std::string("a\0b", 3), true},
        Utf8_case{"del", "\x7F", true},
        Utf8_case{"two_byte_lowest", "\xC2\x80", true},
        Utf8_case{"two_byte_highest", "\xDF\xBF", true},
        Utf8_case{"three_byte_lowest", "\xE0\xA0\x80", true},
        Utf8_case{"before_surrogates", "\xED\x9F\xBF", true},
        Utf8_case{"after_surrogates", "\xEE\x80\x80", true},
        Utf8_case{"bom", "\xEF\xBB\xBF", true},
        Utf8_case{"three_byte_highest", "\xEF\xBF\xBF", true},
        Utf8_case{"four_byte_lowest", "\xF0\x90\x80\x80", true},
        Utf8_case{"emoji", "\xF0\x9F\x98\x80", true},
        Utf8_case{"last_code_point", "\xF4\x8F\xBF\xBF", true},
        Utf8_case{"mixed_text", "h\xC3\xA9llo \xE4\xB8\x96\xE7\x95\x8C \xF0\x9D\x9F\x8E", true},
        Utf8_case{"lone_continuation_80", "\x80", false},
        Utf8_case{"lone_continuation_bf", "\xBF", false},
        Utf8_case{"overlong_nul", "\xC0\x80", false},
        Utf8_case{"overlong_c1", "\xC1\xBF", false},
        Utf8_case{"overlong_three_byte", "\xE0\x80\x80", false},
        Utf8_case{"overlong_three_byte_highest", "\xE0\x9F\xBF", false},
        Utf8_case{"overlong_four_byte", "\xF0\x80\x80\x80", false},
        Utf8_case{"overlong_four_byte_highest", "\xF0\x8F\xBF\xBF", false},
        Utf8_case{"first_surrogate", "\xED\xA0\x80", false},
        Utf8_case{"last_surrogate", "\xED\xBF\xBF", false},
        Utf8_case{"surrogate_pair", "\xED\xA0\xBD\xED\xB8\x80", false},
        Utf8_case{"above_last_code_point", "\xF4\x90\x80\x80", false},
        Utf8_case{"lead_f5", "\xF5\x80\x80\x80", false},
        Utf8_case{"lead_f7", "\xF7\xBF\xBF\xBF", false},
        Utf8_case{"lead_f8", "\xF8\x88\x80\x80\x80", false},
        Utf8_case{"lead_fb", "\xFB\xBF\xBF\xBF\xBF", false},
        Utf8_case{"lead_fc", "\xFC\x84\x80\x80\x80\x80", false},
        Utf8_case{"lead_fd", "\xFD\xBF\xBF\xBF\xBF\xBF", false},
        Utf8_case{"byte_fe", "\xFE", false},
        Utf8_case{"byte_ff", "\xFF", false},
        Utf8_case{"truncated_two_byte", "\xC3", false},
        Utf8_case{"truncated_three_byte_one", "\xE2", false},
        Utf8_case{"truncated_three_byte_two", "\xE2\x82", false},
        Utf8_case{"truncated_four_byte_three", "\xF0\x9F\x98", false},
        Utf8_case{"two_byte_then_ascii", "\xC3" "a", false},
        Utf8_case{"three_byte_ascii_second", "\xE2(\xA1", false},
        Utf8_case{"three_byte_ascii_third", "\xE2\x82(", false},
        Utf8_case{"four_byte_ascii_third", "\xF0\x9F(\x80", false},
        Utf8_case{"four_byte_ascii_fourth", "\xF0\x9F\x98(", false},
        Utf8_case{"extra_continuation", "\xC3\xA9\x80", false},
        Utf8_case{"lead_followed_by_lead", "\xC3\xC3\xA9", false}),
    Name_of());

struct Count_case {
  const char* name;
  std::string bytes;
  // The expected number of characters, which equals the number of bytes only for ASCII text.
  size_t code_points;
};
void PrintTo(const Count_case& c, std::ostream* os) { *os << c.name; }

class Code_point_count : public testing::TestWithParam<Count_case> {};

// All the counted texts are valid UTF-8, so this table fixes nothing about the count for malformed
// bytes.
TEST_P(Code_point_count, Count_code_points) { EXPECT_EQ(Count_code_points(GetParam().bytes), GetParam().code_points); }

// A NUL and a byte-order mark each count as one character like any other. The length 1001 is one
// more than a multiple of eight, so a count that takes eight bytes at a time must also handle a
// remainder.
INSTANTIATE_TEST_SUITE_P(
    Cases, Code_point_count,
    testing::Values(
        Count_case{"empty", "", 0},
        Count_case{"ascii", "hello", 5},
        Count_case{"nul", std::string("a\0b", 3), 3},
        Count_case{"two_byte", "\xC3\xA9", 1},
        Count_case{"three_byte", "\xE2\x82\xAC", 1},
        Count_case{"four_byte", "\xF0\x9D\x9F\x8E", 1},
        Count_case{"bom_counts", "\xEF\xBB\xBF" "a", 2},
        // 4 characters of 1+2+3+4 bytes, three times: 30 bytes.
        Count_case{"mixed_long", "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x9F\x8E" "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x9F\x8E"
                                 "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x9F\x8E", 12},
        Count_case{"long_ascii", std::string(1001, 'x'), 1001},
        Count_case{"long_two_byte", [] {
                     // This builds 333 characters of two bytes, 666 bytes in all, so counting
                     // bytes would give twice the expected result.
                     std::string s;
                     for (int i = 0; i < 333; ++i) s += "\xC3\xA9";
                     return s;
                   }(), 333}),
    Name_of());

}  // namespace
