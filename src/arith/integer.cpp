// Integer arithmetic: overflow-checked machine words, GMP beyond them.
#include "arith/integer.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

#include "arith/limbs.h"
#include "base/budget.h"

namespace {

// A read-only mpz of an integer without copying it: the big value itself,
// or the machine word seen as a one-limb number.
struct Mpz_view {
  // The view owns this storage and small can point into it, so a copied view would still refer to
  // the limbs of the first one; copying is therefore deleted.
  mp_limb_t limbs[word_limbs<mp_limb_t>];
  mpz_t small;
  mpz_srcptr z;
  explicit Mpz_view(const Integer& a) {
    if (a.big) {
      z = a.big->z;
      return;
    }
    // Negated as unsigned because INT64_MIN has no positive int64_t: its magnitude, 2^63, fits
    // only in uint64_t.
    const uint64_t magnitude = a.small < 0 ? 0 - static_cast<uint64_t>(a.small) : static_cast<uint64_t>(a.small);
    const int count = Limbs_of(magnitude, limbs);
    // GMP keeps the sign in the limb count, so a negative count makes the number negative while
    // the limbs hold the magnitude.
    z = mpz_roinit_n(small, limbs, a.small < 0 ? -count : count);
  }
  Mpz_view(const Mpz_view&) = delete;
  Mpz_view& operator=(const Mpz_view&) = delete;
};

// A GMP number built in place, kept in a machine word when it fits.
Integer Kept(Handle<Big_integer> big) {
  // Keeps the rule that big is set only for values outside 64 bits, which Integer_clamped relies
  // on. A difference of two big numbers can be as small as 1 and comes back as a machine word.
  if (int64_t small; Mpz_int64(big->z, small)) return Small_integer(small);
  return Integer{0, Handle<const Big_integer>::Adopt(big.Give_up())};
}

// The result is built straight into the value that will hold it.
using Mpz_operation = void (*)(mpz_ptr, mpz_srcptr, mpz_srcptr);

Integer Big_operation(const Integer& a, const Integer& b, Mpz_operation operation) {
  const Mpz_view x(a), y(b);
  auto result = Make_handle<Big_integer>();
  operation(result->z, x.z, y.z);
  Refuse_if_overdrawn();
  return Kept(std::move(result));
}

}  // namespace

Integer Integer_from_digits(std::string_view digits, bool negative) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  // Eighteen digits give at most 10^18 - 1, below 2^63, so neither the loop nor the negation can
  // overflow. Nineteen digits may or may not fit, so they go through GMP and Kept decides. No
  // digits at all give 0.
  if (digits.size() <= 18) {
    int64_t v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    return Small_integer(negative ? -v : v);
  }
  auto big = Make_handle<Big_integer>();
  mpz_set_str(big->z, std::string(digits).c_str(), 10);
  if (negative) mpz_neg(big->z, big->z);
  Refuse_if_overdrawn();
  return Kept(std::move(big));
}

Integer Integer_from_double(double d) {
  if (int64_t whole; Small_whole(d, whole)) return Small_integer(whole);
  d = std::trunc(d);
  auto big = Make_handle<Big_integer>();
  mpz_set_d(big->z, d);  // exact: d is already a whole number
  Refuse_if_overdrawn();
  return Kept(std::move(big));
}

uint64_t Integer_bits(const Integer& a) {
  if (a.big) return mpz_sizeinbase(a.big->z, 2);
  // __builtin_clzll is undefined for 0. For other values, 5 for example has 61 leading zeros,
  // giving 64 - 61 = 3 bits.
  if (a.small == 0) return 0;
  const uint64_t magnitude = a.small < 0 ? -static_cast<uint64_t>(a.small) : static_cast<uint64_t>(a.small);
  return 64 - static_cast<uint64_t>(__builtin_clzll(magnitude));
}

int Integer_sign(const Integer& a) {
  if (a.big) return mpz_sgn(a.big->z);
  return (a.small > 0) - (a.small < 0);
}

int64_t Integer_clamped(const Integer& a) {
  if (!a.big) return a.small;
  // A big value lies outside the 64-bit range, so its sign alone tells which end to clamp to.
  return mpz_sgn(a.big->z) > 0 ? INT64_MAX : INT64_MIN;
}

