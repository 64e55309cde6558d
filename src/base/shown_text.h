// Text from outside (a script's words, a file name, a typed line) made
// safe to write to a terminal: nothing in it can move the cursor, change
// the terminal's state or turn the line's direction.
#pragma once
#include <string>
#include <string_view>

// Appends untrusted as it is, except:
// - a C0 control (U+0000 to U+001F, tab and line feed too), DEL and each
//   byte that is not part of well-formed UTF-8 become \xNN, the byte's
//   value in two lower-case hex digits ("\x1b" for ESC, "\xff");
// - a C1 control (U+0080 to U+009F) and a bidirectional control (U+061C,
//   U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) become <U+NNNN>,
//   the code point in four upper-case hex digits ("<U+009B>", "<U+202E>").
// What is appended is well-formed UTF-8 holding none of those, so showing
// it again changes nothing. A backslash or '<' in the text stays as it is.
void Append_shown_text(std::string& out, std::string_view untrusted);
