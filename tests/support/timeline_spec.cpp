#include "support/timeline_spec.h"

#include <QRegularExpression>

std::vector<TimelineEntry> timeline_from_spec(const QString &spec, const QDate &date)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^([PUI])(\d+(?:\.\d+)?)(?:@(\d\d):(\d\d))?(?:/([^#]+))?(?:#(.+))?$)"));
    std::vector<TimelineEntry> out;
    LocalDateTime cursor(date, QTime(8, 0, 0), 0);
    for (const QString &token : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const auto m = re.match(token);
        if (!m.hasMatch())
            qFatal("bad timeline token %s", qPrintable(token));
        TimelineEntry e;
        const QChar kind = m.captured(1).at(0);
        const double secs = m.captured(2).toDouble();
        if (!m.captured(3).isEmpty())
            cursor = LocalDateTime(date, QTime(m.captured(3).toInt(), m.captured(4).toInt(), 0), 0);
        e.start_time = cursor;
        e.end_time = cursor.add_secs(secs);
        cursor = e.end_time;
        e.duration = secs;
        e.productive = kind == QLatin1Char('P');
        e.category = kind == QLatin1Char('I') ? QStringLiteral("бездействие")
                                              : (e.productive ? QStringLiteral("dev") : QStringLiteral("video"));
        e.window_info.app_name = m.captured(5).isEmpty() ? std::string("app.exe") : m.captured(5).toStdString();
        e.window_info.window_title = "title";
        if (!m.captured(6).isEmpty())
            e.project = m.captured(6);
        out.push_back(e);
    }
    return out;
}
