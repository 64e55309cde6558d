// The size limits of values. Every operation that can make a value grow
// checks its result size against these before it allocates anything, and
// a result beyond them is an error line, never an exhausted memory.
#pragma once
#include <cstddef>
#include <cstdint>

// The fuzzing build sets smaller value limits (GLORP_MAX_TEXT_BITS and
// GLORP_MAX_INTEGER_BITS): the same checks, reached at sizes where a run
// takes milliseconds.
#ifndef GLORP_MAX_TEXT_BITS
#define GLORP_MAX_TEXT_BITS 30
#endif
#ifndef GLORP_MAX_INTEGER_BITS
#define GLORP_MAX_INTEGER_BITS 32
#endif

// A text holds at most 1 GiB of UTF-8. Repetition and padding can square a
// text's size in a few statements; this keeps any one value well inside
// the memory of an ordinary machine.
constexpr uint64_t max_text_bytes = uint64_t{1} << GLORP_MAX_TEXT_BITS;

// An integer holds at most 2^32 bits (about 1.3 billion decimal digits,
// 512 MiB). GMP still multiplies numbers of this size in seconds.
constexpr uint64_t max_integer_bits = uint64_t{1} << GLORP_MAX_INTEGER_BITS;

// While the script is split, each distinct word is checked by the integer
// rule, in time in proportion to its bytes, but its value is read there
// only when it has at most this many digits after its leading zeros and
// fits in 64 bits, so that it lies in the word's entry. A longer number is
// read when it is first used as a number, and kept: GMP takes time that
// grows faster than the digits (about 0.1 s for a million, 37 s for 300
// million), which a script that never computes with the word must not pay
// before its first statement.
constexpr uint64_t max_eager_digits = 19;

// A script file holds at most 2 GiB. Word offsets and lengths are 32-bit
// (an offset's top bit is free: it marks a small integer's entry), and a
// script's words and their dictionary take under 32 bytes a word beside
// its bytes.
constexpr uint64_t max_script_bytes = uint64_t{1} << 31;

// The repeat stacks hold at most one entry per script word plus 2^24
// (16 Mi entries, 128 MiB): enough for any script's own markers, while
// repeats that keep opening without closing cannot exhaust memory.
constexpr uint64_t max_extra_repeat_entries = uint64_t{1} << 24;

// The path line holds at most 64 KiB: far beyond any path the system can
// open, and it is read before anything else.
constexpr uint64_t max_path_bytes = uint64_t{1} << 16;
