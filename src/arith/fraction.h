// Fractions: the exactly rounded quotient of two integers, and the
// shortest decimal display of a double.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "arith/integer.h"

// The quotient of two small integers, when b is not zero and both are
// exact doubles: one division then rounds it exactly.
inline bool Small_quotient(int64_t a, int64_t b, double& quotient) {
  constexpr int64_t limit = int64_t{1} << 53;
  if (b == 0 || a <= -limit || a >= limit || b <= -limit || b >= limit) return false;
  quotient = static_cast<double>(a) / static_cast<double>(b);
  return true;
}

// a / b rounded to the nearest double, ties to even; b is not zero. Empty
// when the quotient is too large for a double. A zero or underflowed
// quotient carries the sign of the operands (0 / -5 is -0.0).
std::optional<double> Exact_quotient(const Integer& a, const Integer& b);

// The most bytes that Exact_quotient(a, b) holds at once: none when both
// are exact doubles, otherwise about twelve times the operands' size.
uint64_t Quotient_bytes(const Integer& a, const Integer& b);

// Appends the shortest digits that read back as d: positional when d is 0
// or 1e-4 <= |d| < 1e16 (at least one digit after the point), otherwise
// d.ddde+XX with at least two exponent digits.
void Append_fraction(std::string& out, double d);
