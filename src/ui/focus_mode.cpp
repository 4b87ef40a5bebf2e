#include "ui/focus_mode.h"

#include "core/current_stats.h"
#include "core/tracker.h"
#include "ui/main_window.h"
#include "ui/notification_switch.h"
#include "utils/config_manager.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

#include <cmath>

namespace {

QString two_digits(long long value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

} // namespace

FocusMode::FocusMode(MainWindow &window) : QObject(&window), window_(window)
{
    notifications_ = new NotificationSwitch(this);
    connect(notifications_, &NotificationSwitch::finished, this, &FocusMode::_on_notifications_changed);
    show_finished_box = [this](const QString &title, const QString &text) {
        auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, &window_);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };
    window_.btn_focus->setText(idle_text());
}

FocusMode::~FocusMode() = default;

bool FocusMode::active() const { return window_.tracker->is_focus_mode(); }

QString FocusMode::idle_text() const
{
    return QStringLiteral("🍅 Фокус ") + QString::number(window_.config->focus_duration_min()) + QStringLiteral(" мин");
}

void FocusMode::toggle()
{
    Tempovia &tracker = *window_.tracker;
    if (!tracker.is_focus_mode()) {
        if (!tracker.is_tracking())
            window_.start_tracking();
        tracker.set_focus_mode(true);
        const int minutes = window_.config->focus_duration_min();
        focus_end_time = LocalDateTime::now().add_secs(minutes * 60.0);
        ++session_serial_;
        window_.log_msg(QStringLiteral("🍅 Фокус-сессия на ") + QString::number(minutes)
                        + QStringLiteral(" минут началась!"));
        window_.btn_focus->setText(QStringLiteral("Остановить фокус"));
        // The balloon follows once the system has confirmed the change.
        suppress_serial_ = session_serial_;
        notifications_->request(true);
        return;
    }

    tracker.set_focus_mode(false);
    window_.btn_focus->setText(idle_text());
    if (window_.focus_warning)
        window_.focus_warning->hide();
    window_.log_msg(QStringLiteral("Фокус-сессия прервана пользователем."));
    notifications_->request(false);
    window_.show_tray_message(QStringLiteral("Фокус завершен"), QStringLiteral("Уведомления Windows снова включены"),
                              QSystemTrayIcon::Information, 3000);
}

void FocusMode::end_quietly(int wait_ms)
{
    if (window_.tracker->is_focus_mode()) {
        window_.tracker->set_focus_mode(false);
        ++session_serial_;
        notifications_->request(false);
    }
    // Also waits for a change still under way from an earlier toggle.
    notifications_->wait_until_done(wait_ms);
}

void FocusMode::_on_notifications_changed(bool suppressed, bool ok)
{
    if (suppressed && ok && suppress_serial_ == session_serial_ && window_.tracker->is_focus_mode())
        window_.show_tray_message(QStringLiteral("Режим Фокуса"),
                                  QStringLiteral("Уведомления Windows отключены, чтобы вас не отвлекали."),
                                  QSystemTrayIcon::Information, 3000);
}

void FocusMode::_finish_naturally()
{
    window_.tracker->set_focus_mode(false);
    ++session_serial_;
    window_.btn_focus->setText(idle_text());
    if (window_.focus_warning)
        window_.focus_warning->hide();
    window_.log_msg(QStringLiteral("🎉 Фокус-сессия успешно завершена!"));
    notifications_->request(false);
    if (show_finished_box)
        show_finished_box(QStringLiteral("Фокус завершен"),
                          QStringLiteral("Отличная работа! ") + QString::number(window_.config->focus_duration_min())
                              + QStringLiteral(" минут фокуса прошли. Сделай перерыв."));
}

void FocusMode::on_stats(const CurrentStats &stats)
{
    if (!window_.tracker->is_focus_mode())
        return;
    const LocalDateTime now = LocalDateTime::now();
    if (!focus_end_time || now.secs_to(*focus_end_time) <= 0) {
        _finish_naturally();
        return;
    }
    const auto left = static_cast<long long>(now.secs_to(*focus_end_time));
    window_.btn_focus->setText(QStringLiteral("🍅 Фокус (") + two_digits(left / 60) + QStringLiteral(":")
                               + two_digits(left % 60) + QStringLiteral(")"));

    QWidget *banner = window_.focus_warning;
    if (!banner)
        return;
    const bool wanted = stats.current_session && !stats.current_session->productive
                        && stats.current_session->category != Tempovia::kIdleCategory;
    if (wanted && !banner->isVisible()) {
        QScreen *screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
        const int screen_width = screen ? screen->geometry().width() : 0;
        // Both widths are non-negative in practice; floor like the rest of the figures.
        const int x = static_cast<int>(std::floor((screen_width - banner->width()) / 2.0));
        banner->move(x, 30);
        banner->show();
    } else if (!wanted && banner->isVisible()) {
        banner->hide();
    }
}
