#pragma once

#include "utils/local_time.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <optional>

class AppContext;
class NotificationSwitch;
class QWidget;
struct CurrentStats;

// Focus mode of the main window: a countdown of `focus_duration_min` minutes
// during which the system's notification toasts are suppressed. The engine
// only carries the flag (`is_focus_mode`); the countdown, the focus button's
// text (told through button_text_changed), the focus warning banner and the
// notification setting live here. It reaches tracking, the log pane and the
// tray through the context's shell, and asks its box through the prompter.
// GUI thread only.
class FocusMode : public QObject
{
    Q_OBJECT
public:
    // `window`: the parent of this object and of the box at the natural end,
    // and the window whose screen places the banner.
    FocusMode(AppContext &context, QWidget &window);
    ~FocusMode() override;

    // "🍅 Фокус 25 мин" with the setting in force.
    QString idle_text() const;

    // Starts a focus session (tracking first, when it is stopped) or
    // interrupts the running one.
    void toggle();
    // Ends a running session without balloon or log line and gives the
    // notification setting back, waiting at most `wait_ms` for the change.
    void end_quietly(int wait_ms);
    // From each statistics update: the countdown on the button, the natural
    // end, and the focus warning banner while an unproductive window is in front.
    void on_stats(const CurrentStats &stats);

    bool active() const;

    // Where the banner goes on a screen of that geometry (desktop
    // coordinates): centred across it, 30 px below its top edge.
    static QPoint banner_position(const QRect &screen, int banner_width);

    // The focus warning banner (none until it exists; not owned).
    void set_warning_banner(QWidget *banner) { banner_ = banner; }

    // When the running session ends; set by every start, never cleared.
    std::optional<LocalDateTime> focus_end_time;

    NotificationSwitch *notifications() const { return notifications_; }

Q_SIGNALS:
    // The focus button's text: the idle text, "Остановить фокус", the countdown.
    void button_text_changed(const QString &text);

private:
    void _on_notifications_changed(bool suppressed, bool ok);
    void _finish_naturally();
    void _hide_banner();

    AppContext &context_;
    QWidget &window_;
    QPointer<QWidget> banner_;
    NotificationSwitch *notifications_ = nullptr;
    // Counts focus sessions, so that a slow answer to an earlier session's
    // request shows no balloon for a later one.
    int session_serial_ = 0;
    int suppress_serial_ = 0;
};
