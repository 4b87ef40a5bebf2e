#include "utils/config_manager.h"

#include "utils/atomic_file.h"
#include "utils/paths.h"
#include "utils/setting_keys.h"

#include <spdlog/spdlog.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace {

using json = nlohmann::ordered_json;

json make_defaults()
{
    const json every_day = json::array({0, 1, 2, 3, 4, 5, 6});
    auto limit = [&](int minutes, const char *start) {
        json l = json::object();
        l["limit_min"] = minutes;
        l["days"] = every_day;
        l["all_day"] = true;
        l["start_time"] = start;
        l["end_time"] = "18:00";
        return l;
    };

    json achievements = json::object();
    for (const char *key : {"early_bird", "iron_will", "night_owl", "deep_diver", "sniper"})
        achievements[key] = false;

    json check_project = json::object();
    check_project["keywords"] = json::array();
    check_project["budget"] = 0;
    json projects = json::object();
    projects["Проверка"] = check_project;

    json limits = json::object();
    limits["видео_развлечения"] = limit(1, "10:00");
    limits["система"] = limit(2, "09:00");
    limits["утилиты_полезные"] = limit(1, "09:00");

    json d = json::object();
    d[setting_keys::idle_threshold_min] = 1;
    d[setting_keys::daily_goals] = json::array({8, 8, 8, 8, 8, 0, 0});
    d[setting_keys::is_dark_theme] = true;
    d[setting_keys::notification_enabled] = true;
    d[setting_keys::notification_minutes] = 24;
    d[setting_keys::window_geometry] = nullptr;
    d[setting_keys::show_overlay] = false;
    d[setting_keys::focus_duration_min] = 25;
    d[setting_keys::urgency_threshold_days] = 1;
    d[setting_keys::gamification_enabled] = true;
    d[setting_keys::kanban_wip_limit] = 3;
    d[setting_keys::achievements] = achievements;
    d[setting_keys::current_streak] = 0;
    d[setting_keys::last_goal_date] = "";
    d[setting_keys::projects] = projects;
    d[setting_keys::category_limits] = limits;
    d[setting_keys::ai_coach_enabled] = true;
    d[setting_keys::auto_start_enabled] = false;
    d[setting_keys::deep_work_categories] = json::array();
    d[setting_keys::deep_work_projects] = json::array();
    d[setting_keys::last_ml_train_time] = "";
    d[setting_keys::data_retention_days] = 0;
    d[setting_keys::db_encryption_enabled] = false;
    d[setting_keys::hotkeys_enabled] = true;
    d[setting_keys::local_api_enabled] = false;
    d[setting_keys::local_api_port] = 7171;
    d[setting_keys::api_token] = "";
    return d;
}

// Older files kept one goal for the active weekdays: daily_goal_hours applied to
// each day listed in goal_active_days (Monday to Friday when absent).
void convert_old_goals(json &data)
{
    if (!data.contains(setting_keys::daily_goal_hours) || data.contains(setting_keys::daily_goals))
        return;
    const json hours = data[setting_keys::daily_goal_hours];
    const json active = data.contains(setting_keys::goal_active_days) ? data[setting_keys::goal_active_days]
                                                          : json::array({0, 1, 2, 3, 4});
    auto is_active = [&](int day) {
        if (active.is_array()) {
            for (const json &a : active)
                if ((a.is_number() || a.is_boolean()) && a.get<double>() == day)
                    return true;
            return false;
        }
        if (active.is_object())
            return false; // a map's keys are texts, never a weekday number
        throw std::runtime_error(std::string("goal_active_days is ") + active.type_name() + ", not a list");
    };
    json goals = json::array();
    for (int day = 0; day < 7; ++day)
        goals.push_back(is_active(day) ? hours : json(0));
    data[setting_keys::daily_goals] = goals;
    data.erase(setting_keys::daily_goal_hours);
    data.erase(setting_keys::goal_active_days);
}

std::string to_file_form(const json &table)
{
    std::string text = table.dump(2, ' ', false, json::error_handler_t::replace);
#ifdef Q_OS_WIN
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    text.swap(crlf);
#endif
    return text;
}

} // namespace

const json &ConfigManager::defaults()
{
    static const json table = make_defaults();
    return table;
}

ConfigManager::ConfigManager(const QString &path)
    : path_(path.isEmpty() ? get_config_path(QStringLiteral("config.json")) : path)
{
    _load();
}

