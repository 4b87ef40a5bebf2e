#pragma once

#include <array>

// The name of every setting config.json holds, written once. Code that reads,
// writes or listens for a setting by its name uses these, never a literal:
//   config.set(setting_keys::projects, ...);
//   if (key == QLatin1String(setting_keys::daily_goals)) ...
namespace setting_keys {

// The keys of the defaults table, in the order config.json lists them.
inline constexpr char idle_threshold_min[] = "idle_threshold_min";
inline constexpr char daily_goals[] = "daily_goals";
inline constexpr char is_dark_theme[] = "is_dark_theme";
inline constexpr char notification_enabled[] = "notification_enabled";
inline constexpr char notification_minutes[] = "notification_minutes";
inline constexpr char window_geometry[] = "window_geometry";
inline constexpr char show_overlay[] = "show_overlay";
inline constexpr char focus_duration_min[] = "focus_duration_min";
inline constexpr char urgency_threshold_days[] = "urgency_threshold_days";
inline constexpr char gamification_enabled[] = "gamification_enabled";
inline constexpr char kanban_wip_limit[] = "kanban_wip_limit";
inline constexpr char achievements[] = "achievements";
inline constexpr char current_streak[] = "current_streak";
inline constexpr char last_goal_date[] = "last_goal_date";
inline constexpr char projects[] = "projects";
inline constexpr char category_limits[] = "category_limits";
inline constexpr char ai_coach_enabled[] = "ai_coach_enabled";
inline constexpr char auto_start_enabled[] = "auto_start_enabled";
inline constexpr char deep_work_categories[] = "deep_work_categories";
inline constexpr char deep_work_projects[] = "deep_work_projects";
inline constexpr char last_ml_train_time[] = "last_ml_train_time";
inline constexpr char data_retention_days[] = "data_retention_days";
inline constexpr char db_encryption_enabled[] = "db_encryption_enabled";
inline constexpr char hotkeys_enabled[] = "hotkeys_enabled";
inline constexpr char local_api_enabled[] = "local_api_enabled";
inline constexpr char local_api_port[] = "local_api_port";
inline constexpr char api_token[] = "api_token";

// Stored only while needed, never among the defaults: the notification setting
// focus mode suppressed and has not given back yet.
inline constexpr char focus_saved_notifications[] = "focus_saved_notifications";

// Read only from older files, which are converted on load (one goal for the
// active weekdays): never written.
inline constexpr char daily_goal_hours[] = "daily_goal_hours";
inline constexpr char goal_active_days[] = "goal_active_days";

// Every key of the defaults table, in its order.
inline constexpr std::array<const char *, 27> with_defaults = {
    idle_threshold_min, daily_goals, is_dark_theme, notification_enabled, notification_minutes,
    window_geometry, show_overlay, focus_duration_min, urgency_threshold_days, gamification_enabled,
    kanban_wip_limit, achievements, current_streak, last_goal_date, projects, category_limits,
    ai_coach_enabled, auto_start_enabled, deep_work_categories, deep_work_projects,
    last_ml_train_time, data_retention_days, db_encryption_enabled, hotkeys_enabled,
    local_api_enabled, local_api_port, api_token,
};

// The keys a current file may hold besides those of the defaults table.
inline constexpr std::array<const char *, 1> without_defaults = {focus_saved_notifications};

} // namespace setting_keys
