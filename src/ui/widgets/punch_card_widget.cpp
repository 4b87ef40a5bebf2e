#include "ui/widgets/punch_card_widget.h"

#include "ui/widgets/chart_tooltip.h"

#include <QFont>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr double kMarginLeft = 30.0; // weekday labels
constexpr double kMarginTop = 20.0;  // hour labels
constexpr double kMarginRight = 10.0;
constexpr double kMarginBottom = 20.0;
constexpr double kPad = 2.0;
constexpr int kDays = 7;
constexpr int kHours = 24;

double grid_width(int widget_width)
{
    return widget_width - kMarginLeft - kMarginRight;
}

double grid_height(int widget_height)
{
    return widget_height - kMarginTop - kMarginBottom;
}

} // namespace

PunchCardWidget::PunchCardWidget(QWidget *parent)
    : QWidget(parent)
    , days_{QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"), QStringLiteral("Чт"),
            QStringLiteral("Пт"), QStringLiteral("Сб"), QStringLiteral("Вс")}
    , base_color_(QStringLiteral("#10b981"))
{
    setMinimumHeight(200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    update_colors(true);
}

void PunchCardWidget::update_colors(bool is_dark)
{
    text_color_ = QColor(is_dark ? "#94a3b8" : "#64748b");
    empty_color_ = QColor(is_dark ? "#0f172a" : "#f1f5f9");
    update();
}

void PunchCardWidget::set_data(const PunchCardMatrix &matrix)
{
    data_matrix_ = matrix;
    std::int64_t max_sec = 0;
    for (const auto &row : data_matrix_)
        for (const std::int64_t cell : row)
            if (cell > max_sec)
                max_sec = cell;
    max_val_ = std::max<std::int64_t>(1, max_sec);
    update();
}

void PunchCardWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double cell_w = grid_width(width()) / kHours;
    const double cell_h = grid_height(height()) / kDays;

    painter.setFont(QFont(QStringLiteral("Segoe UI"), 8));
    painter.setPen(text_color_);
    for (int hour = 0; hour < kHours; hour += 2) {
        const double x = kMarginLeft + hour * cell_w + cell_w / 2;
        painter.drawText(QRectF(x - 10, 0, 20, 20), Qt::AlignCenter | Qt::AlignBottom, QString::number(hour));
    }

    for (int day = 0; day < kDays; ++day) {
        const double y = kMarginTop + day * cell_h;
        painter.setPen(text_color_);
        painter.drawText(QRectF(0, y, 25, cell_h), Qt::AlignRight | Qt::AlignVCenter, days_[day]);
        painter.setPen(Qt::NoPen);
        for (int hour = 0; hour < kHours; ++hour) {
            const double x = kMarginLeft + hour * cell_w;
            const std::int64_t val = data_matrix_[day][hour];
            QColor color = empty_color_;
            if (val != 0) {
                const double intensity = 0.2 + 0.8 * static_cast<double>(val) / static_cast<double>(max_val_);
                color = base_color_;
                color.setAlpha(std::clamp(static_cast<int>(255 * intensity), 0, 255));
            }
            painter.setBrush(color);
            painter.drawRoundedRect(QRectF(x + kPad, y + kPad, cell_w - 2 * kPad, cell_h - 2 * kPad), 3, 3);
        }
    }
    painter.end();
}

void PunchCardWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    const double w = grid_width(width());
    const double h = grid_height(height());
    // A grid without room (a widget 40 px or less in either direction) has no
    // cells: the pointer is outside it wherever it is.
    if (w <= 0 || h <= 0 || pos.x() < kMarginLeft || pos.y() < kMarginTop || pos.x() > kMarginLeft + w ||
        pos.y() > kMarginTop + h) {
        hide_chart_tooltip();
        return;
    }
    const int hour = static_cast<int>((pos.x() - kMarginLeft) / (w / kHours));
    const int day = static_cast<int>((pos.y() - kMarginTop) / (h / kDays));
    if (hour < 0 || hour >= kHours || day < 0 || day >= kDays)
        return; // exactly on the right or bottom edge: the tooltip stays as it is
    const std::int64_t val = data_matrix_[day][hour];
    if (val > 0) {
        const std::int64_t minutes = val / 60;
        show_chart_tooltip(this, event->globalPosition().toPoint(),
                           days_[day] + QStringLiteral(", ") + QString::number(hour) + QStringLiteral(":00 - ") +
                               QString::number(hour + 1) + QStringLiteral(":00\nПродуктивно: ") +
                               QString::number(minutes) + QStringLiteral(" мин."));
    } else {
        hide_chart_tooltip();
    }
}