void ConfigManager::_load()
{
    if (!QFileInfo::exists(path_)) {
        std::string bytes;
        std::uint64_t gen;
        {
            std::lock_guard lock(mutex_);
            table_ = defaults();
            gen = _snapshot_bytes_locked(bytes);
        }
        _save(bytes, gen);
        return;
    }

    json table = defaults();
    try {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        const QByteArray raw = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw std::runtime_error(file.errorString().toStdString());
        json data = json::parse(raw.constBegin(), raw.constEnd());
        if (!data.is_object())
            throw std::runtime_error(std::string("the top level is ") + data.type_name() + ", not an object");
        convert_old_goals(data);
        for (auto it = data.begin(); it != data.end(); ++it)
            table[it.key()] = it.value();
    } catch (const std::exception &e) {
        spdlog::info("⚠️ Ошибка чтения конфига: {}. Используем дефолты.", e.what());
        // Keep what the user had (projects, limits, the encryption flag) before
        // the defaults are written in its place.
        const QString kept = keep_aside_bad_file(path_);
        if (kept.isEmpty()) {
            spdlog::error("❌ Не удалось сохранить копию нечитаемого конфига {}", path_.toStdString());
        } else {
#ifndef Q_OS_WIN
            QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner);
#endif
            spdlog::warn("⚠️ Нечитаемый конфиг сохранён как {}", kept.toStdString());
        }
        std::string bytes;
        std::uint64_t gen;
        {
            std::lock_guard lock(mutex_);
            table_ = defaults();
            gen = _snapshot_bytes_locked(bytes);
        }
        if (!kept.isEmpty())
            _save(bytes, gen);
        return;
    }

    {
        std::lock_guard lock(mutex_);
        table_ = std::move(table);
    }
    spdlog::info("⚙️  Настройки загружены из {}", path_.toStdString());
}

std::uint64_t ConfigManager::_snapshot_bytes_locked(std::string &bytes)
{
    bytes = to_file_form(table_);
    return ++generation_;
}

void ConfigManager::_save(const std::string &bytes, std::uint64_t generation)
{
    std::lock_guard lock(save_mutex_);
    // A later change may already be on disk; never write an older table over it.
    if (generation <= saved_generation_)
        return;
    QString error;
    if (!write_file_atomically(path_, QByteArray::fromStdString(bytes), &error)) {
        spdlog::info("❌ Ошибка сохранения конфига: {}", error.toStdString());
        return;
    }
    saved_generation_ = generation;
}

std::uint64_t ConfigManager::generation() const
{
    std::lock_guard lock(mutex_);
    return generation_;
}

bool ConfigManager::all_saved() const
{
    std::uint64_t latest;
    {
        std::lock_guard lock(mutex_);
        latest = generation_;
    }
    std::lock_guard lock(save_mutex_);
    return saved_generation_ >= latest;
}

void ConfigManager::_store(const std::string &key, json value)
{
    std::string bytes;
    std::uint64_t gen;
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        const auto it = table_.find(key);
        changed = it == table_.end() || *it != value;
        table_[key] = std::move(value);
        warned_.erase(key);
        gen = _snapshot_bytes_locked(bytes);
    }
    _save(bytes, gen);
    if (changed)
        _announce({key});
}

void ConfigManager::_announce(const std::vector<std::string> &keys) const
{
    for (const std::string &key : keys)
        listeners_.notify(key);
}

json ConfigManager::get(const std::string &key, const json &def) const
{
    std::lock_guard lock(mutex_);
    const auto it = table_.find(key);
    return it == table_.end() ? def : *it;
}

void ConfigManager::set(const std::string &key, json value)
{
    _store(key, std::move(value));
}

void ConfigManager::set_many(const json &updates)
{
    if (!updates.is_object())
        throw std::invalid_argument("set_many expects an object of settings");
    std::string bytes;
    std::uint64_t gen;
    std::vector<std::string> changed;
    {
        std::lock_guard lock(mutex_);
        for (auto it = updates.begin(); it != updates.end(); ++it) {
            const auto old = table_.find(it.key());
            if ((old == table_.end() || *old != it.value())
                && std::find(changed.begin(), changed.end(), it.key()) == changed.end())
                changed.push_back(it.key());
            table_[it.key()] = it.value();
            warned_.erase(it.key());
        }
        gen = _snapshot_bytes_locked(bytes);
    }
    _save(bytes, gen);
    _announce(changed);
}

void ConfigManager::remove(const std::string &key)
{
    std::string bytes;
    std::uint64_t gen;
    {
        std::lock_guard lock(mutex_);
        if (table_.erase(key) == 0)
            return;
        warned_.erase(key);
        gen = _snapshot_bytes_locked(bytes);
    }
    _save(bytes, gen);
    _announce({key});
}

json ConfigManager::snapshot() const
{
    std::lock_guard lock(mutex_);
    return table_;
}
