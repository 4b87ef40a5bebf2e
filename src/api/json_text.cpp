#include "api/json_text.h"

#include <QString>

namespace local_api {

namespace {

using json = nlohmann::ordered_json;

void append(const json &value, std::string &out)
{
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ", ";
            first = false;
            out += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace);
            out += ": ";
            append(it.value(), out);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto &item : value) {
            if (!first)
                out += ", ";
            first = false;
            append(item, out);
        }
        out += ']';
    } else {
        out += value.dump(-1, ' ', false, json::error_handler_t::replace);
    }
}

// The text of a body in UTF-16 or UTF-32, as UTF-8; nothing for UTF-8 bodies.
std::optional<std::string> reencode(const std::string &bytes)
{
    const auto b = [&](std::size_t i) -> unsigned char { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0xFF; };
    enum class Enc { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE } enc = Enc::Utf8;
    std::size_t skip = 0;
    if (b(0) == 0x00 && b(1) == 0x00 && b(2) == 0xFE && b(3) == 0xFF) {
        enc = Enc::Utf32BE;
        skip = 4;
    } else if (b(0) == 0xFF && b(1) == 0xFE && b(2) == 0x00 && b(3) == 0x00) {
        enc = Enc::Utf32LE;
        skip = 4;
    } else if (b(0) == 0xFE && b(1) == 0xFF) {
        enc = Enc::Utf16BE;
        skip = 2;
    } else if (b(0) == 0xFF && b(1) == 0xFE) {
        enc = Enc::Utf16LE;
        skip = 2;
    } else if (bytes.size() >= 4) {
        if (b(0) == 0)
            enc = b(1) ? Enc::Utf16BE : Enc::Utf32BE;
        else if (b(1) == 0)
            enc = (b(2) || b(3)) ? Enc::Utf16LE : Enc::Utf32LE;
    } else if (bytes.size() == 2) {
        if (b(0) == 0)
            enc = Enc::Utf16BE;
        else if (b(1) == 0)
            enc = Enc::Utf16LE;
    }
    if (enc == Enc::Utf8)
        return std::nullopt;

    const std::size_t unit = (enc == Enc::Utf16LE || enc == Enc::Utf16BE) ? 2 : 4;
    const bool big = enc == Enc::Utf16BE || enc == Enc::Utf32BE;
    if ((bytes.size() - skip) % unit != 0)
        return std::string("\x01"); // a truncated code unit: not JSON
    QString text;
    for (std::size_t i = skip; i < bytes.size(); i += unit) {
        char32_t v = 0;
        for (std::size_t k = 0; k < unit; ++k) {
            const std::size_t at = big ? i + k : i + unit - 1 - k;
            v = (v << 8) | static_cast<unsigned char>(bytes[at]);
        }
        if (unit == 2) {
            text.append(QChar(static_cast<char16_t>(v)));
        } else {
            if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
                return std::string("\x01");
            text.append(QString::fromUcs4(&v, 1));
        }
    }
    if (text.isValidUtf16())
        return text.toStdString();
    return std::string("\x01");
}

} // namespace

std::string json_text(const json &value)
{
    std::string out;
    append(value, out);
    return out;
}

std::optional<json> parse_json_body(const std::string &bytes)
{
    std::string text;
    if (auto other = reencode(bytes)) {
        text = std::move(*other);
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text = bytes.substr(3);
    } else {
        text = bytes;
    }
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

} // namespace local_api
