#include "ui/focus_mode.h"

#include "core/current_stats.h"
#include "core/tracker.h"
#include "ui/app_context.h"
#include "ui/notification_switch.h"
#include "ui/prompter.h"
#include "ui/shell_actions.h"
#include "utils/config_manager.h"
#include "utils/setting_keys.h"
#include "utils/windows_focus_manager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

#include <cmath>

namespace {

QString two_digits(long long value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

} // namespace

FocusMode::FocusMode(AppContext &context, QWidget &window) : QObject(&window), context_(context), window_(window)
{
    setObjectName(QStringLiteral("focus_mode"));
    // A focus session that the last run never ended (a crash, a kill) left
    // the notifications off: the setting kept for it goes back first.
    ConfigManager *config = &context_.config();
    WindowsFocusManager::give_back_left_over(*config);
    notifications_ = new NotificationSwitch(
        context_.jobs(), this, [config](bool suppressed) { return WindowsFocusManager::set_focus_mode(suppressed, config); });
    connect(notifications_, &NotificationSwitch::finished, this, &FocusMode::_on_notifications_changed);
    // A new focus length shows on the button at once, unless a session runs:
    // it keeps its countdown and its end.
    connect(&context_, &AppContext::settingChanged, this, [this](const QString &key) {
        if (key == QLatin1String(setting_keys::focus_duration_min) && !active())
            Q_EMIT button_text_changed(idle_text());
    });
}

FocusMode::~FocusMode() = default;

bool FocusMode::active() const { return context_.engine().is_focus_mode(); }

QString FocusMode::idle_text() const
{
    return QStringLiteral("🍅 Фокус ") + QString::number(context_.config().focus_duration_min())
           + QStringLiteral(" мин");
}

void FocusMode::_hide_banner()
{
    if (banner_)
        banner_->hide();
}

void FocusMode::toggle()
{
    Tempovia &tracker = context_.engine();
    ShellActions &shell = context_.shell();
    if (!tracker.is_focus_mode()) {
        if (!tracker.is_tracking())
            shell.start_tracking();
        tracker.set_focus_mode(true);
        const int minutes = context_.config().focus_duration_min();
        focus_end_time = LocalDateTime::now().add_secs(minutes * 60.0);
        ++session_serial_;
        shell.log_msg(QStringLiteral("🍅 Фокус-сессия на ") + QString::number(minutes)
                      + QStringLiteral(" минут началась!"));
        Q_EMIT button_text_changed(QStringLiteral("Остановить фокус"));
        // The balloon follows once the system has confirmed the change.
        suppress_serial_ = session_serial_;
        notifications_->request(true);
        return;
    }

    tracker.set_focus_mode(false);
    Q_EMIT button_text_changed(idle_text());
    _hide_banner();
    shell.log_msg(QStringLiteral("Фокус-сессия прервана пользователем."));
    notifications_->request(false);
    shell.show_tray_message(QStringLiteral("Фокус завершен"), QStringLiteral("Уведомления Windows снова включены"),
                            QSystemTrayIcon::Information, 3000);
}

void FocusMode::end_quietly(int wait_ms)
{
    Tempovia &tracker = context_.engine();
    if (tracker.is_focus_mode()) {
        tracker.set_focus_mode(false);
        ++session_serial_;
        notifications_->request(false);
    }
    // Also waits for a change still under way from an earlier toggle.
    notifications_->wait_until_done(wait_ms);
}

void FocusMode::_on_notifications_changed(bool suppressed, bool ok)
{
    if (suppressed && ok && suppress_serial_ == session_serial_ && context_.engine().is_focus_mode())
        context_.shell().show_tray_message(QStringLiteral("Режим Фокуса"),
                                           QStringLiteral("Уведомления Windows отключены, чтобы вас не отвлекали."),
                                           QSystemTrayIcon::Information, 3000);
}

void FocusMode::_finish_naturally()
{
    context_.engine().set_focus_mode(false);
    ++session_serial_;
    Q_EMIT button_text_changed(idle_text());
    _hide_banner();
    context_.shell().log_msg(QStringLiteral("🎉 Фокус-сессия успешно завершена!"));
    notifications_->request(false);
    // Not waited for: the statistics keep coming while it shows.
    context_.prompter().notify(&window_, QStringLiteral("Фокус завершен"),
                               QStringLiteral("Отличная работа! ")
                                   + QString::number(context_.config().focus_duration_min())
                                   + QStringLiteral(" минут фокуса прошли. Сделай перерыв."));
}

QPoint FocusMode::banner_position(const QRect &screen, int banner_width)
{
    // Floored like the rest of the figures (a banner wider than the screen
    // gives a negative offset).
    const int x = static_cast<int>(std::floor((screen.width() - banner_width) / 2.0));
    return {screen.left() + x, screen.top() + 30};
}

void FocusMode::on_stats(const CurrentStats &stats)
{
    if (!context_.engine().is_focus_mode())
        return;
    const LocalDateTime now = LocalDateTime::now();
    if (!focus_end_time || now.secs_to(*focus_end_time) <= 0) {
        _finish_naturally();
        return;
    }
    const auto left = static_cast<long long>(now.secs_to(*focus_end_time));
    Q_EMIT button_text_changed(QStringLiteral("🍅 Фокус (") + two_digits(left / 60) + QStringLiteral(":")
                               + two_digits(left % 60) + QStringLiteral(")"));

    QWidget *banner = banner_;
    if (!banner)
        return;
    const bool wanted = stats.current_session && !stats.current_session->productive
                        && stats.current_session->category != Tempovia::kIdleCategory;
    if (wanted && !banner->isVisible()) {
        // The screen that shows the main window, wherever it sits on the desktop.
        QScreen *screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
        banner->move(banner_position(screen ? screen->geometry() : QRect(), banner->width()));
        banner->show();
    } else if (!wanted && banner->isVisible()) {
        banner->hide();
    }
}
