#include "utils/pymath.h"

#include <charconv>
#include <cmath>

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
    // A double this large is a whole number already.
    if (std::fabs(x) >= 9007199254740992.0)
        return x;
    // The exact binary value correctly rounded, ties to even (as printf
    // does), and read back; std::to_chars and from_chars use no locale, so a
    // decimal comma of the C library's locale never enters.
    char buf[512];
    const auto written = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, ndigits);
    if (written.ec != std::errc())
        return x;
    double out = x;
    std::from_chars(buf, written.ptr, out);
    return out;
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
