#include "ui/widgets/chart_tooltip.h"

#include "utils/app_mapper.h"

#include <QTextDocument>
#include <QToolTip>

#include <cmath>

namespace {

// The whole part of `value` as text, never "-0".
QString whole_part(double value)
{
    return QString::number(std::trunc(value) + 0.0, 'f', 0);
}

} // namespace

void show_chart_tooltip(QWidget *widget, const QPoint &global_pos, const QString &text)
{
    QToolTip::showText(global_pos, Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text, widget);
}

void hide_chart_tooltip()
{
    QToolTip::hideText();
}

QString session_tooltip_text(const TimelineEntry &entry, double minutes)
{
    const QString app = get_friendly_app_name(QString::fromStdString(entry.window_info.app_name));
    const QString category = entry.category.isNull() ? QStringLiteral("Unknown") : entry.category;
    return app + QStringLiteral(" (") + category + QStringLiteral(") - ") + whole_part(minutes) +
           QStringLiteral(" мин");
}
