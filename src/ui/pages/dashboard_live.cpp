// The dashboard's live pass: what one statistics record of the tracker thread
// changes on the page, in a fixed order; the unproductive-streak notice; the
// re-categorisation of the running session from the live card.
#include "ui/pages/dashboard_page.h"

#include "core/classifier.h"
#include "core/current_stats.h"
#include "core/rule_table.h"
#include "core/tracker.h"
#include "core/tracker_services.h"
#include "ui/achievements.h"
#include "ui/app_context.h"
#include "ui/category_limit_alerts.h"
#include "ui/pages/dashboard/day_strip_card.h"
#include "ui/pages/dashboard/live_card.h"
#include "ui/pages/dashboard/timelines_card.h"
#include "ui/pages/dashboard_texts.h"
#include "ui/prompter.h"
#include "ui/session_relabel.h"
#include "ui/shell_actions.h"
#include "ui/widgets/floating_overlay.h"
#include "utils/config_manager.h"

#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QWindow>

using dashboard_texts::overlay_timer_text;

void DashboardPage::update_dashboard_start(const CurrentStats &stats)
{
    // A pause that begins while the page is off screen: the catch-up shows
    // the last running record's card under the pause texts, as the passes
    // would have left it.
    if (stats.is_paused && last_stats && !last_stats->is_paused && page_stale_)
        pending_live_ = std::move(*last_stats);
    else if (!stats.is_paused)
        pending_live_.reset();
    last_stats = stats;
    const SharedSession &session = stats.current_session;

    // The coach speaks at most once per hour of the day.
    if (session && session->ai_coach_msg && !session->ai_coach_msg->isEmpty()) {
        const int hour = context().clock().now().time().hour();
        if (hour != _last_coach_hour) {
            context().shell().show_tray_message(QStringLiteral("🤖 AI Coach"), *session->ai_coach_msg,
                                                QSystemTrayIcon::Information, 5000);
            _last_coach_hour = hour;
        }
    }
}

void DashboardPage::update_dashboard_rest(const CurrentStats &stats)
{
    const bool on_screen = is_on_screen();
    if (!on_screen)
        page_stale_ = true;

    // A paused record shows the pause and nothing else.
    if (stats.is_paused) {
        if (on_screen)
            _show_pause(stats);
        return;
    }

    // What reaches beyond the page, on every pass.
    const PassSettings &settings = _pass_settings();
    if (const SharedSession &session = stats.current_session) {
        _check_unproductive_streak(*session);
        if (settings.show_overlay) {
            if (session->category == Tempovia::kIdleCategory)
                _send_overlay({false, QStringLiteral("IDLE"), QStringLiteral("Бездействие"), 0.0,
                               stats.active_task_title});
            else
                _send_overlay({session->productive, overlay_timer_text(session->duration),
                               session->category.toUpper(), stats.current_focus, stats.active_task_title});
        }
    } else {
        _unprod_streak_sec = 0;
        if (settings.show_overlay)
            _send_overlay({false, QStringLiteral("STOP"), QString(), 0.0, QString()});
    }

    if (on_screen)
        _update_page(stats);

    if (checked_period() == 0)
        _run_today_checks(stats);
    if (checked_period() == 0)
        _update_tray_texts(stats);
}

bool DashboardPage::quiet_terms(const CurrentStats &stats, QuietPasses::Terms &terms)
{
    // Off screen only. The coach speaks at a new hour, which the terms'
    // hour covers; a paused record reaches nothing else.
    if (is_on_screen())
        return false;
    if (stats.is_paused)
        return true;
    const PassSettings &settings = _pass_settings();
    // The overlay shows the running time: every second counts.
    if (settings.show_overlay)
        return false;
    if (const SharedSession &session = stats.current_session) {
        if (settings.notification_enabled && !session->productive && session->category != Tempovia::kIdleCategory)
            terms.session_below(notice_duration_ + static_cast<std::int64_t>(settings.notification_minutes) * 60);
    }
    if (checked_period() == 0) {
        if (achievements_)
            achievements_->quiet_terms(terms);
        if (limit_alerts_ && !limit_alerts_->quiet_terms(stats.today_sessions, terms))
            return false;
        if (tray_figures_)
            terms.efficiency_percent = (*tray_figures_)[2];
        else
            return false;
    }
    return true;
}

void DashboardPage::take_quiet_record(const CurrentStats &stats)
{
    last_stats = stats;
    // The streak's count follows the session's seconds, as in the pass.
    const SharedSession &session = stats.current_session;
    if (stats.is_paused || !session)
        return;
    const PassSettings &settings = _pass_settings();
    if (settings.notification_enabled && !session->productive && session->category != Tempovia::kIdleCategory
        && session->session_id == notice_session_ && session->start_time == notice_start_)
        _unprod_streak_sec = session->duration - notice_duration_;
}

void DashboardPage::_show_pause(const CurrentStats &stats) { live_card_->show_pause(stats); }

void DashboardPage::_update_page(const CurrentStats &stats)
{
    if (const SharedSession &session = stats.current_session) {
        live_card_->show_session(stats, *session, _icon_for(QString::fromStdString(session->window_info.app_path)));
    } else if (!context().engine().is_tracking()) {
        // Tracking without a session keeps the card as it was.
        live_card_->show_stopped();
    }

    if (checked_period() == 0)
        _update_today_figures(stats);

    // A record draws them: the lower cards are built for it if not yet.
    finish_build();
    day_strip_card_->show_day(stats.today_sessions);
    timelines_card_->show_day(stats.today_sessions, _project_names());

    update_heatmap();
}

