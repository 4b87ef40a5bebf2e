#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A raw HTTP client over loopback for the local API tests: sends bytes as
// given and reads until the server closes the connection.
struct HttpAnswer
{
    bool answered = false;  // something came back before the connection closed
    std::string raw;        // everything the server wrote
    std::string status_line;
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers; // in order
    std::string body;

    std::optional<std::string> header(const std::string &name) const; // case-insensitive
    std::vector<std::string> header_names() const;
    nlohmann::ordered_json json() const; // the body parsed (discarded when not JSON)
};

// A port on 127.0.0.1 that nothing listens on right now.
int free_loopback_port();

// Connects to 127.0.0.1:port, sends `request` and reads the whole answer
// (waiting at most `timeout_ms` for it). `answered` is false when the server
// closed without writing anything.
HttpAnswer http_exchange(int port, const std::string &request, int timeout_ms = 10000);

// A request with the usual headers: method, target, an optional bearer
// token, an optional body (Content-Length set when it is given).
std::string http_request(const std::string &method, const std::string &target,
                         const std::optional<std::string> &token = std::nullopt,
                         const std::optional<std::string> &body = std::nullopt);

// A socket connected to 127.0.0.1:port that the test keeps open (-1 on failure).
int connect_loopback(int port);
void close_socket(int fd);
// Reads until the peer closes or `timeout_ms` pass; answers what was read
// and whether the peer closed.
std::pair<std::string, bool> read_until_closed(int fd, int timeout_ms);
bool send_all(int fd, const std::string &bytes);
