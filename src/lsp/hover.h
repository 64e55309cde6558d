// The text of a hover, in Markdown.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "lsp/analysis.h"

// What the word at index i is and does, for a text whose lines start at
// line_starts.
std::string Hover_text(const Analysis& a, const std::vector<size_t>& line_starts, size_t i);
