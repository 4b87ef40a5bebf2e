// The POST routes that steer the tracking engine: /pause, /resume, /category
// and /context.
#include "utils/local_api/request_handler.h"

#include "core/classifier.h"
#include "core/tracker.h"
#include "utils/config_values.h"

#include <optional>

namespace local_api {

namespace {

const char *const kNoTracker = "Tracker not available";

// A text member of the body: none when absent or null, BadRequest when it is
// of another kind.
std::optional<QString> optional_text(const nlohmann::ordered_json &body, const char *key)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw BadRequest(std::string("'") + key + "' must be text");
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

void RequestHandler::_handle_pause()
{
    Tempovia *tracker = bindings_.tracker;
    if (!tracker) {
        _send_error(503, kNoTracker);
        return;
    }
    json data = json::object();
    data["paused"] = tracker->pause_tracking(QStringLiteral("api"));
    _send_json(200, data);
}

void RequestHandler::_handle_resume()
{
    Tempovia *tracker = bindings_.tracker;
    if (!tracker) {
        _send_error(503, kNoTracker);
        return;
    }
    json data = json::object();
    data["resumed"] = tracker->resume_tracking();
    _send_json(200, data);
}

void RequestHandler::_handle_set_category()
{
    Tempovia *tracker = bindings_.tracker;
    if (!tracker) {
        _send_error(503, kNoTracker);
        return;
    }
    const json body = _body_object();
    QString category;
    if (const auto it = body.find("category"); it != body.end()) {
        if (!it->is_string())
            throw BadRequest("'category' must be text");
        category = QString::fromStdString(it->get<std::string>()).trimmed();
    }
    bool productive = true;
    if (const auto it = body.find("productive"); it != body.end())
        productive = config_values::to_truth(*it);
    if (category.isEmpty()) {
        _send_error(400, "category is required");
        return;
    }
    const bool updated = tracker->update_current_category(category, productive);
    json data = json::object();
    data["updated"] = updated;
    data["category"] = category.toStdString();
    data["productive"] = productive;
    _send_json(200, data);
}

void RequestHandler::_handle_context()
{
    Tempovia *tracker = bindings_.tracker;
    if (!tracker) {
        _send_error(503, kNoTracker);
        return;
    }
    const json body = _body_object();
    // Every value is checked before the engine is told anything.
    const std::optional<QString> project = optional_text(body, "project");
    const std::optional<QString> task_hint = optional_text(body, "task_hint");
    const std::optional<QString> window_title = optional_text(body, "window_title");
    if (!project && !task_hint && !window_title) {
        _send_error(400, "Provide 'project', 'task_hint' or 'window_title'");
        return;
    }
    const bool accepted = tracker->set_external_context(project, task_hint, window_title);

    bool is_productive = true;
    if (window_title && !window_title->isEmpty() && tracker->classifier) {
        ClassifierInput window;
        window.window_title = *window_title;
        window.app_name = QStringLiteral("chrome.exe");
        const Classification found = tracker->classifier->predict_category(window);
        is_productive = tracker->classifier->is_productive(found.category);
    }

    if (!accepted) {
        _send_error(400, "Tracker is stopped or no active session");
        return;
    }
    json data = json::object();
    data["updated"] = true;
    data["window_title"] = window_title ? json(window_title->toStdString()) : json(nullptr);
    data["is_productive"] = is_productive;
    data["is_focus_mode"] = tracker->is_focus_mode();
    _send_json(200, data);
}

} // namespace local_api
