#include "support/http_client.h"

#include "platform/ascii_text.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

void parse(HttpAnswer &a)
{
    a.answered = !a.raw.empty();
    const auto head_end = a.raw.find("\r\n\r\n");
    const std::string head = a.raw.substr(0, head_end);
    if (head_end != std::string::npos)
        a.body = a.raw.substr(head_end + 4);
    std::size_t pos = head.find("\r\n");
    a.status_line = head.substr(0, pos);
    if (a.status_line.size() >= 12)
        a.status = std::atoi(a.status_line.substr(9, 3).c_str());
    while (pos != std::string::npos && pos < head.size()) {
        const std::size_t start = pos + 2;
        std::size_t end = head.find("\r\n", start);
        const std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const auto colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ')
                value.erase(0, 1);
            a.headers.emplace_back(line.substr(0, colon), value);
        }
        pos = end;
    }
}

} // namespace

std::optional<std::string> HttpAnswer::header(const std::string &name) const
{
    for (const auto &[k, v] : headers)
        if (ascii::iequals(k, name))
            return v;
    return std::nullopt;
}

std::vector<std::string> HttpAnswer::header_names() const
{
    std::vector<std::string> names;
    for (const auto &h : headers)
        names.push_back(h.first);
    return names;
}

nlohmann::ordered_json HttpAnswer::json() const
{
    return nlohmann::ordered_json::parse(body, nullptr, false);
}

int free_loopback_port()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

int connect_loopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr = loopback(port);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void close_socket(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

bool send_all(int fd, const std::string &bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::pair<std::string, bool> read_until_closed(int fd, int timeout_ms)
{
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    char buf[8192];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return {out, false};
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r <= 0)
            continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return {out, true};
        out.append(buf, static_cast<std::size_t>(n));
    }
}

HttpAnswer http_exchange(int port, const std::string &request, int timeout_ms)
{
    HttpAnswer a;
    const int fd = connect_loopback(port);
    if (fd < 0)
        return a;
    send_all(fd, request);
    a.raw = read_until_closed(fd, timeout_ms).first;
    ::close(fd);
    parse(a);
    return a;
}

std::string http_request(const std::string &method, const std::string &target, const std::optional<std::string> &token,
                         const std::optional<std::string> &body)
{
    std::string r = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (token)
        r += "Authorization: Bearer " + *token + "\r\n";
    if (body) {
        r += "Content-Type: application/json\r\n";
        r += "Content-Length: " + std::to_string(body->size()) + "\r\n";
    }
    r += "\r\n";
    if (body)
        r += *body;
    return r;
}
