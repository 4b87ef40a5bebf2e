#include "api/api_request.h"

#include "platform/ascii_text.h"

#include <QString>

namespace local_api {

std::optional<std::string> ApiRequest::header(const std::string &name) const
{
    for (const auto &[key, value] : headers)
        if (ascii::iequals(key, name))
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
    const std::string bytes = ascii::percent_decode(text, plus_as_blank);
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
