#pragma once

#include "core/timeline_entry.h"

#include <QColor>
#include <QWidget>

#include <vector>

// The 24-hour activity strip: a rounded track from 00:00 to 24:00 with a mark
// and label every four hours and one small block per session (grey for idle
// time, green for productive work, amber for the rest). Hovering a block names
// its application and category and gives its minutes. 80 px high, as wide as
// its layout allows.
class ActivityTimeline : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityTimeline(QWidget *parent = nullptr);

    void update_colors(bool is_dark);
    // Keeps a copy of the entries in the caller's order; a later entry paints
    // over an earlier one, the earlier one answers the hover.
    void set_data(std::vector<TimelineEntry> sessions);

    const std::vector<TimelineEntry> &events() const { return events_; }
    QColor bg_color() const { return bg_color_; }
    QColor grid_color() const { return grid_color_; }
    QColor text_color() const { return text_color_; }

    static inline const QColor kIdleColor{0x94, 0xa3, 0xb8};
    static inline const QColor kProductiveColor{0x10, 0xb9, 0x81};
    static inline const QColor kOtherColor{0xf5, 0x9e, 0x0b};

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // What painting and hovering need of one usable entry.
    struct Block
    {
        std::size_t entry = 0; // index into events_
        double start = 0.0;    // minute of the day
        double minutes = 0.0;  // length
        const QColor *color = nullptr;
    };

    std::vector<TimelineEntry> events_;
    std::vector<Block> blocks_; // usable entries only, in list order
    QColor bg_color_;
    QColor grid_color_;
    QColor text_color_;
};
