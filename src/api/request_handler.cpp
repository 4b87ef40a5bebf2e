#include "api/request_handler.h"

#include "api/api_token.h"
#include "api/json_text.h"

#include "core/tracker.h"
#include "utils/local_time.h"

#include <cctype>
#include <exception>

namespace local_api {

const char *const APP_VERSION = "4.0.0";

namespace {

const char *const kUnauthorized = "Unauthorized. Use Bearer token.";

// int(text) for a decimal whole number with an optional sign and blanks
// around it; BadRequest otherwise.
std::int64_t parse_whole_number(const std::string &text, const char *name)
{
    std::size_t i = 0;
    std::size_t end = text.size();
    while (i < end && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::string message = std::string("'") + name + "' must be a whole number";
    if (i == end)
        throw BadRequest(message);
    std::int64_t value = 0;
    for (; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            throw BadRequest(message);
        if (value > (INT64_MAX - (c - '0')) / 10)
            throw BadRequest(message);
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

} // namespace

RequestHandler::RequestHandler(const HandlerBindings &bindings, const ApiRequest &request)
    : bindings_(bindings), request_(request), target_(split_target(request.target))
{
}

ApiResponse RequestHandler::handle()
{
    try {
        if (request_.method == "GET")
            do_GET();
        else if (request_.method == "POST")
            do_POST();
        else if (request_.method == "OPTIONS")
            do_OPTIONS();
        else {
            // Like the other errors of the HTTP layer: no CORS header.
            json body = json::object();
            body["error"] = "Unsupported method (" + request_.method + ")";
            response_ = ApiResponse::json(501, body, false);
            answered_ = true;
        }
        // An answer to HEAD never carries a body.
        if (request_.method == "HEAD")
            response_.drop_body();
    } catch (const BadRequest &e) {
        response_ = {};
        _send_error(400, e.what());
    } catch (const std::exception &e) {
        response_ = {};
        _send_error(500, e.what());
    } catch (...) {
        response_ = {};
        _send_error(500, "Internal error");
    }
    if (!answered_)
        _send_error(500, "No answer");
    return response_;
}

bool RequestHandler::may_wait(const ApiRequest &request)
{
    if (request.method == "POST")
        return true;
    if (request.method != "GET")
        return false;
    const std::string path = split_target(request.target).path;
    return path == "/today" || path == "/sessions" || path == "/projects";
}

void RequestHandler::_send_json(int code, const json &data)
{
    response_ = ApiResponse::json(code, data);
    answered_ = true;
}

void RequestHandler::_send_error(int code, const std::string &message)
{
    json body = json::object();
    body["error"] = message;
    _send_json(code, body);
}

bool RequestHandler::_auth_ok() const
{
    const std::string header = request_.header("Authorization").value_or(std::string());
    static const std::string scheme = "Bearer ";
    if (header.compare(0, scheme.size(), scheme) != 0 || header.size() < scheme.size())
        return false;
    return tokens_equal(header.substr(scheme.size()), bindings_.api_token);
}

RequestHandler::json RequestHandler::_body() const
{
    if (request_.body.empty())
        return json::object();
    if (auto parsed = parse_json_body(request_.body))
        return std::move(*parsed);
    return json::object();
}

RequestHandler::json RequestHandler::_body_object() const
{
    json body = _body();
    if (!body.is_object())
        throw BadRequest("Request body must be a JSON object");
    return body;
}

void RequestHandler::do_GET()
{
    const std::string &path = target_.path;
    if (path == "/health") {
        json data = json::object();
        data["ok"] = true;
        data["version"] = APP_VERSION;
        data["tracking"] = bindings_.tracker ? bindings_.tracker->is_tracking() : false;
        _send_json(200, data);
        return;
    }
    if (!_auth_ok()) {
        _send_error(401, kUnauthorized);
        return;
    }
    if (path == "/status") {
        _handle_status();
    } else if (path == "/today") {
        _handle_today();
    } else if (path == "/projects") {
        _handle_projects();
    } else if (path == "/sessions") {
        const QueryTable query = parse_query(target_.query);
        const auto first = [&](const char *name) -> std::optional<std::string> {
            const auto it = query.find(name);
            if (it == query.end() || it->second.empty())
                return std::nullopt;
            return it->second.front();
        };
        const QString today = today_str();
        const auto from = first("from");
        const auto to = first("to");
        std::int64_t limit = kDefaultLimit;
        if (const auto text = first("limit")) {
            limit = parse_whole_number(*text, "limit");
            if (limit < kMinLimit || limit > kMaxLimit)
                throw BadRequest("'limit' must be between " + std::to_string(kMinLimit) + " and "
                                 + std::to_string(kMaxLimit));
        }
        _handle_sessions(from ? QString::fromStdString(*from) : today, to ? QString::fromStdString(*to) : today,
                         limit);
    } else {
        _send_error(404, "Unknown endpoint: " + path);
    }
}

void RequestHandler::do_POST()
{
    if (!_auth_ok()) {
        _send_error(401, kUnauthorized);
        return;
    }
    const std::string &path = target_.path;
    if (path == "/pause")
        _handle_pause();
    else if (path == "/resume")
        _handle_resume();
    else if (path == "/category")
        _handle_set_category();
    else if (path == "/context")
        _handle_context();
    else
        _send_error(404, "Unknown endpoint: " + path);
}

void RequestHandler::do_OPTIONS()
{
    response_ = {};
    response_.status = 200;
    response_.headers.emplace_back("Access-Control-Allow-Origin", "*");
    response_.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
    response_.headers.emplace_back("Access-Control-Allow-Headers", "Authorization, Content-Type");
    answered_ = true;
}

} // namespace local_api
