// The size limits of values. Every operation that can make a value grow
// checks its result size against these before it allocates anything, and
// a result beyond them is an error line, never an exhausted memory.
//
// The base room (src/base) holds what every room uses: UTF-8, limits, the
// memory budget, word ids, the console and the error lines. It includes
// no other room.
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

// How a big script is split on several threads.

// A thread's stack: splitting needs little, and each stack (with its guard
// page) is counted in the memory budget while its thread runs
// (Run_in_parallel, base/parallel.h).
constexpr size_t splitter_stack_bytes = size_t{256} << 10;

// Texts below this are split by one thread: starting more costs more than
// they save.
constexpr size_t min_piece_bytes = size_t{1} << 20;

// A dictionary made on several threads has a shard for each, up to this:
// past it, the tables' share of each piece's words grows too small to pay
// for its lists.
constexpr size_t max_shard_count = 64;

// How far ahead, in words, a shard fetches what it will read: the words
// lie all over the list and the text, and a fetch takes about as long as
// interning this many words.
constexpr size_t fetch_ahead = 16;

// Words are interned a batch at a time, the table slots of a batch
// fetched from memory while it is filled: enough words to cover a fetch's
// latency, few enough that the fetched lines are still at hand.
constexpr size_t intern_batch_size = 32;
