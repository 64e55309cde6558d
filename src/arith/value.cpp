// The display form of values.
#include "arith/value.h"

#include "arith/fraction.h"

void Append_display(std::string& out, const Value& v) {
  if (const auto* text = std::get_if<Text>(&v)) out.append(Text_bytes(*text));
  else if (const auto* integer = std::get_if<Integer>(&v)) Append_integer(out, *integer);
  else Append_fraction(out, std::get<double>(v));
}
