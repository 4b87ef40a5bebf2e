#pragma once

// Byte-level text helpers for protocol text (HTTP header names, URLs,
// executable names): ASCII rules only, bytes from 0x80 up left as they are;
// and the digits of timestamps written without a formatter.
// Header-only and free of Qt, so the Windows platform layer can use it too.

#include <cstddef>
#include <string>
#include <string_view>

namespace ascii {

// Writes `value` (not negative) as `width` decimal digits, zeros in front, and
// returns the position after them; for narrow and wide characters alike.
template <typename Char>
constexpr Char *put_digits(Char *out, long long value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<Char>(static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    }
    return out + width;
}

constexpr char to_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal when the texts differ only in the case of ASCII letters.
constexpr bool iequals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (to_lower(a[i]) != to_lower(b[i]))
            return false;
    return true;
}

// The value of a hexadecimal digit, -1 for any other character.
constexpr int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%XX" escapes turned into their bytes ("+" into a blank with
// `plus_as_blank`); a "%" without two hex digits after it stays as it is.
// The result is bytes: it need not be valid UTF-8.
inline std::string percent_decode(std::string_view text, bool plus_as_blank = false)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plus_as_blank) {
            bytes += ' ';
        } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            bytes += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            bytes += c;
        }
    }
    return bytes;
}

} // namespace ascii
