#include "ui/widgets/circular_progress.h"

#include <QFont>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFullCircle = 360 * 16; // QPainter arcs are in 1/16 degree
constexpr int kTwelveOClock = 90 * 16;
constexpr double kInset = 8.0;
constexpr double kRingWidth = 10.0;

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

void CircularProgress::set_value(double value)
{
    value_ = std::isnan(value) ? 0.0 : std::min(std::max(value, 0.0), 100.0);
    update();
}

void CircularProgress::set_color(const QString &hex_color)
{
    progress_color_ = QColor(hex_color);
    update();
}

void CircularProgress::set_title(const QString &title)
{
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

    painter.setPen(text_color_);
    QFont font(QStringLiteral("Segoe UI"), 22, QFont::Bold);
    painter.setFont(font);
    painter.drawText(rect, Qt::AlignCenter, QString::number(static_cast<int>(value_)) + QLatin1Char('%'));

    painter.setPen(subtext_color_);
    font.setPointSize(9);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QRectF title_rect(rect.left(), rect.center().y() + 20, rect.width(), 30);
    // A caption a little wider than the ring (a wide fallback font) still shows whole.
    painter.drawText(title_rect, Qt::AlignCenter | Qt::AlignTop | Qt::TextDontClip, title_);
    painter.end();
}
