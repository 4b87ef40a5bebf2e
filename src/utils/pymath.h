#pragma once

#include <cstdint>

// Arithmetic with the results our figures have always had: rounding halves to
// even on the exact binary value, and integer division that floors.
namespace pymath {

// round(x, ndigits): the decimal rounding of x's exact value, ties to even.
double round(double x, int ndigits);
// round(x) to an integer, ties to even.
std::int64_t round_int(double x);
// a // b and a % b for integers (b != 0): floor division, remainder with b's sign.
std::int64_t floor_div(std::int64_t a, std::int64_t b);
std::int64_t floor_mod(std::int64_t a, std::int64_t b);
// int(x): truncation toward zero.
inline std::int64_t trunc(double x) { return static_cast<std::int64_t>(x); }

} // namespace pymath
