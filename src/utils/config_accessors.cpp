// Typed accessors of ConfigManager: one getter and one setter per key of the
// defaults table.
#include "utils/config_manager.h"
#include "utils/config_values.h"
#include "utils/setting_keys.h"

#include <spdlog/spdlog.h>

#include <limits>

using json = nlohmann::ordered_json;

void ConfigManager::_warn_wrong_type(const char *key, const json &value) const
{
    // Called with mutex_ held. Values are not logged: api_token is a secret.
    if (!warned_.insert(key).second)
        return;
    spdlog::warn("⚠️ Неверное значение настройки {} в конфиге ({}). Используем значение по умолчанию.", key,
                 value.type_name());
}

int ConfigManager::_whole_number(const char *key) const
{
    std::lock_guard lock(mutex_);
    const auto it = table_.find(key);
    if (it != table_.end()) {
        const auto n = config_values::to_whole_number(*it);
        if (n && *n >= std::numeric_limits<int>::min() && *n <= std::numeric_limits<int>::max())
            return static_cast<int>(*n);
        _warn_wrong_type(key, *it);
    }
    return static_cast<int>(*config_values::to_whole_number(defaults().at(key)));
}

bool ConfigManager::_flag(const char *key) const
{
    std::lock_guard lock(mutex_);
    const auto it = table_.find(key);
    return config_values::to_truth(it != table_.end() ? *it : defaults().at(key));
}

QString ConfigManager::_text(const char *key) const
{
    std::lock_guard lock(mutex_);
    const auto it = table_.find(key);
    if (it != table_.end()) {
        if (auto text = config_values::to_text(*it))
            return *text;
        _warn_wrong_type(key, *it);
    }
    return *config_values::to_text(defaults().at(key));
}

json ConfigManager::_shaped(const char *key, Shape shape) const
{
    std::lock_guard lock(mutex_);
    const auto it = table_.find(key);
    if (it != table_.end()) {
        const json &v = *it;
        bool fits = false;
        switch (shape) {
        case Shape::List: fits = v.is_array(); break;
        case Shape::Map: fits = v.is_object(); break;
        case Shape::MapOrNull: fits = v.is_object() || v.is_null(); break;
        case Shape::WeekGoals:
            // Readers index it by weekday and add the hours up.
            fits = v.is_array() && v.size() == 7;
            for (const json &h : v)
                fits = fits && h.is_number();
            break;
        }
        if (fits)
            return v;
        _warn_wrong_type(key, v);
    }
    return defaults().at(key);
}

json ConfigManager::projects() const
{
    // The one read that may write: the table is changed and saved in place.
    // main owns the object and never makes it const.
    auto *self = const_cast<ConfigManager *>(this);
    std::string bytes;
    std::uint64_t gen = 0;
    json result;
    {
        std::lock_guard lock(mutex_);
        const auto it = self->table_.find(setting_keys::projects);
        if (it == self->table_.end() || !it->is_object()) {
            if (it != self->table_.end())
                _warn_wrong_type(setting_keys::projects, *it);
            return defaults().at(setting_keys::projects);
        }
        // Older files kept a bare list of keywords under a project's name.
        bool migrated = false;
        for (auto entry = it->begin(); entry != it->end(); ++entry) {
            if (!entry->is_array())
                continue;
            json record = json::object();
            record["keywords"] = *entry;
            record["budget"] = 0;
            *entry = std::move(record);
            migrated = true;
        }
        result = *it;
        if (migrated)
            gen = self->_snapshot_bytes_locked(bytes);
    }
    if (gen)
        self->_save(bytes, gen);
    return result;
}

void ConfigManager::set_projects(const json &v) { set(setting_keys::projects, v); }

#define WHOLE_NUMBER(name)                                                                                             \
    int ConfigManager::name() const { return _whole_number(setting_keys::name); }                                      \
    void ConfigManager::set_##name(int v) { set(setting_keys::name, v); }
#define FLAG(name)                                                                                                     \
    bool ConfigManager::name() const { return _flag(setting_keys::name); }                                             \
    void ConfigManager::set_##name(bool v) { set(setting_keys::name, v); }
#define TEXT(name)                                                                                                     \
    QString ConfigManager::name() const { return _text(setting_keys::name); }                                          \
    void ConfigManager::set_##name(const QString &v) { set(setting_keys::name, v.toStdString()); }
#define SHAPED(name, shape)                                                                                            \
    json ConfigManager::name() const { return _shaped(setting_keys::name, Shape::shape); }                             \
    void ConfigManager::set_##name(const json &v) { set(setting_keys::name, v); }

// Below one minute every moment would count as idle and tracking would record
// nothing: such a value reads as 1, with a warning (once until it is set).
int ConfigManager::idle_threshold_min() const
{
    const int minutes = _whole_number(setting_keys::idle_threshold_min);
    if (minutes >= 1)
        return minutes;
    std::lock_guard lock(mutex_);
    if (warned_.insert(setting_keys::idle_threshold_min).second)
        spdlog::warn("⚠️ Порог бездействия в конфиге ({} мин.) меньше 1 минуты. Используем 1 мин.", minutes);
    return 1;
}
void ConfigManager::set_idle_threshold_min(int v) { set(setting_keys::idle_threshold_min, v); }
SHAPED(daily_goals, WeekGoals)
FLAG(is_dark_theme)
FLAG(notification_enabled)
WHOLE_NUMBER(notification_minutes)
SHAPED(window_geometry, MapOrNull)
FLAG(show_overlay)
WHOLE_NUMBER(focus_duration_min)
FLAG(gamification_enabled)
SHAPED(achievements, Map)
WHOLE_NUMBER(current_streak)
TEXT(last_goal_date)
SHAPED(category_limits, Map)
FLAG(ai_coach_enabled)
SHAPED(deep_work_categories, List)
SHAPED(deep_work_projects, List)
FLAG(auto_start_enabled)
TEXT(last_ml_train_time)
WHOLE_NUMBER(data_retention_days)
FLAG(db_encryption_enabled)
WHOLE_NUMBER(kanban_wip_limit)
FLAG(local_api_enabled)
WHOLE_NUMBER(local_api_port)
TEXT(api_token)
WHOLE_NUMBER(urgency_threshold_days)
FLAG(hotkeys_enabled)

// Outside the defaults table: absent while nothing waits to be given back.
QString ConfigManager::focus_saved_notifications() const
{
    const json value = get(setting_keys::focus_saved_notifications, "");
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

void ConfigManager::set_focus_saved_notifications(const QString &saved)
{
    if (saved.isEmpty())
        remove(setting_keys::focus_saved_notifications);
    else
        set(setting_keys::focus_saved_notifications, saved.toStdString());
}
