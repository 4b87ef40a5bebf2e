#pragma once

#include "core/timeline_entry.h"

#include <QString>

class QPoint;
class QWidget;

// Tooltips of the custom-painted charts.

// Shows `text` as typed at `global_pos`, owned by `widget`. A text that the
// tooltip would take for markup (application and category names are outside
// texts) is escaped first; any other text is shown unchanged.
void show_chart_tooltip(QWidget *widget, const QPoint &global_pos, const QString &text);
void hide_chart_tooltip();

// "<application> (<category>) - <whole minutes> мин" for a session of the day
// timelines: the shown name of the entry's application and its category
// ("Unknown" when the entry has none), the minutes with the fraction cut off.
QString session_tooltip_text(const TimelineEntry &entry, double minutes);
