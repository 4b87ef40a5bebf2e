#include "utils/pymath.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pymath {

double round(double x, int ndigits)
{
    if (!std::isfinite(x))
        return x;
    if (ndigits > 300 || ndigits < -300)
        return ndigits > 0 ? x : 0.0 * x;
    if (ndigits < 0) {
        const double p = std::pow(10.0, -ndigits);
        return std::nearbyint(x / p) * p;
    }
    // glibc prints the exact binary value correctly rounded, ties to even.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", ndigits, x);
    return std::strtod(buf, nullptr);
}

std::int64_t round_int(double x)
{
    return static_cast<std::int64_t>(std::nearbyint(x));
}

std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::int64_t floor_mod(std::int64_t a, std::int64_t b)
{
    return a - floor_div(a, b) * b;
}

} // namespace pymath
