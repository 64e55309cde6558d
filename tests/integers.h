// What the integer tests share: integers from decimal text, and GMP
// integers that clear themselves.
#pragma once
#include <gmp.h>

#include <string>

#include "arith/integer.h"

// An integer from decimal digits with an optional leading "-".
inline Integer Decimal(const std::string& text) {
  const bool negative = text[0] == '-';
  return Integer_from_digits(negative ? text.substr(1) : text, negative);
}

// An mpz that clears itself.
struct Mpz {
  mpz_t z;
  Mpz() { mpz_init(z); }
  ~Mpz() { mpz_clear(z); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
};
