// The shortest decimal digits that read back as a given double: with the
// C++ library's std::to_chars where it has one for doubles, and otherwise
// by printing at growing precision and reading back.
#pragma once
#include <string>

// The digits of d (finite, above zero) as D[DDD] with the exponent of the
// first: d reads back from D.DDDe<exponent>. Of the shortest such digits,
// those nearest to d.
int Shortest_digits(double d, std::string& digits);

// The same without std::to_chars, the way the first is made on targets
// whose library has none for doubles.
int Shortest_digits_by_printing(double d, std::string& digits);
