// The POST routes that steer the tracking engine: /pause, /resume, /category
// and /context.
#include "api/request_handler.h"

#include "core/classifier.h"
#include "core/tracker.h"
#include "platform/window_probe.h"
#include "utils/config_values.h"

#include <optional>

namespace local_api {

namespace {

const char *const kNoTracker = "Tracker not available";

// Names that come from outside (a category, a project, a task hint) are
// stored and shown: at most this many characters, and never a NUL, which
// the database and the window would cut the text at.
constexpr std::size_t kMaxNameChars = 200;

// Characters (code points) of UTF-8 text; the JSON reader has checked it.
std::size_t char_count(const std::string &utf8)
{
    std::size_t n = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

void refuse_nul(const std::string &text, const char *key)
{
    if (text.find('\0') != std::string::npos)
        throw BadRequest(std::string("'") + key + "' must not contain NUL characters");
}

void refuse_long_name(const std::string &text, const char *key)
{
    if (char_count(text) > kMaxNameChars)
        throw BadRequest(std::string("'") + key + "' must be at most " + std::to_string(kMaxNameChars)
                         + " characters");
}

// A text member of the body: none when absent or null, BadRequest when it is
// of another kind or holds a NUL.
std::optional<std::string> optional_text(const nlohmann::ordered_json &body, const char *key)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw BadRequest(std::string("'") + key + "' must be text");
    std::string text = it->get<std::string>();
    refuse_nul(text, key);
    return text;
}

std::optional<QString> optional_name(const nlohmann::ordered_json &body, const char *key)
{
    const std::optional<std::string> text = optional_text(body, key);
    if (!text)
        return std::nullopt;
    refuse_long_name(*text, key);
    return QString::fromStdString(*text);
}

// A page title is cut as the window probe cuts the titles it reads.
std::optional<QString> optional_title(const nlohmann::ordered_json &body, const char *key)
{
    const std::optional<std::string> text = optional_text(body, key);
    if (!text)
        return std::nullopt;
    return QString::fromStdString(platform::truncate_utf8(*text, WindowProbe::max_title_chars));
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
        const std::string text = it->get<std::string>();
        refuse_nul(text, "category");
        category = QString::fromStdString(text).trimmed();
        refuse_long_name(category.toStdString(), "category");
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
    const std::optional<QString> project = optional_name(body, "project");
    const std::optional<QString> task_hint = optional_name(body, "task_hint");
    const std::optional<QString> window_title = optional_title(body, "window_title");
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
    // The title as the engine took it (cut like a probed one).
    data["window_title"] = window_title ? json(window_title->toStdString()) : json(nullptr);
    data["is_productive"] = is_productive;
    data["is_focus_mode"] = tracker->is_focus_mode();
    _send_json(200, data);
}

} // namespace local_api
