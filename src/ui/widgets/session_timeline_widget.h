#pragma once

#include "core/timeline_entry.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;
class QPen;

// A day's sessions on a 24-hour axis, one row per key (a project, a task): the
// shared ground of ProjectTimelineWidget and TaskTimelineWidget. It holds the
// geometry, the painting order, the hover and the height rule; each twin gives
// only what tells it apart (its Twin).
//
// Rows are the distinct non-empty keys in code-point order; the widget is
// max(80, 30 × rows + 40) px high after set_data (150 before). A dashed line
// and a label mark every second hour; each session is a rounded bar at its
// start minute, as long as the session, never cut at 24:00. Hovering a row's
// band over a session names its application and category and gives its minutes.
class SessionTimelineWidget : public QWidget
{
    Q_OBJECT
public:
    // What tells a twin apart.
    struct Twin
    {
        QString (*row_key)(const TimelineEntry &entry); // empty: the entry has no row
        QString (*row_label)(const QString &key);       // the row's name as shown
        int left_margin = 0;                            // room for the row names
        QColor bar_color;
        QString empty_text;                             // shown when there is no row
        bool no_scale_without_room = false; // scale 0 (not negative) when the axis has no width
        bool draws_entry_without_length = false; // an entry with neither duration nor end: a 2 px bar
    };

    void update_colors(bool is_dark);

    const std::vector<TimelineEntry> &sessions() const { return sessions_; }
    const QStringList &rows() const { return rows_; }
    QColor text_color() const { return text_color_; }
    QColor grid_color() const { return grid_color_; }
    QColor bar_color() const { return twin_.bar_color; }
    int left_margin() const { return twin_.left_margin; }

protected:
    SessionTimelineWidget(Twin twin, QWidget *parent);

    // Keeps a copy of the entries, rebuilds the rows and fixes the height.
    void set_sessions(std::vector<TimelineEntry> sessions);

    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    double scale() const; // pixels per minute
    const QImage &hour_line(const QPen &pen);
    const QStringList &shown_names(const QPainter &painter, double box_width);

    Twin twin_;
    std::vector<TimelineEntry> sessions_;
    QStringList rows_;
    QStringList row_labels_;
    // Where an entry with a usable start lies on the axis.
    struct Span
    {
        std::size_t entry = 0;        // index into sessions_
        double start = 0.0;           // minute of the day
        std::optional<double> minutes; // none: neither duration nor end
    };

    std::vector<std::vector<Span>> row_entries_; // per row, its entries in list order
    QColor text_color_;
    QColor grid_color_;
    QImage hour_line_;
    QColor hour_line_color_;
    QStringList shown_names_;
    QString shown_names_font_;
};
