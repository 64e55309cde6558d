// A 64-bit magnitude as GMP limbs and back, the same whether limbs are 32
// or 64 bits and whether `long` is: GMP's own conversions go through
// `long`, which holds only 32 bits on some targets.
#pragma once
#include <gmp.h>

#include <cstddef>
#include <cstdint>

// How many limbs of this type a 64-bit magnitude takes at most.
template <typename Limb>
constexpr size_t word_limbs = 8 / sizeof(Limb);

// The limbs of m, least significant first; the count of limbs up to the
// highest one that is not zero (0 for zero).
template <typename Limb>
int Limbs_of(uint64_t m, Limb (&limbs)[word_limbs<Limb>]) {
  int count = 0;
  for (size_t i = 0; i < word_limbs<Limb>; ++i) {
    limbs[i] = static_cast<Limb>(m);
    if (limbs[i] != 0) count = static_cast<int>(i) + 1;
    m = sizeof(Limb) < 8 ? m >> (4 * sizeof(Limb)) >> (4 * sizeof(Limb)) : 0;
  }
  return count;
}

// The low 64 bits of a magnitude of count limbs.
template <typename Limb>
uint64_t Low_word(const Limb* limbs, size_t count) {
  uint64_t m = 0;
  for (size_t i = count < word_limbs<Limb> ? count : word_limbs<Limb>; i-- > 0;)
    m = (sizeof(Limb) < 8 ? m << (4 * sizeof(Limb)) << (4 * sizeof(Limb)) : 0) | limbs[i];
  return m;
}

// The value of a normalised magnitude of count limbs with its sign, true
// when it lies in [INT64_MIN, INT64_MAX].
template <typename Limb>
bool Int64_of(const Limb* limbs, size_t count, bool negative, int64_t& out) {
  if (count > word_limbs<Limb>) return false;
  const uint64_t m = Low_word(limbs, count);
  if (m > (negative ? uint64_t{1} << 63 : uint64_t{INT64_MAX})) return false;
  out = negative ? static_cast<int64_t>(0 - m) : static_cast<int64_t>(m);
  return true;
}

inline uint64_t Mpz_low_word(mpz_srcptr z) { return Low_word(mpz_limbs_read(z), mpz_size(z)); }

inline bool Mpz_int64(mpz_srcptr z, int64_t& out) {
  return Int64_of(mpz_limbs_read(z), mpz_size(z), mpz_sgn(z) < 0, out);
}
