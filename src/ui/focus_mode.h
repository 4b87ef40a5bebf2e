#pragma once

#include "utils/local_time.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class MainWindow;
class NotificationSwitch;
struct CurrentStats;

// Focus mode of the main window: a countdown of `focus_duration_min` minutes
// during which the system's notification toasts are suppressed. The engine
// only carries the flag (`is_focus_mode`); the countdown, the header button's
// text and the notification setting live here. GUI thread only.
class FocusMode : public QObject
{
    Q_OBJECT
public:
    explicit FocusMode(MainWindow &window);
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

    // When the running session ends; set by every start, never cleared.
    std::optional<LocalDateTime> focus_end_time;

    NotificationSwitch *notifications() const { return notifications_; }

    // Shows the "Фокус завершен" box at the natural end. The default opens a
    // window-modal information box without waiting for it; tests replace it.
    std::function<void(const QString &title, const QString &text)> show_finished_box;

private:
    void _on_notifications_changed(bool suppressed, bool ok);
    void _finish_naturally();

    MainWindow &window_;
    NotificationSwitch *notifications_ = nullptr;
    // Counts focus sessions, so that a slow answer to an earlier session's
    // request shows no balloon for a later one.
    int session_serial_ = 0;
    int suppress_serial_ = 0;
};
