#pragma once

#include <string>

namespace soak {

struct HttpResult
{
    int status = 0;
    std::string body;
    std::string error; // why nothing usable came back
};

// GET `target` from 127.0.0.1:`port` with the bearer token; waits at most
// `timeout_ms` for the whole answer.
HttpResult http_get(int port, const std::string &target, const std::string &token, int timeout_ms);

} // namespace soak
