#include "ui/widgets/circular_progress.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFullCircle = 360 * 16; // QPainter arcs are in 1/16 degree
constexpr int kTwelveOClock = 90 * 16;
constexpr double kInset = 8.0;
constexpr double kRingWidth = 10.0;
constexpr double kPercentLift = 6.0; // the percentage's rise above the centre
constexpr double kCaptionGap = 4.0;  // between the percentage's baseline and the caption
constexpr double kHoleMargin = 3.0;  // kept free inside the ring's inner edge

struct CaptionFit
{
    QFont font;
    QString text;
    double top = 0;        // below the ring's centre
    double height = 0;
    double text_width = 0; // before the squeeze
    double squeeze = 1.0;  // horizontal scale, 1 or a little less
};

// The caption's font and place for a hole of radius `hole` with the caption's
// top `top` below the centre: the largest size from 9 pt down to 7 pt whose
// line fits the hole's width at its lower edge; below that the 7 pt line is
// squeezed a little, and what is still too wide is elided.
CaptionFit fit_caption(const QString &title, double hole, double top)
{
    CaptionFit fit;
    fit.top = top;
    fit.text = title;
    const auto room = [&](double height) {
        const double dy = top + height;
        return dy >= hole ? 0.0 : 2 * std::sqrt(hole * hole - dy * dy);
    };
    for (int points = 9; points >= 7; --points) {
        QFont font(QStringLiteral("Segoe UI"), points, QFont::DemiBold);
        const QFontMetricsF metrics(font);
        fit.font = font;
        fit.height = metrics.height();
        fit.text_width = metrics.horizontalAdvance(title);
        if (fit.text_width <= room(fit.height))
            return fit;
    }
    const QFontMetricsF metrics(fit.font);
    const double width = room(fit.height);
    constexpr double kMostSqueeze = 0.8;
    if (fit.text_width * kMostSqueeze > width) {
        fit.text = metrics.elidedText(title, Qt::ElideRight, width / kMostSqueeze);
        fit.text_width = metrics.horizontalAdvance(fit.text);
    }
    fit.squeeze = fit.text_width > 0 ? std::min(1.0, width / fit.text_width) : 1.0;
    return fit;
}

} // namespace

CircularProgress::CircularProgress(const QString &title, QWidget *parent)
    : QWidget(parent)
    , title_(title)
    , progress_color_(QStringLiteral("#6366f1"))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(130, 130);
    setMaximumSize(150, 150);
    update_colors(true);
}

void CircularProgress::update_colors(bool is_dark)
{
    track_color_ = QColor(is_dark ? "#334155" : "#e2e8f0");
    text_color_ = QColor(is_dark ? "#f8fafc" : "#0f172a");
    subtext_color_ = QColor(is_dark ? "#94a3b8" : "#64748b");
    update();
}

// Each setter repaints only on a change: the dashboard sets all three on
// every pass, mostly to what they already are.
void CircularProgress::set_value(double value)
{
    const double clamped = std::isnan(value) ? 0.0 : std::min(std::max(value, 0.0), 100.0);
    if (clamped == value_)
        return;
    value_ = clamped;
    update();
}

void CircularProgress::set_color(const QString &hex_color)
{
    const QColor colour(hex_color);
    if (colour == progress_color_)
        return;
    progress_color_ = colour;
    update();
}

void CircularProgress::set_title(const QString &title)
{
    if (title == title_)
        return;
    title_ = title;
    update();
}

void CircularProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const double w = width();
    const double h = height();
    const double side = std::min(w, h);
    const QRectF rect((w - side) / 2 + kInset, (h - side) / 2 + kInset, side - 2 * kInset, side - 2 * kInset);

    QPen pen(track_color_, kRingWidth, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.drawArc(rect, 0, kFullCircle);

    if (value_ > 0) {
        pen.setColor(progress_color_);
        painter.setPen(pen);
        // Negative spans run clockwise; 100 % closes the ring.
        const int span = static_cast<int>(-value_ * 3.6 * 16);
        painter.drawArc(rect, kTwelveOClock, span);
    }

    // The percentage a little above the centre, the caption below it, both
    // inside the ring's hole.
    const QPointF centre = rect.center();
    QFont font(QStringLiteral("Segoe UI"), 22, QFont::Bold);
    const QFontMetricsF percent_metrics(font);
    const QRectF percent_rect = rect.translated(0, -kPercentLift);
    painter.setPen(text_color_);
    painter.setFont(font);
    painter.drawText(percent_rect, Qt::AlignCenter, QString::number(static_cast<int>(value_)) + QLatin1Char('%'));

    if (!title_.isEmpty()) {
        const double baseline = percent_rect.center().y() - percent_metrics.height() / 2 + percent_metrics.ascent();
        const CaptionFit fit = fit_caption(title_, rect.width() / 2 - kRingWidth / 2 - kHoleMargin,
                                           baseline + kCaptionGap - centre.y());
        painter.setPen(subtext_color_);
        painter.setFont(fit.font);
        painter.save();
        painter.translate(centre.x(), centre.y() + fit.top);
        painter.scale(fit.squeeze, 1.0);
        const double width = fit.text_width;
        painter.drawText(QRectF(-width / 2, 0, width, fit.height), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                         fit.text);
        painter.restore();
    }
    painter.end();
}
