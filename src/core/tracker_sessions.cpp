// Opening and closing sessions: classification, project and task binding, the
// AI-coach hint, idle periods, today's running totals and the stored record.
// Everything here runs with the engine lock held and touches no storage.
#include "core/tracker.h"

#include "utils/code_points.h"
#include "utils/data_protector.h"
#include "core/stored_texts.h"

#include <charconv>
#include <cmath>

namespace {

QString confidence_text(double confidence)
{
    // Three decimals of the exact binary value, correctly rounded as printf
    // does, but always with a point: the C library's printf follows the
    // locale the application set (a comma under ru_RU).
    char buf[64];
    const auto [end, error] = std::to_chars(buf, buf + sizeof buf, confidence, std::chars_format::fixed, 3);
    if (error != std::errc())
        return QString::number(confidence, 'f', 3);
    return QString::fromLatin1(buf, end - buf);
}

QString epoch_id(const char *prefix, double epoch_seconds)
{
    return QString::fromLatin1(prefix) + QString::number(static_cast<qint64>(std::floor(epoch_seconds)));
}

} // namespace

void Tempovia::TodayFigures::extend_focus(bool idle, bool productive, double seconds)
{
    if (productive) {
        focus_run += seconds;
        if (focus_run > longest_focus)
            longest_focus = focus_run;
    } else if (!idle) {
        focus_run = 0.0;
    }
}

void Tempovia::TodayFigures::count_closed(const QString &category, bool productive,
                                          const std::optional<QString> &project, double seconds,
                                          bool after_productive)
{
    const bool idle = category == kIdleCategory;
    if (!idle) {
        if (productive)
            productive_time += seconds;
        else
            unproductive_time += seconds;
        if (after_productive && !productive)
            ++distractions;
        categories.add(category, seconds);
        if (project && !project->isEmpty())
            projects.add(*project, seconds);
    }
    extend_focus(idle, productive, seconds);
}

void Tempovia::TodayFigures::count_stored(const QString &category, bool productive,
                                          const std::optional<QString> &project, double seconds)
{
    if (productive)
        productive_time += seconds;
    else
        unproductive_time += seconds;
    categories.add(category, seconds);
    if (project && !project->isEmpty())
        projects.add(*project, seconds);

    const bool idle = category == kIdleCategory;
    if (last_productive && !productive && !idle)
        ++distractions;
    if (!idle)
        last_productive = productive;
    extend_focus(idle, productive, seconds);
}

QString Tempovia::_classifier_type_of(const WindowInfo &window_info, const WindowClassification &result) const
{
    if (window_info.classifier_override && !window_info.classifier_override->empty())
        return QString::fromStdString(*window_info.classifier_override);
    // "ML" only when the learnt model itself decided: a confident rule match
    // while the model is unsure stays "Правила" and keeps serving as training data.
    if (classifier_->uses_ml() && result.learnt && result.confidence > 0.6)
        return stored_text::kByModel;
    return stored_text::kByRules;
}

std::optional<QString> Tempovia::_project_by_keyword_locked(const QString &title_lower, TrackerSettings *config) const
{
    if (!config)
        return std::nullopt;
    for (const auto &[name, keywords] : config->project_keywords()) {
        for (const QString &keyword : keywords) {
            if (title_lower.contains(keyword.toLower()))
                return name;
        }
    }
    return std::nullopt;
}

std::optional<QString> Tempovia::_coach_message_locked(TrackerSettings *config, const RunningSession &session) const
{
    if (!config || !config->ai_coach_enabled())
        return std::nullopt;
    // Only an unproductive session asks for the profile.
    if (session.productive || session.category == kIdleCategory)
        return std::nullopt;
    const int current_hour = clock_->now().time().hour();
    const std::map<int, QString> &habit = _habit_profile_locked();
    const auto it = habit.find(current_hour);
    const QString typical_cat = it != habit.end() ? it->second : QString();
    if (typical_cat.isEmpty())
        return std::nullopt;
    return QStringLiteral("Обычно с %1:00 до %2:00 вы заняты: %3. Вернемся к работе?")
        .arg(current_hour)
        .arg(current_hour + 1)
        .arg(typical_cat);
}

void Tempovia::_project_by_pattern(const WindowClassification &result, RunningSession &session)
{
    // A project of the settings wins over a name found by a rule pattern.
    if (!result.regex_project.isEmpty() && !session.project) {
        session.project = result.regex_project;
        session.productive = true;
    }
}

void Tempovia::_match_task_locked(const QString &title_lower, RunningSession &session) const
{
    for (const TrackerTask &task : active_tasks_cache_) {
        if (task.status == QLatin1String("done") || task.keyword.isEmpty())
            continue;
        for (const QString &piece : task.keyword.toLower().split(QLatin1Char(','))) {
            const QString word = piece.trimmed();
            if (word.isEmpty() || !title_lower.contains(word))
                continue;
            session.task_hint = word;
            session.task_id = task.id;
            if (!task.project.isEmpty())
                session.project = task.project;
            session.productive = true;
            return;
        }
    }
}

