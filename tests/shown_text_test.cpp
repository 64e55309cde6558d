// Untrusted text made safe for a terminal: every control, C1 and
// bidirectional control and every byte of broken UTF-8 shown as an
// escape, all else kept byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "base/shown_text.h"
#include "base/utf8.h"
#include "utf8_bytes.h"

namespace {

// One row of the table. The shown member leaves out the "[" that Shown puts in front, which the
// check adds back.
struct Shown_case {
  std::string name;
  std::string untrusted;
  std::string shown;
};

std::string Shown(std::string_view text) {
  std::string out = "[";  // appended to, not replaced
  Append_shown_text(out, text);
  return out;
}

TEST(Shown_text, Escapes_what_could_drive_a_terminal_and_keeps_the_rest) {
  // Encoded code points are escaped as <U+009B>, single bytes as \x9b, so the same number appears
  // in both forms depending on how it was encoded. The row starting with NUL gives its length, 6,
  // because a string built from the bare literal would stop at the first zero byte. Rows just
  // outside a range, such as U+00A0 after the C1 controls, pin its edges.
  const Shown_case cases[] = {
      {"plain ASCII", "abc XYZ ~!", "abc XYZ ~!"},
      {"empty", "", ""},
      {"backslash and angle stay", "a\\x1b<U+0041>", "a\\x1b<U+0041>"},
      {"ESC of a CSI", "\x1b[2Jx", "\\x1b[2Jx"},
      {"OSC with BEL", "\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {"NUL, BS, tab, LF, CR, US", std::string("\0\b\t\n\r\x1f", 6), "\\x00\\x08\\x09\\x0a\\x0d\\x1f"},
      {"DEL", "a\x7f", "a\\x7f"},
      {"C1 CSI U+009B", Utf8(0x9B) + "2J", "<U+009B>2J"},
      {"first and last C1", Utf8(0x80) + Utf8(0x9F), "<U+0080><U+009F>"},
      {"after C1: kept", Utf8(0xA0) + Utf8(0xE9), Utf8(0xA0) + Utf8(0xE9)},
      {"bidi overrides and isolates", Utf8(0x202A) + Utf8(0x202E) + Utf8(0x2066) + Utf8(0x2069),
       "<U+202A><U+202E><U+2066><U+2069>"},
      {"bidi marks", Utf8(0x061C) + Utf8(0x200E) + Utf8(0x200F), "<U+061C><U+200E><U+200F>"},
      {"neighbours of bidi controls kept", Utf8(0x2029) + Utf8(0x202F) + Utf8(0x2065) + Utf8(0x206A),
       Utf8(0x2029) + Utf8(0x202F) + Utf8(0x2065) + Utf8(0x206A)},
      {"letters, digits and emoji kept", "caf" + Utf8(0xE9) + Utf8(0x0664) + Utf8(0x1F600),
       "caf" + Utf8(0xE9) + Utf8(0x0664) + Utf8(0x1F600)},
      {"Latin-1 byte", "caf\xe9.glorp", "caf\\xe9.glorp"},
      {"lone continuation and 0xFF", "\x80\xff", "\\x80\\xff"},
      {"C1 encoded alone as a byte", "\x9b", "\\x9b"},
      {"truncated sequence at the end", "a\xe2\x82", "a\\xe2\\x82"},
      {"truncated sequence before ASCII", "\xe2\x82z", "\\xe2\\x82z"},
      {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
      {"overlong three bytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
      {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"highest code point kept", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
  };
  for (const Shown_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shown = Shown(c.untrusted);
    EXPECT_EQ(shown, "[" + c.shown);
    // Holds for the broken inputs as well, since each bad byte is replaced by four ASCII
    // characters.
    EXPECT_TRUE(Is_valid_utf8(shown));
    // Shown again, it stays as it is.
    EXPECT_EQ(Shown(shown.substr(1)), shown);
  }
}

}  // namespace
