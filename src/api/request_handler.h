#pragma once

#include "api/api_request.h"
#include "api/api_response.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>

class ConfigManager;
class DataManager;
class Tempovia;

namespace local_api {

// The version GET /health reports.
extern const char *const APP_VERSION;

// What every request of one server start shares. Set by the server when it
// starts and never changed while it serves.
struct HandlerBindings
{
    Tempovia *tracker = nullptr;
    DataManager *data_manager = nullptr;
    ConfigManager *config = nullptr;
    std::string api_token; // UTF-8
};

// A request the handler refuses with 400 and {"error": message}.
class BadRequest : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Serves one request of the local REST API: checks the bearer token, picks
// the route by method and path, reads the query or the JSON body and answers
// with one JSON object (OPTIONS answers have no body). Every request gets an
// answer: malformed input is refused with 400, a failure inside a route with
// 500. Runs on the server thread; one object per request.
class RequestHandler
{
public:
    using json = nlohmann::ordered_json;

    RequestHandler(const HandlerBindings &bindings, const ApiRequest &request);

    // Serves the request and answers what is to be written.
    ApiResponse handle();

    // Whether serving the request may wait: the routes that read storage and
    // those that steer the engine (a pause hands the closed session to
    // storage). /health, /status, OPTIONS and every refusal answer from memory.
    static bool may_wait(const ApiRequest &request);

    void do_GET();
    void do_POST();
    void do_OPTIONS();

    // The request carries "Authorization: Bearer <token>" with exactly the token.
    bool _auth_ok() const;
    // The JSON body (any JSON value), or an empty object when there is none
    // or it is not JSON.
    json _body() const;
    // The body as an object; BadRequest when it is JSON of another kind.
    json _body_object() const;
    void _send_json(int code, const json &data);

    // Read routes (read_routes.cpp).
    void _handle_status();
    void _handle_today();
    void _handle_sessions(const QString &date_from, const QString &date_to, std::int64_t limit);
    void _handle_projects();

    // Control routes (control_routes.cpp).
    void _handle_pause();
    void _handle_resume();
    void _handle_set_category();
    void _handle_context();

    // The bounds of `limit` on /sessions.
    static constexpr std::int64_t kMinLimit = 1;
    static constexpr std::int64_t kMaxLimit = 10000;
    static constexpr std::int64_t kDefaultLimit = 200;

private:
    void _send_error(int code, const std::string &message);

    const HandlerBindings &bindings_;
    const ApiRequest &request_;
    RequestTarget target_;
    ApiResponse response_;
    bool answered_ = false;
};

} // namespace local_api