void Tempovia::_apply_manual_task_locked(RunningSession &session) const
{
    // An unproductive session never takes the manual task.
    if (!manual_task_id_ || !session.productive)
        return;
    session.task_id = manual_task_id_;
    session.task_hint = !manual_task_keyword_.isEmpty() ? manual_task_keyword_
                                                        : QStringLiteral("[") + manual_task_title_ + QStringLiteral("]");
    if (!manual_task_project_.isEmpty())
        session.project = manual_task_project_;
}

void Tempovia::_start_new_session_internal(const WindowInfo &window_info)
{
    const WindowClassification result = classifier_->classify(window_info);
    RunningSession session;
    session.category = result.category;
    session.productive = result.productive;
    session.confidence = result.confidence;
    session.classifier = _classifier_type_of(window_info, result);

    const QString title_lower = QString::fromStdString(window_info.window_title).toLower();
    TrackerSettings *config = config_.load();
    session.project = _project_by_keyword_locked(title_lower, config);
    if (session.project)
        session.productive = true;
    session.ai_coach_msg = _coach_message_locked(config, session);
    _project_by_pattern(result, session);
    session.task_hint = result.regex_task;
    if (session.task_hint.isEmpty())
        _match_task_locked(title_lower, session);
    _apply_manual_task_locked(session);

    session.start_time = clock_->now();
    session.session_id = epoch_id("sess_", clock_->epoch_seconds());
    session.window_info = window_info;
    session.duration = 0;
    current_session_ = std::move(session);
}

void Tempovia::_start_idle_session(std::optional<LocalDateTime> custom_start_time)
{
    const LocalDateTime now = clock_->now();
    const double epoch = clock_->epoch_seconds();
    WindowInfo idle_window;
    idle_window.window_id = "idle_session";
    idle_window.app_name = "System Idle";
    idle_window.window_title = "Пользователь не активен";
    idle_window.pid = 0;
    idle_window.timestamp = now.to_iso().toStdString();

    RunningSession session;
    session.session_id = epoch_id("idle_", epoch);
    session.start_time = custom_start_time ? *custom_start_time : now;
    session.window_info = idle_window;
    session.category = kIdleCategory;
    session.productive = false;
    session.confidence = 1.0;
    session.classifier = stored_text::kSystem;
    session.duration = 0;
    session.is_idle_period = true;
    current_session_ = std::move(session);
}

std::optional<SessionRecord> Tempovia::_prepare_session_data(std::optional<LocalDateTime> custom_end_time)
{
    if (!current_session_)
        return std::nullopt;
    const LocalDateTime end_time = custom_end_time ? *custom_end_time : clock_->now();
    const LocalDateTime start_time = current_session_->start_time;
    const double duration = start_time.secs_to(end_time);
    if (duration < 1.0) {
        current_session_.reset();
        return std::nullopt;
    }
    const RunningSession &s = *current_session_;
    // A session that ends on an earlier day than today's figures (an idle
    // period found after midnight ends it at the last input before) is
    // stored under that day and counts there, not today.
    const bool ends_today = !(end_time.date() < last_reset_date_);
    if (ends_today) {
        const bool after_productive = !today_sessions_.empty() && today_sessions_.back().productive;
        today_.count_closed(s.category, s.productive, s.project, duration, after_productive);
    } else if (end_time.date() == last_reset_date_.addDays(-1) && s.productive && s.category != kIdleCategory) {
        yesterday_productive_sec_ += duration;
    }

    const QString raw_title = s.window_info.window_title.empty() ? QStringLiteral("unknown")
                                                                 : QString::fromStdString(s.window_info.window_title);
    const QString safe_title = _protector_locked().protect_text(raw_title);
    const QString safe_path = s.window_info.app_path.empty()
                                  ? QString()
                                  : _protector_locked().protect_path(QString::fromStdString(s.window_info.app_path));

    TimelineEntry entry;
    entry.start_time = start_time;
    entry.end_time = end_time;
    entry.productive = s.productive;
    entry.category = s.category;
    entry.duration = duration;
    entry.project = s.is_idle_period ? std::nullopt : s.project;
    entry.window_info = s.window_info;
    entry.task_title = s.task_hint;
    if (ends_today) {
        timeline_figures_.add(entry);
        today_sessions_.push_back(std::move(entry));
    }

    SessionRecord record;
    record.timestamp = clock_->now().to_iso();
    record.date_str = end_time.date_str();
    record.time_str = end_time.time_str();
    record.start_time = start_time.to_iso();
    record.end_time = end_time.to_iso();
    record.duration = static_cast<std::int64_t>(duration);
    record.app_name = s.window_info.app_name.empty() ? QStringLiteral("unknown") : QString::fromStdString(s.window_info.app_name);
    record.window_title = first_code_points(safe_title, 150);
    record.app_path = safe_path;
    record.category = s.category;
    record.productive = stored_text::productive_mark(s.productive);
    record.confidence = confidence_text(s.confidence);
    record.classifier_type = s.classifier;
    if (s.is_idle_period) {
        record.project = QString(QLatin1String(""));
        record.task_hint = QString();
        record.task_id = std::nullopt;
    } else {
        record.project = s.project;
        record.task_hint = s.task_hint;
        record.task_id = s.task_id;
    }
    record.session_id = s.session_id;
    record.window_id = s.window_info.window_id.empty() ? QStringLiteral("unknown") : QString::fromStdString(s.window_info.window_id);

    current_session_.reset();
    return record;
}
