#pragma once

#include <QFrame>

class QLabel;
class QPixmap;
class QPushButton;
class SteadyLabel;
struct ColorTable;
struct CurrentStats;
struct RunningSession;

// The dashboard's live card: the running application's icon, the task or
// application line over the window title, the category, the timer and
// "Изменить" (which only asks: `correct_requested`). Outside texts are shown
// as plain text.
class LiveCard : public QFrame
{
    Q_OBJECT
public:
    LiveCard(const ColorTable &colors, QWidget *parent);

    // The running session of a record; `icon` is its application's (none:
    // the box stays empty).
    void show_session(const CurrentStats &stats, const RunningSession &session, const QPixmap *icon);
    // Tracking is off.
    void show_stopped();
    // The pause texts of a paused record (the rest of the card stays).
    void show_pause(const CurrentStats &stats);
    void update_colors(const ColorTable &colors);

Q_SIGNALS:
    void correct_requested();

private:
    QLabel *lbl_icon = nullptr;
    QLabel *lbl_app_name = nullptr;
    QLabel *lbl_window_title = nullptr;
    QLabel *lbl_category = nullptr;
    SteadyLabel *lbl_timer = nullptr;
    QPushButton *btn_correct = nullptr;
};