QStringList DashboardPage::_project_names() const
{
    QStringList names;
    if (const ConfigManager::json projects = context().config().projects(); projects.is_object())
        for (const auto &item : projects.items())
            names << QString::fromStdString(item.key());
    return names;
}

bool DashboardPage::is_on_screen() const
{
    if (!isVisible())
        return false;
    const QWidget *top = window();
    return !(top->windowState() & Qt::WindowMinimized);
}

void DashboardPage::_catch_up()
{
    if (!page_stale_ || !is_on_screen())
        return;
    page_stale_ = false;
    // No record yet: the stored day and the heat map, once the window is up.
    if (!last_stats) {
        _queue_stored_view();
        return;
    }
    if (last_stats->is_paused) {
        if (pending_live_)
            _update_page(*pending_live_);
        _show_pause(*last_stats);
    } else {
        _update_page(*last_stats);
    }
    pending_live_.reset();
}

void DashboardPage::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // The window may be minimized and restored without the page being
    // hidden: its state changes are followed too.
    if (QWidget *top = window(); top != this && top != watched_window_) {
        if (watched_window_)
            watched_window_->removeEventFilter(this);
        watched_window_ = top;
        top->installEventFilter(this);
    }
    _defer_lower_cards();
    _catch_up();
    // With no record come yet (a tracker that does not run sends none) the
    // heat map and today's stored figures and timelines are drawn once the
    // window is up.
    if (!last_stats)
        _queue_stored_view();
}

bool DashboardPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == watched_window_ && event->type() == QEvent::WindowStateChange)
        _catch_up();
    // The first picture is painted while the exposure is handled: the lower
    // cards come in the step after it.
    if (watched == watched_handle_ && event->type() == QEvent::Expose && watched_handle_->isExposed()) {
        watched_handle_->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &DashboardPage::finish_build, Qt::QueuedConnection);
    }
    return Page::eventFilter(watched, event);
}

const QPixmap *DashboardPage::_icon_for(const QString &app_path)
{
    if (app_path.isEmpty())
        return nullptr;
    auto it = _icon_cache.find(app_path);
    if (it == _icon_cache.end()) {
        QPixmap pixmap;
        const QFileInfo file(app_path);
        if (file.exists()) {
            if (!icon_provider_)
                icon_provider_ = std::make_unique<QFileIconProvider>();
            pixmap = icon_provider_->icon(file).pixmap(48, 48);
        }
        it = _icon_cache.insert(app_path, pixmap);
    }
    return it->isNull() ? nullptr : &*it;
}

void DashboardPage::_send_overlay(const OverlayUpdate &update)
{
    if (overlay_target_) {
        overlay_target_(update);
        return;
    }
    if (FloatingOverlay *overlay = context().shell().overlay())
        overlay->update_data(update.productive, update.timer_text, update.category, update.current_focus,
                             update.task_title);
}

const DashboardPage::PassSettings &DashboardPage::_pass_settings()
{
    // The generation is read first: a change made while the values are read
    // leaves an older generation beside them, so they are read once more.
    ConfigManager &config = context().config();
    const std::uint64_t generation = config.generation();
    if (!pass_settings_ || pass_settings_->generation != generation)
        pass_settings_ = PassSettings{generation, config.show_overlay(), config.notification_enabled(),
                                      config.notification_minutes()};
    return *pass_settings_;
}

void DashboardPage::_check_unproductive_streak(const RunningSession &session)
{
    const PassSettings &settings = _pass_settings();
    if (!settings.notification_enabled || session.productive) {
        _unprod_streak_sec = 0;
        return;
    }
    // Idle time neither counts nor resets the count.
    if (session.category == Tempovia::kIdleCategory)
        return;

    // Each session counts from its own start, or from its last notice.
    if (session.session_id != notice_session_ || session.start_time != notice_start_) {
        notice_session_ = session.session_id;
        notice_start_ = session.start_time;
        notice_duration_ = 0;
    }
    _unprod_streak_sec = session.duration - notice_duration_;

    const std::int64_t threshold = static_cast<std::int64_t>(settings.notification_minutes) * 60;
    if (_unprod_streak_sec < threshold)
        return;
    context().shell().show_tray_message(
        QStringLiteral("⚠️ Tempovia"),
        QStringLiteral("Уже ") + QString::number(session.duration / 60)
            + QStringLiteral(" мин в непродуктивной активности (") + session.category
            + QStringLiteral(").\nМожет, пора вернуться к работе?"),
        QSystemTrayIcon::Warning, 5000);
    _unprod_streak_sec = 0;
    notice_duration_ = session.duration;
}

void DashboardPage::correct_category()
{
    // A copy taken under the engine's lock: the session may end meanwhile.
    const std::optional<session_relabel::Choices> choices = session_relabel::choices(context());
    if (!choices || choices->names.isEmpty())
        return;
    const std::optional<QString> choice =
        context().prompter().item(context().shell().window_widget(), QStringLiteral("Изменить"),
                                  QStringLiteral("Категория:"), choices->names, 0, false);
    if (!choice || choice->isEmpty())
        return;
    // The session may have ended while the list was open (a screen lock):
    // then nothing was changed and nothing is reported as changed.
    if (session_relabel::relabel(context(), *choices, *choice))
        context().shell().log_msg(QStringLiteral("Категория изменена на: ") + *choice);
}
