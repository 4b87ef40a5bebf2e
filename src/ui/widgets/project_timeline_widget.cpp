#include "ui/widgets/project_timeline_widget.h"

ProjectTimelineWidget::ProjectTimelineWidget(QWidget *parent)
    : SessionTimelineWidget(Twin{&ProjectTimelineWidget::row_key, &ProjectTimelineWidget::row_label, 100,
                                 QColor(0x63, 0x66, 0xf1), QStringLiteral("Нет данных по проектам за сегодня"),
                                 /*no_scale_without_room=*/false, /*draws_entry_without_length=*/false},
                            parent)
{
}

void ProjectTimelineWidget::set_data(std::vector<TimelineEntry> sessions, const QStringList &project_list)
{
    Q_UNUSED(project_list);
    set_sessions(std::move(sessions));
}

QString ProjectTimelineWidget::row_key(const TimelineEntry &entry)
{
    return entry.project.value_or(QString());
}

QString ProjectTimelineWidget::row_label(const QString &project)
{
    const QList<uint> chars = project.toUcs4();
    if (chars.size() <= 15)
        return project;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), 15);
}
