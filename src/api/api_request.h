#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace local_api {

// One HTTP request as the server read it. Texts are the bytes on the wire.
struct ApiRequest
{
    std::string method; // as sent: "GET", "POST", "OPTIONS", ...
    std::string target; // the request target: path, query and fragment
    std::vector<std::pair<std::string, std::string>> headers; // in the order received
    std::string body;

    // The first header of that name (matched without regard to case).
    std::optional<std::string> header(const std::string &name) const;
};

// A query string decoded into names with their values in order: pairs split
// at "&", "+" read as a blank, percent-escapes decoded as UTF-8 (bad escapes
// kept as they are), pairs whose value is empty dropped.
using QueryTable = std::map<std::string, std::vector<std::string>>;

struct RequestTarget
{
    std::string path;  // without query and fragment, trailing "/" removed; not decoded
    std::string query; // the raw query string
};

RequestTarget split_target(const std::string &target);
QueryTable parse_query(const std::string &query);

// "%41+b" -> "A b"; invalid UTF-8 that results is replaced by U+FFFD.
std::string percent_decode(const std::string &text, bool plus_as_blank);

} // namespace local_api
