// Exact division into doubles, and their display.
#include "arith/fraction.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "arith/limbs.h"
#include "arith/shortest_digits.h"
#include "base/budget.h"

namespace {

// Divides integers into correctly rounded doubles and lays out doubles as decimal text. A quotient
// of small operands takes one hardware division; otherwise the signs are set aside, GMP divides
// the magnitudes and the sign is put back at the end. The byte estimate tests the operands against
// the same limit as that shortcut, so the two must change together.
constexpr int64_t exact_double_limit = int64_t{1} << 53;

bool Is_exact_double(const Integer& a) {
  return !a.big && a.small > -exact_double_limit && a.small < exact_double_limit;
}

// Quotient of two positive integers, rounded to nearest even: form 55 or
// 56 bits of the quotient plus a sticky remainder bit, then round at the
// precision the result's exponent allows (fewer bits when subnormal).
std::optional<double> Rounded_quotient(const mpz_t a, const mpz_t b) {
  const auto a_bits = static_cast<int64_t>(mpz_sizeinbase(a, 2));
  const auto b_bits = static_cast<int64_t>(mpz_sizeinbase(b, 2));
  // Chosen so that the quotient has 55 or 56 bits: for 1 / 3 the shift is 2 - 1 + 55 = 56, and
  // 2^56 / 3 has 55 bits.
  const int64_t shift = b_bits - a_bits + 55;
  // Exponent of the quotient's leading bit lies within one of this.
  if (a_bits - b_bits > 1025) return std::nullopt;
  // Such a quotient is under 2^-1100, far below half the smallest subnormal, 2^-1075.
  if (a_bits - b_bits < -1100) return 0.0;

  mpz_t n, d, q, r;
  mpz_inits(n, d, q, r, nullptr);
  if (shift >= 0) {
    mpz_mul_2exp(n, a, static_cast<mp_bitcnt_t>(shift));
    mpz_set(d, b);
  } else {
    mpz_set(n, a);
    mpz_mul_2exp(d, b, static_cast<mp_bitcnt_t>(-shift));
  }
  mpz_tdiv_qr(q, r, n, d);
  const uint64_t quotient = Mpz_low_word(q);
  const bool sticky = mpz_sgn(r) != 0;
  mpz_clears(n, d, q, r, nullptr);

  const int64_t bits = 64 - __builtin_clzll(quotient);  // 55 or 56
  const int64_t exponent = bits - 1 - shift;            // of the leading bit
  if (exponent > 1023) return std::nullopt;
  // A subnormal loses one bit per step below -1022: exponent -1023 leaves 52 bits, -1074 leaves
  // one.
  const int64_t precision = exponent >= -1022 ? 53 : exponent + 1075;
  const int64_t drop = bits - precision;
  // Shifting a 64-bit word by 64 or more is undefined, so this must come before the shifts.
  if (drop >= 64) return 0.0;
  uint64_t mantissa = quotient >> drop;
  const uint64_t rest = quotient & ((uint64_t{1} << drop) - 1);
  const uint64_t half = uint64_t{1} << (drop - 1);
  // A nonzero remainder puts an apparent tie above half. A carry to 2^53 is still an exact double.
  if (rest > half || (rest == half && (sticky || (mantissa & 1)))) ++mantissa;
  const double result = std::ldexp(static_cast<double>(mantissa), static_cast<int>(drop - shift));
  // Rounding up can reach 2^1024 even when the exponent passed the check above.
  if (std::isinf(result)) return std::nullopt;
  return result;
}

}  // namespace

std::optional<double> Exact_quotient(const Integer& a, const Integer& b) {
  if (double quotient; !a.big && !b.big && Small_quotient(a.small, b.small, quotient)) return quotient;
  const bool negative = (Integer_sign(a) < 0) != (Integer_sign(b) < 0);
  if (Integer_sign(a) == 0) return negative ? -0.0 : 0.0;
  mpz_t x, y;
  mpz_inits(x, y, nullptr);
  Integer_to_mpz(a, x);
  Integer_to_mpz(b, y);
  mpz_abs(x, x);
  mpz_abs(y, y);
  const auto magnitude = Rounded_quotient(x, y);
  mpz_clears(x, y, nullptr);
  Refuse_if_overdrawn();
  if (!magnitude) return std::nullopt;
  return negative ? -*magnitude : *magnitude;
}

uint64_t Quotient_bytes(const Integer& a, const Integer& b) {
  if (Is_exact_double(a) && Is_exact_double(b)) return 0;
  const auto Bytes = [](const Integer& x) { return (x.big ? mpz_size(x.big->z) : 1) * sizeof(mp_limb_t); };
  // With 8-byte limbs, two one-limb operands give 12 * (8 + 8 + 16) + 256 = 640.
  return 12 * (Bytes(a) + Bytes(b) + 2 * sizeof(mp_limb_t)) + 256;
}

void Append_fraction(std::string& out, double d) {
  // The sign bit, not d < 0, so that negative zero prints as -0.0.
  if (std::signbit(d)) out.push_back('-');
  d = std::fabs(d);
  if (d == 0) {
    out.append("0.0");
    return;
  }
  std::string digits;
  const int exponent = Shortest_digits(d, digits);
  const auto count = static_cast<int>(digits.size());

  if (exponent >= -4 && exponent < 16) {
    if (exponent < 0) {
      out.append("0.");
      // Digits 123 with exponent -3 get two zeros: 0.00123.
      out.append(static_cast<size_t>(-exponent - 1), '0');
      out.append(digits);
    } else if (count <= exponent + 1) {
      out.append(digits);
      // Digits 15 with exponent 3 get two zeros: 1500.0.
      out.append(static_cast<size_t>(exponent + 1 - count), '0');
      out.append(".0");
    } else {
      out.append(digits, 0, static_cast<size_t>(exponent + 1));
      out.push_back('.');
      out.append(digits, static_cast<size_t>(exponent + 1));
    }
    return;
  }
  out.push_back(digits[0]);
  if (count > 1) {
    out.push_back('.');
    out.append(digits, 1);
  }
  out.push_back('e');
  out.push_back(exponent < 0 ? '-' : '+');
  const int magnitude = std::abs(exponent);
  // 1.5e-7 is written 1.5e-07.
  if (magnitude < 10) out.push_back('0');
  out.append(std::to_string(magnitude));
}
