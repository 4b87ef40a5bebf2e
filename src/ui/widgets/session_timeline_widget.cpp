#include "ui/widgets/session_timeline_widget.h"

#include "ui/widgets/bar_painter.h"
#include "ui/widgets/chart_tooltip.h"
#include "ui/widgets/entry_span.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

constexpr int kRightMargin = 20;
constexpr int kTopMargin = 30; // hour labels
constexpr int kRowHeight = 30;
constexpr int kBarInset = 8;
constexpr int kBarHeight = kRowHeight - 16;
constexpr double kBarRadius = 4.0;
constexpr double kMinBarWidth = 2.0;
constexpr double kMinutesPerDay = 1440.0;

int height_for_rows(qsizetype rows)
{
    return static_cast<int>(std::max<qsizetype>(80, kRowHeight * rows + 40));
}

} // namespace

SessionTimelineWidget::SessionTimelineWidget(Twin twin, QWidget *parent)
    : QWidget(parent)
    , twin_(std::move(twin))
{
    setFixedHeight(150);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    update_colors(true);
}

void SessionTimelineWidget::update_colors(bool is_dark)
{
    text_color_ = QColor(is_dark ? "#94a3b8" : "#64748b");
    grid_color_ = QColor(is_dark ? "#334155" : "#cbd5e1");
    update();
}

void SessionTimelineWidget::set_sessions(std::vector<TimelineEntry> sessions)
{
    sessions_ = std::move(sessions);

    // Distinct keys first (each entry's key is worked out once), then their
    // order by code points: QString compares UTF-16 units, which puts a
    // character beyond U+FFFF before U+E000..U+FFFF.
    QHash<QString, int> first_seen;
    std::vector<int> entry_key(sessions_.size(), -1);
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        const QString key = twin_.row_key(sessions_[i]);
        if (key.isEmpty())
            continue;
        const auto it = first_seen.constFind(key);
        entry_key[i] = it != first_seen.cend() ? *it : *first_seen.insert(key, int(first_seen.size()));
    }
    std::vector<std::pair<QList<uint>, int>> keys; // code points, key id
    keys.reserve(first_seen.size());
    for (auto it = first_seen.cbegin(); it != first_seen.cend(); ++it)
        keys.emplace_back(it.key().toUcs4(), it.value());
    std::sort(keys.begin(), keys.end());

    std::vector<int> row_of_key(first_seen.size());
    for (std::size_t row = 0; row < keys.size(); ++row)
        row_of_key[keys[row].second] = int(row);
    rows_ = QStringList(qsizetype(keys.size()));
    for (auto it = first_seen.cbegin(); it != first_seen.cend(); ++it)
        rows_[row_of_key[it.value()]] = it.key();
    QStringList labels;
    for (const QString &key : rows_)
        labels << twin_.row_label(key);
    if (labels != row_labels_) {
        row_labels_ = std::move(labels);
        shown_names_font_.clear(); // the names shown are worked out again at the next paint
    }

    // An entry without a usable start has no place on the axis.
    row_entries_.assign(rows_.size(), {});
    for (std::size_t i = 0; i < sessions_.size(); ++i)
        if (entry_key[i] >= 0 && sessions_[i].start_time.is_valid())
            row_entries_[row_of_key[entry_key[i]]].push_back(
                Span{i, double(start_minute_of_day(sessions_[i])), entry_length_minutes(sessions_[i])});

    setFixedHeight(height_for_rows(rows_.size()));
    update();
}

double SessionTimelineWidget::scale() const
{
    const double drawing_width = width() - twin_.left_margin - kRightMargin;
    if (drawing_width <= 0 && twin_.no_scale_without_room)
        return 0.0;
    return drawing_width / kMinutesPerDay;
}

