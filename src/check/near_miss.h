// "Did you mean": the word nearest to a misspelt one, by at most two edits.
#pragma once
#include <span>
#include <string_view>

// Edits from a to b (a character added, removed, changed, or two
// neighbours swapped), or limit + 1 when more than limit (at most 2).
// Works in a band around the diagonal, on the stack, and stops as soon as
// every cell of a row is past the limit.
size_t Edit_distance(std::string_view a, std::string_view b, size_t limit);

// The candidate nearest to the word by edits: within one edit for words
// of three characters or fewer, within two for longer ones; empty when
// none is. Of two as near, the one with the word's first character. A
// candidate whose length is too far from the word's costs one comparison.
std::string_view Nearest_word(std::string_view word, std::span<const std::string_view> candidates);
