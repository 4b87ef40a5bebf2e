#include "core/storage_stats.h"

namespace {

nlohmann::ordered_json text(const QString &s)
{
    return s.toStdString();
}

nlohmann::ordered_json text_or_null(const std::optional<QString> &s)
{
    return s ? nlohmann::ordered_json(s->toStdString()) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json totals_object(const NamedTotals &totals)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto &[name, sec] : totals)
        out[name.toStdString()] = sec;
    return out;
}

} // namespace

nlohmann::ordered_json to_json(const JournalRow &row)
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["id"] = row.id;
    j["date_str"] = text(row.date_str);
    j["time_str"] = text(row.time_str);
    j["app_name"] = text(row.app_name);
    j["window_title"] = text(row.window_title);
    j["duration"] = row.duration;
    j["category"] = text(row.category);
    j["productive"] = text(row.productive);
    j["confidence"] = text(row.confidence);
    j["classifier_type"] = text(row.classifier_type);
    j["project"] = text_or_null(row.project);
    j["task_hint"] = text_or_null(row.task_hint);
    j["task_title"] = text_or_null(row.task_title);
    return j;
}

nlohmann::ordered_json to_json(const PeriodStats &stats)
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["productive_sec"] = stats.productive_sec;
    j["unproductive_sec"] = stats.unproductive_sec;
    j["total_sec"] = stats.total_sec;
    j["efficiency_pct"] = stats.efficiency_pct;
    j["category_stats"] = totals_object(stats.category_stats);
    nlohmann::ordered_json apps = nlohmann::ordered_json::array();
    for (const auto &[name, sec] : stats.top_apps)
        apps.push_back({name.toStdString(), sec});
    j["top_apps"] = apps;
    j["project_stats"] = totals_object(stats.project_stats);
    return j;
}
