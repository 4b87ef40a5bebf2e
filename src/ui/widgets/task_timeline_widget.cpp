#include "ui/widgets/task_timeline_widget.h"

TaskTimelineWidget::TaskTimelineWidget(QWidget *parent)
    : SessionTimelineWidget(Twin{&TaskTimelineWidget::row_key, &TaskTimelineWidget::row_label, 120,
                                 QColor(0x10, 0xb9, 0x81), QStringLiteral("Нет привязки к задачам за сегодня"),
                                 /*no_scale_without_room=*/true, /*draws_entry_without_length=*/true},
                            parent)
{
}

void TaskTimelineWidget::set_data(std::vector<TimelineEntry> sessions)
{
    set_sessions(std::move(sessions));
}

QString TaskTimelineWidget::row_key(const TimelineEntry &entry)
{
    return entry.task_title;
}

QString TaskTimelineWidget::row_label(const QString &title)
{
    const QList<uint> chars = title.toUcs4();
    if (chars.size() <= 18)
        return title;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), 18) + QStringLiteral("..");
}
