// Is_valid_utf8 compared with a plain decoder over every string of up to
// three bytes, random four-byte strings, all of them at every place in
// ASCII, and random text with the odd byte spoilt.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "utf8_bytes.h"

namespace {

// Decodes one code point after another and keeps only those that are
// encoded in the shortest form and are neither surrogates nor above
// U+10FFFF.
bool Reference_is_valid(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    size_t length;
    char32_t code_point;
    char32_t lowest;
    if (lead < 0x80) {
      length = 1, code_point = lead, lowest = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code_point = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code_point = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code_point = lead & 0x07, lowest = 0x10000;
    } else {
      return false;
    }
    if (bytes.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code_point = code_point << 6 | (next & 0x3F);
    }
    if (code_point < lowest || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// The UTF-8 of a code point.
std::string Encoded(char32_t code_point) {
  std::string out;
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | code_point >> 6);
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | code_point >> 12);
    out += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code_point >> 18);
    out += static_cast<char>(0x80 | (code_point >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return out;
}

// The string of `length` bytes numbered n, the first byte the highest.
std::string Numbered(uint32_t n, size_t length) {
  std::string out(length, '\0');
  for (size_t i = length; i-- > 0; n >>= 8) out[i] = static_cast<char>(n & 0xFF);
  return out;
}

// Bytes close to where validity changes, for strings that are mostly not
// rejected at the first byte.
const unsigned char edge_bytes[] = {
    0x00, 0x41, 0x7F, 0x80, 0x81, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
    0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF7, 0xF8, 0xFF,
};

// Places bytes at every offset from 0 to 127 in ASCII, with 0 to 3 or more
// bytes of ASCII after them, so that they cross the edges of 16-, 32- and
// 64-byte blocks and the end of the text, in text both shorter and longer
// than 64 bytes; 30 or 31 bytes after them puts them across the start of
// the last 32 bytes. ASCII around bytes does not change whether they are
// valid.
class Ascii_around {
 public:
  Ascii_around() : text_(128 + 4 + 70, 'a') {}

  // Empty when right, else the first text that was judged wrongly.
  std::string Check(std::string_view bytes) {
    const bool valid = Reference_is_valid(bytes);
    for (size_t offset = 0; offset < 128; ++offset) {
      text_.replace(offset, bytes.size(), bytes);
      for (const size_t after : after_lengths) {
        const std::string_view text(text_.data(), offset + bytes.size() + after);
        if (Is_valid_utf8(text) != valid) return std::string(text);
      }
      text_.replace(offset, bytes.size(), bytes.size(), 'a');
    }
    return "";
  }

 private:
  static constexpr size_t after_lengths[] = {0, 1, 2, 3, 30, 31, 40, 70};
  std::string text_;
};

// Shows the bytes of a text as hexadecimal.
std::string Hex(std::string_view text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    out += digits[b >> 4];
    out += digits[b & 0xF];
    out += ' ';
  }
  return out;
}

// Under the sanitizers, which are many times slower, the long loops take
// every step-th string only.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t step = 29;
#else
constexpr uint32_t step = 1;
#endif

TEST(Utf8_against_decoder, Every_string_of_one_and_two_bytes) {
  Ascii_around around;
  for (const size_t length : {1, 2}) {
    for (uint32_t n = 0; n < 1u << (8 * length); ++n) {
      const std::string bytes = Numbered(n, length);
      ASSERT_EQ(Is_valid_utf8(bytes), Reference_is_valid(bytes)) << Hex(bytes);
      if (n % step == 0) {
        ASSERT_EQ(around.Check(bytes), "") << "around " << Hex(bytes);
      }
    }
  }
}

TEST(Utf8_against_decoder, Every_string_of_three_bytes) {
  for (uint32_t n = 0; n < 1u << 24; n += step) {
    const std::string bytes = Numbered(n, 3);
    ASSERT_EQ(Is_valid_utf8(bytes), Reference_is_valid(bytes)) << Hex(bytes);
  }
}

TEST(Utf8_against_decoder, Three_bytes_in_ascii) {
  // Every string of three bytes in 67 bytes of ASCII, across the middle of
  // the first 32 bytes and across the end of them.
  for (const size_t offset : {14, 30}) {
    std::string text(67, 'a');
    for (uint32_t n = 0; n < 1u << 24; n += step) {
      const std::string bytes = Numbered(n, 3);
      text.replace(offset, 3, bytes);
      ASSERT_EQ(Is_valid_utf8(text), Reference_is_valid(bytes)) << Hex(text);
    }
  }
  // Three edge bytes at every place.
  Ascii_around around;
  const size_t count = std::size(edge_bytes);
  for (size_t i = 0; i < count * count * count; i += step) {
    const std::string bytes{static_cast<char>(edge_bytes[i / count / count]),
                            static_cast<char>(edge_bytes[i / count % count]), static_cast<char>(edge_bytes[i % count])};
    ASSERT_EQ(around.Check(bytes), "") << "around " << Hex(bytes);
  }
}

TEST(Utf8_against_decoder, Random_strings_of_four_bytes) {
  std::mt19937 random(20240611);
  Ascii_around around;
  std::uniform_int_distribution<int> any_byte(0, 255);
  std::uniform_int_distribution<size_t> any_edge(0, std::size(edge_bytes) - 1);
  std::uniform_int_distribution<int> continuation(0x80, 0xBF);
  std::uniform_int_distribution<int> four_byte_lead(0xF0, 0xF7);
  // Wholly random bytes, edge bytes, and a four-byte lead byte followed by
  // continuations, which decide whether the code point is in range.
  const std::vector<std::function<unsigned char(size_t)>> ways = {
      [&](size_t) { return static_cast<unsigned char>(any_byte(random)); },
      [&](size_t) { return edge_bytes[any_edge(random)]; },
      [&](size_t i) { return static_cast<unsigned char>(i == 0 ? four_byte_lead(random) : continuation(random)); },
  };
  for (const auto& next_byte : ways) {
    for (int round = 0; round < 20000 / static_cast<int>(step); ++round) {
      std::string bytes(4, '\0');
      for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>(next_byte(i));
      ASSERT_EQ(Is_valid_utf8(bytes), Reference_is_valid(bytes)) << Hex(bytes);
      ASSERT_EQ(around.Check(bytes), "") << "around " << Hex(bytes);
    }
  }
}

TEST(Utf8_against_decoder, Every_code_point) {
  // Every code point alone and within 68 bytes of ASCII, where it is
  // checked many bytes at a time; the first and last of each length, and
  // every 97th, at every place.
  Ascii_around around;
  std::string text(68, 'a');
  for (char32_t code_point = 0; code_point <= 0x10FFFF; ++code_point) {
    if (code_point >= 0xD800 && code_point <= 0xDFFF) continue;
    const std::string bytes = Encoded(code_point);
    text.replace(30, 4, bytes + std::string(4 - bytes.size(), 'a'));
    ASSERT_TRUE(Is_valid_utf8(bytes)) << Hex(bytes);
    ASSERT_TRUE(Is_valid_utf8(text)) << Hex(text);
    if (code_point % (97 * step) == 0) {
      ASSERT_EQ(around.Check(bytes), "") << "around " << Hex(bytes);
    }
  }
  for (const char32_t code_point : {0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFF, 0x10000, 0x10FFFF})
    ASSERT_EQ(around.Check(Encoded(code_point)), "") << "around " << Hex(Encoded(code_point));
}

TEST(Utf8_against_decoder, Random_text) {
  // Code points of every length and runs of ASCII, now and then a byte
  // replaced by any byte, and every leading part of the text, so that it is
  // cut off everywhere.
  std::mt19937 random(7);
  const uint32_t ranges[][2] = {{0, 0x7F}, {0x80, 0x7FF}, {0x800, 0xD7FF}, {0xE000, 0xFFFF}, {0x10000, 0x10FFFF}};
  std::uniform_int_distribution<size_t> any_range(0, std::size(ranges) - 1);
  std::uniform_int_distribution<size_t> any_length(0, 300);
  std::uniform_int_distribution<int> any_byte(0, 255);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<size_t> ascii_run(1, 100);
  for (int round = 0; round < 4000; ++round) {
    const size_t length = any_length(random);
    std::string text;
    while (text.size() < length) {
      if (percent(random) < 10) {
        text.append(ascii_run(random), 'a');
        continue;
      }
      const auto& range = ranges[any_range(random)];
      text += Encoded(std::uniform_int_distribution<uint32_t>(range[0], range[1])(random));
    }
    if (percent(random) < 60 && !text.empty()) {
      const size_t spoilt = std::uniform_int_distribution<size_t>(1, 3)(random);
      for (size_t k = 0; k < spoilt; ++k)
        text[std::uniform_int_distribution<size_t>(0, text.size() - 1)(random)] = static_cast<char>(any_byte(random));
    }
    for (size_t end = 0; end <= text.size(); ++end) {
      const std::string_view part(text.data(), end);
      ASSERT_EQ(Is_valid_utf8(part), Reference_is_valid(part)) << Hex(part);
    }
  }
}

}  // namespace

namespace {

// The encoder at each edge of the sequence lengths, against the hand-made
// bytes, and back through the decoder.
TEST(Utf8_encoder, Each_length_at_its_edges) {
  for (const char32_t c : {U'\0', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xFFFF', U'\x10000', U'\x10FFFF'}) {
    std::string bytes;
    Append_code_point(bytes, c);
    std::string expected;
    Append_utf8(expected, c);
    EXPECT_EQ(bytes, expected) << static_cast<uint32_t>(c);
    const char* p = bytes.data();
    EXPECT_EQ(Decode_code_point(p), c);
    EXPECT_EQ(p, bytes.data() + bytes.size());
  }
}

}  // namespace