// The dashed line of an hour from y 30 to the bottom, drawn once at x 1 of a
// picture 3 px wide: copied to x − 1 it gives the very pixels of the line
// drawn at x (a busy grid has some two thousand dashes).
const QImage &SessionTimelineWidget::hour_line(const QPen &pen)
{
    if (hour_line_.height() != height() || hour_line_color_ != pen.color()) {
        hour_line_ = QImage(3, height(), QImage::Format_ARGB32_Premultiplied);
        hour_line_.fill(Qt::transparent);
        QPainter p(&hour_line_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(pen);
        p.drawLine(1, kTopMargin, 1, height());
        p.end();
        hour_line_color_ = pen.color();
    }
    return hour_line_;
}

// The row names as shown: the twin's cut, and, when that is still wider than
// the box in the font at hand, an ellipsis instead of losing the first letters
// at the box's edge. Worked out again only when the rows or the font change.
const QStringList &SessionTimelineWidget::shown_names(const QPainter &painter, double box_width)
{
    const QFontMetricsF metrics(painter.font(), painter.device());
    const QString font_key = painter.font().key() + QLatin1Char('@') + QString::number(metrics.height());
    if (shown_names_font_ != font_key || shown_names_.size() != row_labels_.size()) {
        shown_names_.clear();
        for (const QString &name : row_labels_)
            shown_names_ << (metrics.horizontalAdvance(name) > box_width
                                 ? metrics.elidedText(name, Qt::ElideRight, box_width)
                                 : name);
        shown_names_font_ = font_key;
    }
    return shown_names_;
}

void SessionTimelineWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(QFont(QStringLiteral("Segoe UI"), 8));
    const double left = twin_.left_margin;
    const double scale = this->scale();

    const QPen grid_pen(grid_color_, 1, Qt::DashLine);
    const bool one_to_one = paints_one_to_one(painter);
    for (int hour = 0; hour <= 24; hour += 2) {
        const double x = left + hour * 60 * scale;
        if (one_to_one) {
            painter.drawImage(QPoint(static_cast<int>(x) - 1, 0), hour_line(grid_pen));
        } else {
            painter.setPen(grid_pen);
            painter.drawLine(static_cast<int>(x), kTopMargin, static_cast<int>(x), height());
        }
        painter.setPen(text_color_);
        painter.drawText(QRectF(x - 15, 5, 30, 20), Qt::AlignCenter,
                         QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
    }

    if (rows_.isEmpty()) {
        painter.setPen(text_color_);
        painter.drawText(QRectF(0, 0, width(), height()), Qt::AlignCenter, twin_.empty_text);
        return;
    }

    const double name_width = left - 10;
    const QStringList &names = shown_names(painter, name_width);
    for (qsizetype row = 0; row < rows_.size(); ++row) {
        const int y = kTopMargin + kRowHeight * int(row);
        painter.setPen(text_color_);
        painter.drawText(QRectF(5, y, name_width, kRowHeight), Qt::AlignRight | Qt::AlignVCenter, names[row]);
        BarPainter bars(painter, y + kBarInset, kBarHeight, kBarRadius, width());
        for (const Span &span : row_entries_[row]) {
            // No length at all (or not a number): only one twin still marks the start.
            if (!span.minutes && !twin_.draws_entry_without_length)
                continue;
            bars.add(left + span.start * scale, std::max(kMinBarWidth, span.minutes.value_or(0.0) * scale),
                     twin_.bar_color);
        }
    }
}

void SessionTimelineWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int left = twin_.left_margin;
    const int track_w = width() - left - kRightMargin;
    if (track_w <= 0 || pos.x() < left || pos.x() > width() - kRightMargin || pos.y() < kTopMargin) {
        hide_chart_tooltip();
        return;
    }
    const double hover_min = double(pos.x() - left) / track_w * kMinutesPerDay;
    const int row = (pos.y() - kTopMargin) / kRowHeight;
    if (row < rows_.size()) {
        for (const Span &span : row_entries_[row]) {
            if (span.minutes && span.start <= hover_min && hover_min <= span.start + *span.minutes) {
                show_chart_tooltip(this, event->globalPosition().toPoint(),
                                   session_tooltip_text(sessions_[span.entry], *span.minutes));
                return;
            }
        }
    }
    hide_chart_tooltip();
}
