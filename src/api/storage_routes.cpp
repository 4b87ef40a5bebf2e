// The GET routes that read storage and the settings: /today, /sessions and
// /projects. They read only what storage has written: sessions still in its
// write buffer, and the running one, are not seen.
#include "api/request_handler.h"

#include "core/data_manager.h"
#include "core/storage_stats.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"
#include "utils/local_time.h"
#include "utils/pymath.h"

#include <exception>

namespace local_api {

namespace {

const char *const kNoStorage = "DataManager not available";

nlohmann::ordered_json seconds_by_name(const NamedTotals &totals)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto &[name, sec] : totals)
        out[name.toStdString()] = sec;
    return out;
}

std::int64_t seconds_of(const NamedTotals &totals, const QString &name)
{
    for (const auto &[n, sec] : totals)
        if (n == name)
            return sec;
    return 0;
}

} // namespace

void RequestHandler::_handle_today()
{
    DataManager *storage = bindings_.data_manager;
    if (!storage) {
        _send_error(503, kNoStorage);
        return;
    }
    try {
        const QString today = today_str();
        const PeriodStats stats = storage->get_period_stats(today, today);
        json data = json::object();
        data["date"] = today.toStdString();
        data["productive_sec"] = stats.productive_sec;
        data["unproductive_sec"] = stats.unproductive_sec;
        data["total_sec"] = stats.total_sec;
        data["efficiency_pct"] = stats.efficiency_pct;
        data["categories"] = seconds_by_name(stats.category_stats);
        data["projects"] = seconds_by_name(stats.project_stats);
        json apps = json::array();
        for (const auto &[app, sec] : stats.top_apps) {
            json item = json::object();
            item["app"] = app.toStdString();
            item["sec"] = sec;
            apps.push_back(std::move(item));
        }
        data["top_apps"] = std::move(apps);
        _send_json(200, data);
    } catch (const std::exception &e) {
        _send_error(500, e.what());
    }
}

void RequestHandler::_handle_sessions(const QString &date_from, const QString &date_to, std::int64_t limit)
{
    DataManager *storage = bindings_.data_manager;
    if (!storage) {
        _send_error(503, kNoStorage);
        return;
    }
    try {
        const std::vector<JournalRow> rows = storage->get_log_for_period(date_from, date_to, limit);
        json sessions = json::array();
        for (const auto &row : rows)
            sessions.push_back(to_json(row));
        json data = json::object();
        data["from"] = date_from.toStdString();
        data["to"] = date_to.toStdString();
        data["count"] = sessions.size();
        data["sessions"] = std::move(sessions);
        _send_json(200, data);
    } catch (const std::exception &e) {
        _send_error(500, e.what());
    }
}

void RequestHandler::_handle_projects()
{
    DataManager *storage = bindings_.data_manager;
    ConfigManager *config = bindings_.config;
    if (!storage || !config) {
        _send_error(503, "Not available");
        return;
    }
    try {
        // The last seven dates, today included.
        const LocalDateTime now = LocalDateTime::now();
        const QString last = now.date_str();
        const QString first = now.add_days(-6).date_str();
        const PeriodStats stats = storage->get_period_stats(first, last);
        // The settings object converts old-form projects under its own lock.
        json list = json::array();
        for (config_values::ProjectEntry &project : config_values::project_entries(config->projects())) {
            const std::int64_t spent = seconds_of(stats.project_stats, QString::fromStdString(project.name));
            json item = json::object();
            item["name"] = project.name;
            item["keywords"] = std::move(project.keywords);
            item["budget_hours"] = std::move(project.budget);
            item["spent_sec_7d"] = spent;
            item["spent_hours_7d"] = pymath::round(static_cast<double>(spent) / 3600.0, 2);
            list.push_back(std::move(item));
        }
        json data = json::object();
        data["projects"] = std::move(list);
        _send_json(200, data);
    } catch (const std::exception &e) {
        _send_error(500, e.what());
    }
}

} // namespace local_api
