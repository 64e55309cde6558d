// The integer rule: which texts read as integers, and their values.
#pragma once
#include <string_view>

#include "arith/integer.h"

// The decimal value of a Unicode digit character, or -1 when it is none.
int Digit_value(char32_t c);

// True when the valid UTF-8 text is an integer: optional white space
// (not the information separators), an optional sign, digits with single
// underscores only between two of them, optional white space. The value
// goes to out.
bool Parse_integer(std::string_view text, Integer& out);
