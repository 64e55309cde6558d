// UTF-8 text: validation, code-point counting and stepping, and the white
// space that separates words.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// True when the bytes are well-formed UTF-8: no truncated or overlong
// sequences, no surrogates, nothing above U+10FFFF.
bool Is_valid_utf8(std::string_view bytes);

// Number of code points in valid UTF-8.
size_t Count_code_points(std::string_view bytes);

// The bytes at p, up to end, as the start of UTF-8 text: the length (1 to
// 4) of the well-formed sequence there; 0 when the byte at p starts none
// (it is invalid alone, and the bytes after it are looked at afresh); -1
// when the bytes up to end are a well-formed sequence's start that more
// bytes would finish. Nothing is read at or past end.
int Sequence_at(const char* p, const char* end);

// Decodes the code point at p in valid UTF-8 and moves p past it.
char32_t Decode_code_point(const char*& p);

// Appends the UTF-8 bytes of the code point c (below 0x110000).
void Append_code_point(std::string& out, char32_t c);

// Byte offset of the code point with index n (n <= the text's code-point
// count) in valid UTF-8; n equal to the count gives the byte length.
size_t Offset_of_code_point(std::string_view bytes, size_t length, size_t n);

// The ASCII white space of integers: tab to carriage return, and space.
inline bool Is_ascii_integer_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// The ASCII white space of words: that of integers and the four
// information separators 0x1C to 0x1F.
inline bool Is_ascii_word_space(unsigned char c) { return Is_ascii_integer_space(c) || (c >= 0x1C && c <= 0x1F); }

// Byte length of the white-space character at p (0 when there is none).
// Word white space is the ASCII controls tab to carriage return, the four
// information separators 0x1C to 0x1F, space, and Unicode's non-ASCII
// white space. Integer white space is the same set less the separators.
size_t Word_space_at(const char* p, const char* end);
size_t Integer_space_at(const char* p, const char* end);
