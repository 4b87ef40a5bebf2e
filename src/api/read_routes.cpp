// The GET route that reads the engine: /status. The storage routes (/today,
// /sessions, /projects) are in storage_routes.cpp.
#include "api/request_handler.h"

#include "core/tracker.h"
#include "utils/pymath.h"
#include "utils/data_protector.h"

#include <exception>
#include <optional>

namespace local_api {

namespace {

// The first `count` characters (code points) of the text.
QString first_chars(const QString &text, int count)
{
    int units = 0;
    for (int chars = 0; units < text.size() && chars < count; ++chars)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return text.left(units);
}

// The masked form of a title. Masking runs several patterns, and /status asks
// for the same title again and again while a session runs: the last answer is
// kept (one per serving thread; the protector of an engine never changes).
QString masked_title(const DataProtector &protector, const QString &raw)
{
    thread_local const DataProtector *last_protector = nullptr;
    thread_local QString last_raw;
    thread_local QString last_masked;
    thread_local std::optional<QString> last_user;
    if (last_protector != &protector || last_user != protector.username() || last_raw != raw) {
        last_masked = protector.protect_text(raw);
        last_raw = raw;
        last_protector = &protector;
        last_user = protector.username();
    }
    return last_masked;
}

} // namespace

void RequestHandler::_handle_status()
{
    Tempovia *tracker = bindings_.tracker;
    if (!tracker) {
        _send_error(503, "Tracker not available");
        return;
    }
    try {
        // Only what this answer shows, taken without copying today's timeline.
        const StatusSnapshot stats = tracker->get_status_snapshot();
        json data = json::object();
        data["is_tracking"] = tracker->is_tracking();
        data["is_paused"] = stats.is_paused;
        data["is_focus_mode"] = stats.is_focus_mode;
        data["pause_reason"] = stats.pause_reason.toStdString();
        data["productive_time_sec"] = pymath::trunc(stats.productive_time);
        data["unproductive_time_sec"] = pymath::trunc(stats.unproductive_time);
        data["efficiency_pct"] = pymath::round(stats.efficiency, 1);
        data["current_focus_sec"] = pymath::trunc(stats.current_focus);
        data["distractions"] = stats.distractions;
        data["current_session"] = nullptr;
        if (const auto &s = stats.current_session) {
            // Shown masked, as storage will keep it: this answer leaves the process.
            const QString raw_title = QString::fromStdString(s->window_title);
            const QString title = raw_title.isEmpty() ? QString() : masked_title(tracker->protector(), raw_title);
            json session = json::object();
            session["app"] = s->app_name;
            session["title"] = first_chars(title, 80).toStdString();
            session["category"] = s->category.toStdString();
            session["productive"] = s->productive;
            session["duration_sec"] = s->duration;
            session["project"] = s->project.value_or(QString()).toStdString();
            data["current_session"] = std::move(session);
        }
        _send_json(200, data);
    } catch (const std::exception &e) {
        _send_error(500, e.what());
    }
}

} // namespace local_api
