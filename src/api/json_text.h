#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace local_api {

// One line of JSON as the API writes it: members in insertion order, ", "
// between items and ": " after keys, non-ASCII characters as themselves,
// fractions as their shortest text (a whole fraction keeps ".0"). Text that
// is not valid UTF-8 has its bad bytes replaced.
std::string json_text(const nlohmann::ordered_json &value);

// Parses a request body: UTF-8 (with or without a byte-order mark), UTF-16
// or UTF-32, told apart by the first bytes. Nothing when it is not JSON.
std::optional<nlohmann::ordered_json> parse_json_body(const std::string &bytes);

} // namespace local_api
