#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace local_api {

// One HTTP/1.0 answer. The server adds its "Server" and "Date" headers first
// when it writes the answer; `headers` follow in their order.
struct ApiResponse
{
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // A JSON answer: Content-Type, an exact Content-Length, and (for the
    // handler's own answers) "Access-Control-Allow-Origin: *".
    static ApiResponse json(int status, const nlohmann::ordered_json &data, bool allow_any_origin = true);

    // Leaves the status line and the server's headers only: no body and no
    // header of ours (they describe the body).
    void drop_body();

    // "HTTP/1.0 <status> <reason>", the server's headers, ours, a blank line, the body.
    std::string wire(const std::string &server_name, const std::string &date) const;
};

// The standard reason phrase of a status code ("OK", "Not Found", ...).
std::string reason_phrase(int status);
// The current time as an HTTP date: "Mon, 21 Dec 2026 21:40:00 GMT".
std::string http_date_now();

} // namespace local_api
