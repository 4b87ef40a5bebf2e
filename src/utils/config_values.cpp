#include "utils/config_values.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace config_values {

namespace {

std::optional<std::int64_t> whole_number_from_text(const QString &raw)
{
    const QString text = raw.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= text.size())
        return std::nullopt;
    // Accumulate as a negative number so that the 64-bit minimum fits.
    std::int64_t acc = 0;
    bool last_was_digit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'_') {
            // One underscore between two digits, as in "1_000".
            if (!last_was_digit || i + 1 >= text.size() || !text[i + 1].isDigit())
                return std::nullopt;
            last_was_digit = false;
            continue;
        }
        if (!c.isDigit())
            return std::nullopt;
        const int d = c.digitValue();
        if (d < 0)
            return std::nullopt;
        if (acc < (std::numeric_limits<std::int64_t>::min() + d) / 10)
            return std::nullopt;
        acc = acc * 10 - d;
        last_was_digit = true;
    }
    if (negative)
        return acc;
    if (acc == std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return -acc;
}

} // namespace

std::optional<std::int64_t> to_whole_number(const nlohmann::ordered_json &value)
{
    using value_t = nlohmann::ordered_json::value_t;
    switch (value.type()) {
    case value_t::number_integer:
        return value.get<std::int64_t>();
    case value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    case value_t::number_float: {
        const double x = std::trunc(value.get<double>());
        // [-2^63, 2^63) is exactly the range that fits.
        if (!std::isfinite(x) || x < -9223372036854775808.0 || x >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<std::int64_t>(x);
    }
    case value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    case value_t::string:
        return whole_number_from_text(QString::fromStdString(value.get_ref<const std::string &>()));
    default:
        return std::nullopt;
    }
}

bool to_truth(const nlohmann::ordered_json &value)
{
    using value_t = nlohmann::ordered_json::value_t;
    switch (value.type()) {
    case value_t::null:
        return false;
    case value_t::boolean:
        return value.get<bool>();
    case value_t::number_integer:
        return value.get<std::int64_t>() != 0;
    case value_t::number_unsigned:
        return value.get<std::uint64_t>() != 0;
    case value_t::number_float:
        return value.get<double>() != 0.0; // NaN is true, as it has always been
    case value_t::string:
        return !value.get_ref<const std::string &>().empty();
    case value_t::array:
    case value_t::object:
        return !value.empty();
    default:
        return true;
    }
}

std::optional<QString> to_text(const nlohmann::ordered_json &value)
{
    using value_t = nlohmann::ordered_json::value_t;
    switch (value.type()) {
    case value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case value_t::number_integer:
        return QString::number(value.get<std::int64_t>());
    case value_t::number_unsigned:
        return QString::number(value.get<std::uint64_t>());
    case value_t::number_float:
        return QString::fromStdString(float_repr(value.get<double>()));
    case value_t::boolean:
        return value.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    case value_t::null:
        return QStringLiteral("None");
    default:
        return std::nullopt;
    }
}

QStringList to_text_list(const nlohmann::ordered_json &value)
{
    QStringList texts;
    if (!value.is_array())
        return texts;
    for (const auto &item : value)
        if (item.is_string())
            texts << QString::fromStdString(item.get_ref<const std::string &>());
    return texts;
}

std::vector<ProjectEntry> project_entries(const nlohmann::ordered_json &projects)
{
    std::vector<ProjectEntry> entries;
    if (!projects.is_object())
        return entries;
    for (auto it = projects.begin(); it != projects.end(); ++it) {
        const nlohmann::ordered_json &value = it.value();
        if (value.is_object())
            entries.push_back({it.key(), value.value("keywords", nlohmann::ordered_json::array()),
                               value.value("budget", nlohmann::ordered_json(0))});
        else
            entries.push_back({it.key(), value, 0});
    }
    return entries;
}

std::string float_repr(double x)
{
    if (std::isnan(x))
        return "nan";
    if (std::isinf(x))
        return x < 0 ? "-inf" : "inf";

    std::string out;
    if (std::signbit(x)) {
        out += '-';
        x = -x;
    }
    if (x == 0.0)
        return out + "0.0";

    // Shortest round-trip digits, read off the scientific form "d[.ddd]e±XX".
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const auto e_pos = sci.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e_pos; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    const int exp = std::stoi(sci.substr(e_pos + 1));
    const int n = static_cast<int>(digits.size());

    if (exp >= -5 + 1 && exp < 16) {
        if (exp < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-exp - 1), '0');
            out += digits;
        } else if (n <= exp + 1) {
            out += digits;
            out.append(static_cast<std::size_t>(exp + 1 - n), '0');
            out += ".0";
        } else {
            out += digits.substr(0, static_cast<std::size_t>(exp + 1));
            out += '.';
            out += digits.substr(static_cast<std::size_t>(exp + 1));
        }
        return out;
    }

    out += digits[0];
    if (n > 1) {
        out += '.';
        out += digits.substr(1);
    }
    const int a = exp < 0 ? -exp : exp;
    out += exp < 0 ? "e-" : "e+";
    if (a < 10)
        out += '0';
    out += std::to_string(a);
    return out;
}

} // namespace config_values
