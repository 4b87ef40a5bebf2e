// The GET routes that read storage: /today, /sessions and /projects. Storage
// has no statistics queries yet: they answer 503 until it has.
#include "utils/local_api/request_handler.h"

namespace local_api {

void RequestHandler::_handle_today() { _send_error(503, "DataManager not available"); }

void RequestHandler::_handle_sessions(const QString &, const QString &, std::int64_t)
{
    _send_error(503, "DataManager not available");
}

void RequestHandler::_handle_projects() { _send_error(503, "Not available"); }

} // namespace local_api
