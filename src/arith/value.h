// What a variable holds: a text, an integer or a fraction, and how each
// is shown when printed.
#pragma once
#include <string>
#include <variant>

#include "arith/integer.h"
#include "arith/text.h"

using Value = std::variant<Text, Integer, double>;

// The three type names a variable can have.
enum class Type_name : uint8_t { int_type, str_type, arr_type };

// Appends the display form of v.
void Append_display(std::string& out, const Value& v);
