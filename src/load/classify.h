// What a word is, from its bytes alone: the keyword or operator it
// spells, and its dictionary entry (length, parenthesised, integer).
#pragma once
#include <cstdint>
#include <string_view>

#include "interp/dictionary.h"

// The keyword or operator that the text is, if any.
Word_kind Keyword_kind(std::string_view text);

// The entry of the word at offset in the script. (No keyword is an
// integer or parenthesised.)
Word_info Classify_word(std::string_view script, uint32_t offset, uint32_t size);
