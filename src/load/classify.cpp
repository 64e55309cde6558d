// Classifying a word by its bytes.
#include "load/classify.h"

#include <algorithm>

#include "arith/integer_rule.h"
#include "base/limits.h"
#include "base/utf8.h"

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
      if (text == Keyword_text(Word_kind::owo)) return Word_kind::owo;
      if (text == Keyword_text(Word_kind::uwu)) return Word_kind::uwu;
      return Word_kind::other;
    case 4:
      return text == Keyword_text(Word_kind::qo) ? Word_kind::qo : Word_kind::other;
    case 5:
      if (text == Keyword_text(Word_kind::yan)) return Word_kind::yan;
      if (text == Keyword_text(Word_kind::wow)) return Word_kind::wow;
      return Word_kind::other;
    case 6:
      return text == Keyword_text(Word_kind::cheh) ? Word_kind::cheh : Word_kind::other;
    case 7:
      if (text == Keyword_text(Word_kind::shyan)) return Word_kind::shyan;
      if (text == Keyword_text(Word_kind::glorp)) return Word_kind::glorp;
      return Word_kind::other;
    default:
      return Word_kind::other;
  }
}

namespace {

// A number written the usual way: an optional sign and plain digits, a
// value that the integer rule gives as it stands.
bool Is_plain_number(std::string_view text, int64_t& value) {
  const bool signed_number = !text.empty() && (text[0] == '+' || text[0] == '-');
  uint64_t magnitude;
  if (!Read_plain_digits(text.substr(signed_number), magnitude)) return false;
  const auto v = static_cast<int64_t>(magnitude);
  value = text[0] == '-' ? -v : v;
  return true;
}

// True when a text starting with this byte may be an integer: a sign, an
// ASCII digit, or the lead byte of another script's digit. (A word holds no
// white space, so none can lead it.)
bool May_start_integer(char c) {
  return c == '+' || c == '-' || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

Word_info Classify_word(std::string_view script, uint32_t offset, uint32_t size) {
  const std::string_view text = script.substr(offset, size);
  Word_info info;
  info.offset = offset;
  info.size = size;
  int64_t value;
  if (Is_plain_number(text, value)) {
    info.offset |= small_integer_mark;
    info.payload = static_cast<uint64_t>(value);
    return info;
  }
  info.payload = Count_code_points(text);
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') info.payload |= parenthesised_flag;
  Integer_reading reading;
  if (May_start_integer(text.front()) && Integer_reading_of(text, reading)) {
    // A value read at once stays in the entry when the word is ASCII, and
    // its length is then its size.
    if (reading.fits && info.payload == size) {
      info.offset |= small_integer_mark;
      info.payload = static_cast<uint64_t>(reading.value);
    } else {
      info.payload |= integer_flag;
    }
  }
  return info;
}
