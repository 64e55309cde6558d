// Exact integers of any size: a machine word while the value fits in 64
// bits, a GMP integer beyond that.
#pragma once
#include <gmp.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/decimal.h"
#include "base/handle.h"
#include "base/word.h"

// An immutable GMP integer; shared between values that hold the same number.
// Its decimal digits are made when it is first printed, and kept.
struct Big_integer {
  mutable uint32_t refs = 1;
  mpz_t z;
  mutable std::string digits;
  Big_integer() { mpz_init(z); }
  ~Big_integer() { mpz_clear(z); }
  Big_integer(const Big_integer&) = delete;
  Big_integer& operator=(const Big_integer&) = delete;
};

struct Integer {
  int64_t small = 0;               // the value, when big is empty
  Handle<const Big_integer> big;   // only for values outside 64 bits
};

inline Integer Small_integer(int64_t v) { return Integer{v, {}}; }

// The one rule for small integers: a op b for + - and *, true with the
// result in r when it fits in 64 bits; false for an overflow or a quotient.
inline bool Small_result(Operator op, int64_t a, int64_t b, int64_t& r) {
  switch (op) {
    case Operator::plus: return !__builtin_add_overflow(a, b, &r);
    case Operator::minus: return !__builtin_sub_overflow(a, b, &r);
    case Operator::times: return !__builtin_mul_overflow(a, b, &r);
    case Operator::divide: break;
  }
  return false;
}

// Reads a string of ASCII decimal digits (no sign, at least one digit).
Integer Integer_from_digits(std::string_view digits, bool negative);

// The value cut toward zero; d must be finite.
Integer Integer_from_double(double d);
// The same when it fits in 64 bits.
inline bool Small_whole(double d, int64_t& out) {
  d = __builtin_trunc(d);
  if (!(d >= -0x1p63 && d < 0x1p63)) return false;
  out = static_cast<int64_t>(d);
  return true;
}

// The most bytes that Integer_from_double holds for a value beyond 64
// bits: GMP's 1024 bits at most, and what holds them.
constexpr uint64_t whole_double_bytes = 512;

// Number of bits of the magnitude (0 for zero).
uint64_t Integer_bits(const Integer& a);
int Integer_sign(const Integer& a);

// The value clamped to [INT64_MIN, INT64_MAX]: exact for comparisons with
// any count below 2^63.
int64_t Integer_clamped(const Integer& a);

// Sets z to the value of a (z initialised by the caller).
void Integer_to_mpz(const Integer& a, mpz_t z);

Integer Integer_add(const Integer& a, const Integer& b);
Integer Integer_subtract(const Integer& a, const Integer& b);
Integer Integer_multiply(const Integer& a, const Integer& b);
// a OP b (+, - or *) made in a's own limbs, for a big integer that only
// its holder holds: no new number, and GMP grows the limbs where they lie.
// The digits kept for the old value are dropped. The result may fit in 64
// bits; its holder then keeps it as a machine word.
void Big_integer_update(Big_integer& a, Operator op, const Integer& b);

// a to the power n, the product of n factors a (1 for n = 0).
Integer Integer_power(const Integer& a, uint64_t n);

// The decimal digits of a big integer, made the first time.
const std::string& Big_integer_digits(const Big_integer& a);

// The most bytes that computing a sum or difference of a and b, their
// product, or a's decimal form holds at once, the result's included (GMP's
// work space grows with its operands: about four times the product's size
// for a product, seven times the number's for its decimal digits).
uint64_t Sum_bytes(const Integer& a, const Integer& b);
uint64_t Product_bytes(const Integer& a, const Integer& b);
uint64_t Decimal_bytes(const Integer& a);

// Appends the decimal form: "-" for negatives, no leading zeros.
inline void Append_integer(std::string& out, const Integer& a) {
  if (a.big) {
    out.append(Big_integer_digits(*a.big));
    return;
  }
  char digits[max_small_decimal];
  out.append(digits, static_cast<size_t>(Write_small_decimal(digits, a.small) - digits));
}