void Integer_to_mpz(const Integer& a, mpz_t z) {
  const Mpz_view view(a);
  mpz_set(z, view.z);
}

Integer Integer_add(const Integer& a, const Integer& b) {
  int64_t r;
  if (!a.big && !b.big && Small_result(Operator::plus, a.small, b.small, r)) return Small_integer(r);
  return Big_operation(a, b, mpz_add);
}

Integer Integer_subtract(const Integer& a, const Integer& b) {
  int64_t r;
  if (!a.big && !b.big && Small_result(Operator::minus, a.small, b.small, r)) return Small_integer(r);
  return Big_operation(a, b, mpz_sub);
}

Integer Integer_multiply(const Integer& a, const Integer& b) {
  int64_t r;
  if (!a.big && !b.big && Small_result(Operator::times, a.small, b.small, r)) return Small_integer(r);
  return Big_operation(a, b, mpz_mul);
}

void Big_integer_update(Big_integer& a, Operator op, const Integer& b) {
  const Mpz_view y(b);
  switch (op) {
    case Operator::plus: mpz_add(a.z, a.z, y.z); break;
    case Operator::minus: mpz_sub(a.z, a.z, y.z); break;
    case Operator::times: mpz_mul(a.z, a.z, y.z); break;
    case Operator::divide: break;
  }
  // Empty digits mean "not made yet" to Big_integer_digits, so stale ones must go. Swapping with a
  // temporary also gives up the buffer, which clear() may keep.
  if (!a.digits.empty()) std::string().swap(a.digits);
  Refuse_if_overdrawn();
}

Integer Integer_power(const Integer& a, uint64_t n) {
  const Mpz_view x(a);
  auto result = Make_handle<Big_integer>();
  // GMP's exponent is an unsigned long: a larger one is applied in parts.
  constexpr uint64_t part = uint64_t{1} << 31;
  // Starting from 1 makes n = 0 give 1 without entering the loop, for a = 0 too.
  mpz_set_ui(result->z, 1);
  mpz_t factor;
  mpz_init(factor);
  for (uint64_t left = n; left > 0;) {
    // Each step fits even a 32-bit unsigned long. For n = 2^32 + 5 the steps are 2^31, 2^31 and 5,
    // and their powers are multiplied together.
    const uint64_t step = left < part ? left : part;
    mpz_pow_ui(factor, x.z, static_cast<unsigned long>(step));
    mpz_mul(result->z, result->z, factor);
    left -= step;
  }
  mpz_clear(factor);
  Refuse_if_overdrawn();
  return Kept(std::move(result));
}

const std::string& Big_integer_digits(const Big_integer& a) {
  if (a.digits.empty()) {
    std::string& out = a.digits;
    // Room for a minus sign and the terminating null that mpz_get_str writes. The size estimate
    // for base 10 can be one digit too high, so the string is then cut to its real length.
    out.resize(mpz_sizeinbase(a.z, 10) + 2);
    mpz_get_str(out.data(), 10, a.z);
    out.resize(std::char_traits<char>::length(out.data()));
    Refuse_if_overdrawn();
  }
  return a.digits;
}

namespace {

// Bytes of the magnitude, in whole limbs, and of what holds a number.
uint64_t Magnitude_bytes(const Integer& a) { return (a.big ? mpz_size(a.big->z) : 1) * sizeof(mp_limb_t); }
constexpr uint64_t number_bytes = 256;

}  // namespace

uint64_t Sum_bytes(const Integer& a, const Integer& b) {
  // A carry adds at most one limb to the longer operand. With 8-byte limbs, two machine words give
  // 8 + 8 + 256 = 272 bytes.
  return std::max(Magnitude_bytes(a), Magnitude_bytes(b)) + sizeof(mp_limb_t) + number_bytes;
}

uint64_t Product_bytes(const Integer& a, const Integer& b) {
  // A product has at most as many limbs as both operands together: that sum once for the result
  // and four times for work space.
  return 5 * (Magnitude_bytes(a) + Magnitude_bytes(b)) + number_bytes;
}

uint64_t Decimal_bytes(const Integer& a) {
  return (a.big ? mpz_sizeinbase(a.big->z, 10) + 2 : max_small_decimal) + 8 * Magnitude_bytes(a) + number_bytes;
}
