// Shortest round-trip digits of doubles.
#include "arith/shortest_digits.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace {

// The digits and exponent of a text D[.DDD]e±X.
int Split_scientific(const char* text, std::string& digits) {
  digits.clear();
  const char* p = text;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits.push_back(*p);
  return std::atoi(p + 1);
}

// Reads digits with the exponent of the first back as a double.
double Read_back(const std::string& digits, int exponent) {
  char text[48];
  std::snprintf(text, sizeof text, "%c.%se%d", digits[0], digits.c_str() + 1, exponent);
  return std::strtod(text, nullptr);
}

// Digits one unit in their last place above (step 1) or below (step -1),
// as many as before; the exponent moves when the first digit carries or
// borrows.
int Stepped(std::string& digits, int exponent, int step) {
  size_t i = digits.size();
  if (step > 0) {
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      return exponent + 1;
    }
    ++digits[i - 1];
    return exponent;
  }
  while (i > 0 && digits[i - 1] == '0') digits[--i] = '9';
  --digits[i - 1];
  if (digits[0] == '0') {
    digits.erase(digits.begin());
    digits.push_back('9');
    return exponent - 1;
  }
  return exponent;
}

// Digits of d at this precision that read back as d, when there are any:
// the nearest, or else the nearest on the other side of d (the interval
// that reads back as d is narrower below a power of two than above it).
bool Digits_at(double d, int precision, std::string& digits, int& exponent) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*e", precision - 1, d);
  exponent = Split_scientific(text, digits);
  const double nearest = Read_back(digits, exponent);
  if (nearest == d) return true;
  exponent = Stepped(digits, exponent, nearest < d ? 1 : -1);
  return Read_back(digits, exponent) == d;
}

}  // namespace

int Shortest_digits_by_printing(double d, std::string& digits) {
  // Whether some digits of a precision read back only grows with the
  // precision, and 17 always do: the least that do, by halving.
  int low = 1, high = 17;
  while (low < high) {
    const int middle = (low + high) / 2;
    std::string tried;
    int exponent;
    if (Digits_at(d, middle, tried, exponent)) high = middle;
    else low = middle + 1;
  }
  int exponent;
  Digits_at(d, low, digits, exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return exponent;
}

int Shortest_digits(double d, std::string& digits) {
#if defined(__cpp_lib_to_chars)
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::scientific).ptr;
  *end = '\0';
  return Split_scientific(buffer, digits);
#else
  return Shortest_digits_by_printing(d, digits);
#endif
}
