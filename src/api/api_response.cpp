#include "api/api_response.h"

#include "platform/broken_down_time.h"
#include "api/json_text.h"

#include <boost/beast/http/status.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace local_api {

ApiResponse ApiResponse::json(int status, const nlohmann::ordered_json &data, bool allow_any_origin)
{
    ApiResponse r;
    r.status = status;
    r.body = json_text(data);
    r.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    r.headers.emplace_back("Content-Length", std::to_string(r.body.size()));
    if (allow_any_origin)
        r.headers.emplace_back("Access-Control-Allow-Origin", "*");
    return r;
}

void ApiResponse::drop_body()
{
    headers.clear();
    body.clear();
}

std::string ApiResponse::wire(const std::string &server_name, const std::string &date) const
{
    std::string out;
    out.reserve(256 + body.size());
    out += "HTTP/1.0 ";
    out += std::to_string(status);
    out += ' ';
    out += reason_phrase(status);
    out += "\r\nServer: ";
    out += server_name;
    out += "\r\nDate: ";
    out += date;
    out += "\r\n";
    for (const auto &[name, value] : headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    out += "\r\n";
    out += body;
    return out;
}

std::string reason_phrase(int status)
{
    const auto text = boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(status));
    return std::string(text.data(), text.size());
}

std::string http_date_now()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    const std::tm utc = utc_tm(now);
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[utc.tm_wday], utc.tm_mday,
                  months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return buf;
}

} // namespace local_api
