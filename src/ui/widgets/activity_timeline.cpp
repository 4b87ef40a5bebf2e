#include "ui/widgets/activity_timeline.h"

#include "core/idle_category.h"
#include "ui/widgets/bar_painter.h"
#include "ui/widgets/chart_tooltip.h"
#include "ui/widgets/entry_span.h"

#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double kMarginX = 10.0;
constexpr double kMinutesPerDay = 1440.0;
constexpr double kTrackTop = 25.0;
constexpr double kTrackHeight = 25.0;
constexpr int kBlockTop = 29;
constexpr int kBlockHeight = 17;
constexpr double kMinBlockWidth = 2.0;

double track_width(int widget_width)
{
    return widget_width - 2 * kMarginX;
}

} // namespace

ActivityTimeline::ActivityTimeline(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(80);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    update_colors(true);
}

void ActivityTimeline::update_colors(bool is_dark)
{
    bg_color_ = QColor(is_dark ? "#1e293b" : "#ffffff");
    grid_color_ = QColor(is_dark ? "#334155" : "#cbd5e1");
    text_color_ = QColor(is_dark ? "#94a3b8" : "#64748b");
    update();
}

void ActivityTimeline::set_data(std::vector<TimelineEntry> sessions)
{
    events_ = std::move(sessions);
    blocks_.clear();
    blocks_.reserve(events_.size());
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const TimelineEntry &e = events_[i];
        const std::optional<double> minutes = entry_length_minutes(e);
        if (!minutes)
            continue;
        const QColor *color = e.category == kIdleCategory ? &kIdleColor
                              : e.productive               ? &kProductiveColor
                                                           : &kOtherColor;
        blocks_.push_back(Block{i, double(start_minute_of_day(e)), *minutes, color});
    }
    update();
}

void ActivityTimeline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double track_w = track_width(width());

    QPainterPath track;
    track.addRoundedRect(QRectF(kMarginX, kTrackTop, track_w, kTrackHeight), 12, 12);
    painter.fillPath(track, bg_color_);

    painter.setPen(QPen(text_color_));
    painter.setFont(QFont(QStringLiteral("Inter"), 8));
    const double pixels_per_min = track_w > 0 ? track_w / kMinutesPerDay : 0.0;

    const QPen grid_pen(grid_color_, 1);
    for (int hour = 0; hour <= 24; hour += 4) {
        const double x = kMarginX + hour * 60 * pixels_per_min;
        painter.setPen(grid_pen);
        painter.drawLine(static_cast<int>(x), 22, static_cast<int>(x), 53);
        painter.setPen(text_color_);
        painter.drawText(QRectF(x - 15, 55, 30, 15), Qt::AlignCenter,
                         QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
    }

    if (!blocks_.empty() && pixels_per_min > 0) {
        BarPainter bars(painter, kBlockTop, kBlockHeight, 3, width());
        for (const Block &b : blocks_)
            bars.add(kMarginX + b.start * pixels_per_min, std::max(kMinBlockWidth, b.minutes * pixels_per_min), *b.color);
    }
    painter.end();
}

void ActivityTimeline::mouseMoveEvent(QMouseEvent *event)
{
    const double track_w = track_width(width());
    if (track_w <= 0)
        return;
    const double relative_x = event->position().x() - kMarginX;
    if (relative_x < 0 || relative_x > track_w) {
        hide_chart_tooltip();
        return;
    }
    const double hover_min = relative_x / track_w * kMinutesPerDay;
    for (const Block &b : blocks_) {
        if (b.start <= hover_min && hover_min <= b.start + b.minutes) {
            show_chart_tooltip(this, event->globalPosition().toPoint(),
                               session_tooltip_text(events_[b.entry], b.minutes));
            return;
        }
    }
    hide_chart_tooltip();
}
