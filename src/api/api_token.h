#pragma once

#include <QString>

#include <string>

namespace local_api {

// A new bearer token: 32 bytes from the system's secure random source as
// URL-safe Base64 without the trailing "=" (43 characters).
QString make_api_token();

// Whether `presented` equals `expected`, in time that depends on neither
// their contents nor where they differ.
bool tokens_equal(const std::string &presented, const std::string &expected);

} // namespace local_api
