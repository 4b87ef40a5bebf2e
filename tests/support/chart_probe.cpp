#include "support/chart_probe.h"

#include <QTest>
#include <QToolTip>

namespace {

const QString kMarker = QStringLiteral("marker tooltip");

} // namespace

ChartHost::ChartHost()
    : window_(std::make_unique<QWidget>())
{
    window_->setAttribute(Qt::WA_TranslucentBackground);
    window_->setAttribute(Qt::WA_NoSystemBackground);
}

ChartHost::~ChartHost()
{
    QToolTip::hideText();
}

void ChartHost::adopt(QWidget *chart, int width, int height)
{
    chart_ = chart;
    chart->setParent(window_.get());
    chart->move(0, 0);
    chart->resize(width, height > 0 ? height : chart->height()); // a fixed height stays
    window_->resize(chart->size());
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

QImage ChartHost::grab() const
{
    return window_->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QString hover_tooltip(QWidget &widget, const QPoint &pos)
{
    QToolTip::showText(widget.mapToGlobal(QPoint(0, 0)), kMarker, &widget);
    if (QToolTip::text() != kMarker)
        return QStringLiteral("<marker not shown>");
    QTest::mouseMove(&widget, pos);
    if (QToolTip::isVisible() && QToolTip::text() != kMarker)
        return QToolTip::text();
    // A hidden tooltip goes after a short delay; one left alone stays.
    if (QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 1000))
        return kTooltipHidden;
    return QToolTip::text() == kMarker ? kTooltipUnchanged : QToolTip::text();
}

QString color_text(const QColor &color)
{
    if (color.alpha() == 0)
        return QStringLiteral("none");
    QString text = color.name(QColor::HexRgb);
    if (color.alpha() != 255)
        text += QLatin1Char('/') + QString::number(color.alpha());
    return text;
}

QString pixel_text(const QImage &image, int x, int y)
{
    return color_text(QColor::fromRgba(image.pixel(x, y)));
}

TimelineEntry chart_entry(const QString &start, double seconds, const QString &app, const QString &category,
                          bool productive, int day_offset)
{
    const QTime t = QTime::fromString(start, start.size() > 5 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
    if (!t.isValid())
        qFatal("bad start time %s", qPrintable(start));
    TimelineEntry e;
    e.start_time = LocalDateTime(kChartDay.addDays(day_offset), t, 0);
    e.end_time = e.start_time.add_secs(seconds);
    e.duration = seconds;
    e.category = category;
    e.productive = productive;
    e.window_info.app_name = app.toStdString();
    e.window_info.window_title = "title";
    return e;
}
