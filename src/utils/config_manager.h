#pragma once

#include "utils/listeners.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Every user setting of Tempovia: one ordered table in memory over a fixed table
// of defaults, and its copy on disk, config.json in the data folder. Reads come
// from memory; every write changes the table and rewrites the whole file before
// it returns (atomically: a temporary file renamed over config.json, owner-only).
//
// main creates the one instance and hands it to the engine, the window, the
// boards and the REST server. All members are safe to call from any thread.
//
// Typed accessors: whole numbers read through config_values::to_whole_number,
// flags through to_truth, texts through to_text. A stored value of the wrong
// type (null focus length, "projects": []) reads as the default; the first such
// read of a key logs a warning. The stored value stays until a setter replaces it.
//
// Every change is announced to the change listeners with its key, once, after
// the file was written (or its write failed: the value is in force all the
// same), on the thread that made it and without the settings' locks held.
// Storing the value a key already holds changes nothing and is not announced;
// nor is the conversion of old-form projects that a read may write.
class ConfigManager
{
public:
    using json = nlohmann::ordered_json;

    // Loads `path` (default: config.json in the data folder) over the defaults.
    // No file: the defaults are written to a new one. An unreadable or malformed
    // file is moved aside as "config.json.bad" and the defaults are used.
    explicit ConfigManager(const QString &path = QString());
    ConfigManager(const ConfigManager &) = delete;
    ConfigManager &operator=(const ConfigManager &) = delete;

    // The 27 keys with their defaults, in the order config.json lists them.
    static const json &defaults();

    QString config_path() const { return path_; }

    // The value stored under `key`, or `def` when the table has no such key
    // (a key stored as null yields null).
    json get(const std::string &key, const json &def = nullptr) const;
    // Stores `value` (an existing key keeps its place, a new key goes last) and
    // saves. A failed save is logged; the value stays in memory.
    void set(const std::string &key, json value);
    // Stores every member of the object `updates` in its order, then saves once.
    void set_many(const json &updates);
    // Removes `key`, saves and announces it; nothing when the table has no
    // such key.
    void remove(const std::string &key);
    // True when config.json holds the latest change: no save failed since.
    bool all_saved() const;
    // A copy of the whole table.
    json snapshot() const;
    // Grows with every change of the settings: what a reader made of them
    // holds while it stays the same.
    std::uint64_t generation() const;

    // Called with the key of each changed setting.
    using ChangeListeners = ListenerList<std::string>;
    ChangeListeners &change_listeners() const { return listeners_; }

    // Typed accessors, one per key of the defaults table.
    int idle_threshold_min() const;
    void set_idle_threshold_min(int minutes);
    json daily_goals() const; // list of 7 numbers (hours), Monday first
    void set_daily_goals(const json &goals);
    bool is_dark_theme() const;
    void set_is_dark_theme(bool on);
    bool notification_enabled() const;
    void set_notification_enabled(bool on);
    int notification_minutes() const;
    void set_notification_minutes(int minutes);
    json window_geometry() const; // {"x","y","w","h"} or null
    void set_window_geometry(const json &geometry);
    bool show_overlay() const;
    void set_show_overlay(bool on);
    int focus_duration_min() const;
    void set_focus_duration_min(int minutes);
    bool gamification_enabled() const;
    void set_gamification_enabled(bool on);
    json achievements() const; // achievement key -> earned
    void set_achievements(const json &achievements);
    int current_streak() const;
    void set_current_streak(int days);
    QString last_goal_date() const;
    void set_last_goal_date(const QString &date);
    // Project name -> {"keywords": [...], "budget": hours}. Entries of the older
    // form (a bare list of keywords) are converted and saved on the first read.
    json projects() const;
    void set_projects(const json &projects);
    json category_limits() const; // category -> {"limit_min","days","all_day","start_time","end_time"}
    void set_category_limits(const json &limits);
    bool ai_coach_enabled() const;
    void set_ai_coach_enabled(bool on);
    json deep_work_categories() const; // list of category names
    void set_deep_work_categories(const json &names);
    json deep_work_projects() const; // list of project names
    void set_deep_work_projects(const json &names);
    bool auto_start_enabled() const;
    void set_auto_start_enabled(bool on);
    QString last_ml_train_time() const;
    void set_last_ml_train_time(const QString &iso_time);
    int data_retention_days() const;
    void set_data_retention_days(int days);
    bool db_encryption_enabled() const;
    void set_db_encryption_enabled(bool on);
    int kanban_wip_limit() const;
    void set_kanban_wip_limit(int limit);
    bool local_api_enabled() const;
    void set_local_api_enabled(bool on);
    int local_api_port() const;
    void set_local_api_port(int port);
    QString api_token() const;
    void set_api_token(const QString &token);
    int urgency_threshold_days() const;
    void set_urgency_threshold_days(int days);
    bool hotkeys_enabled() const;
    void set_hotkeys_enabled(bool on);

    // Not among the defaults, present only while needed: the user's
    // notification setting that focus mode suppressed and has not given back
    // yet (the platform's text form; empty: none). The empty text removes it.
    QString focus_saved_notifications() const;
    void set_focus_saved_notifications(const QString &saved);

private:
    enum class Shape { List, Map, MapOrNull, WeekGoals };

    void _load();
    // Serializes the table; call with mutex_ held. Returns the generation it took.
    std::uint64_t _snapshot_bytes_locked(std::string &bytes);
    void _save(const std::string &bytes, std::uint64_t generation);
    void _store(const std::string &key, json value);
    void _announce(const std::vector<std::string> &keys) const;

    int _whole_number(const char *key) const;
    bool _flag(const char *key) const;
    QString _text(const char *key) const;
    json _shaped(const char *key, Shape shape) const;
    void _warn_wrong_type(const char *key, const json &value) const;

    const QString path_;
    mutable std::mutex mutex_;     // guards table_, generation_, warned_
    json table_ = json::object();
    std::uint64_t generation_ = 0; // bumped by every change of the table
    mutable std::set<std::string> warned_;

    mutable std::mutex save_mutex_;      // serializes writes of the file
    std::uint64_t saved_generation_ = 0;

    mutable ChangeListeners listeners_;
};
