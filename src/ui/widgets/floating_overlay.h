#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QMouseEvent;
class QPaintEvent;

// The small always-on-top pill that shows the running session over every
// other window: a status dot (productive green, unproductive red, idle grey),
// the session timer, the bound task on a second line, and a focus ring drawn
// from 10 minutes of uninterrupted productive work on, closed at 25 minutes
// and pulsing after that. A left drag moves it; a right press asks for the
// category menu (change_requested), which the main window owns.
//
// It works out nothing itself: everything it shows comes through
// update_data(). Its colours are fixed and do not follow the theme. It has no
// timer: the pulse moves only when it repaints, reading the time source.
class FloatingOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr double RING_FROM_SEC = 600;  // the ring's track shows from here
    static constexpr double RING_FULL_SEC = 1500; // closed, pulsing from here
    static constexpr int TITLE_MAX_CHARS = 15;

    // Top-level (no parent) in the program.
    explicit FloatingOverlay(QWidget *parent = nullptr);

    // Stores what to show and repaints. A task title switches to the two-line
    // 180 x 50 layout, none to the 130 x 40 pill; the top-left corner stays.
    // `category_name` only feeds the tooltip.
    void update_data(bool is_productive, const QString &timer_text, const QString &category_name = {},
                     double current_focus_sec = 0, const QString &task_title = {});

    bool is_productive() const { return is_productive_; }
    const QString &timer_text() const { return timer_text_; }
    double current_focus_sec() const { return current_focus_sec_; }
    const QString &task_title() const { return task_title_; }

    // Wall-clock seconds for the pulse (the system clock until one is set).
    void set_time_source(std::function<double()> seconds);

    // The task line as drawn: at most 15 characters, a longer title cut to
    // its first 15 followed by "...".
    static QString shown_title(const QString &title);
    // The focus ring's arc in 1/16 degrees (negative: clockwise from 12
    // o'clock) while it grows; none before 600 s and from 1500 s on.
    static std::optional<int> ring_span(double focus_sec);
    // The full ring's alpha at wall-clock time `seconds` (100..255).
    static int pulse_alpha(double seconds);

Q_SIGNALS:
    // A right press, at this global position.
    void change_requested(const QPoint &global_pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // The parts that look the same in every paint (the pill of each size,
    // the ring's track, the full ring), drawn once per pixel ratio and then
    // copied: filling their antialiased outlines anew each second would cost
    // several times the rest of the paint.
    struct Pieces
    {
        qreal pixel_ratio = 0;
        QImage pill;      // 130 x 40
        QImage task_pill; // 180 x 50
        QImage track;     // 24 x 24, the ring's faint full circle
        QImage ring;      // 24 x 24, the full ring, opaque
    };
    const Pieces &pieces(qreal pixel_ratio);

    QPoint drag_pos_;
    bool is_productive_ = false;
    QString timer_text_ = QStringLiteral("00:00");
    double current_focus_sec_ = 0;
    QString task_title_;
    std::function<double()> seconds_;
    Pieces pieces_;
};
