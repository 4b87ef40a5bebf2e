#include "utils/local_api/api_request.h"

#include <QString>

#include <cctype>

namespace local_api {

namespace {

bool iequals(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::string> ApiRequest::header(const std::string &name) const
{
    for (const auto &[key, value] : headers)
        if (iequals(key, name))
            return value;
    return std::nullopt;
}

RequestTarget split_target(const std::string &target)
{
    RequestTarget out;
    std::string rest = target;
    if (const auto hash = rest.find('#'); hash != std::string::npos)
        rest.erase(hash);
    if (const auto q = rest.find('?'); q != std::string::npos) {
        out.query = rest.substr(q + 1);
        rest.erase(q);
    }
    // An absolute form ("http://host:port/path") names the same path.
    if (const auto scheme = rest.find("://"); scheme != std::string::npos && rest.find('/') > scheme) {
        const auto slash = rest.find('/', scheme + 3);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    while (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    out.path = rest;
    return out;
}

std::string percent_decode(const std::string &text, bool plus_as_blank)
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
    // Bytes that are not UTF-8 become U+FFFD.
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

QueryTable parse_query(const std::string &query)
{
    QueryTable table;
    std::size_t start = 0;
    while (start <= query.size()) {
        auto end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        start = end + 1;
        if (pair.empty())
            continue;
        const auto eq = pair.find('=');
        if (eq == std::string::npos)
            continue; // no value: dropped like an empty one
        const std::string value = pair.substr(eq + 1);
        if (value.empty())
            continue;
        table[percent_decode(pair.substr(0, eq), true)].push_back(percent_decode(value, true));
    }
    return table;
}

} // namespace local_api
