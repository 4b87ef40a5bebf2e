// Every custom-painted chart starts in the dark palette; update_colors(false)
// gives the light one and update_colors(true) brings back the construction
// colours, while the accent colours stay as they are.
#include "ui/widgets/activity_timeline.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/project_timeline_widget.h"
#include "ui/widgets/punch_card_widget.h"
#include "ui/widgets/task_timeline_widget.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

struct Chart
{
    std::unique_ptr<QWidget> widget;
    std::function<void(bool)> update_colors;
    std::function<QStringList()> theme_colours;
    std::function<QStringList()> accent_colours;
};

QString hex(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

Chart make_chart(const QString &kind)
{
    Chart c;
    if (kind == "CircularProgress") {
        auto *w = new CircularProgress;
        w->set_color(QStringLiteral("#ef4444")); // the dashboard's own arc colour
        c.widget.reset(w);
        c.update_colors = [w](bool d) { w->update_colors(d); };
        c.theme_colours = [w] { return QStringList{hex(w->track_color()), hex(w->text_color()), hex(w->subtext_color())}; };
        c.accent_colours = [w] { return QStringList{hex(w->progress_color())}; };
    } else if (kind == "ActivityTimeline") {
        auto *w = new ActivityTimeline;
        c.widget.reset(w);
        c.update_colors = [w](bool d) { w->update_colors(d); };
        c.theme_colours = [w] { return QStringList{hex(w->bg_color()), hex(w->grid_color()), hex(w->text_color())}; };
        c.accent_colours = [] {
            return QStringList{hex(ActivityTimeline::kIdleColor), hex(ActivityTimeline::kProductiveColor),
                               hex(ActivityTimeline::kOtherColor)};
        };
    } else if (kind == "PunchCardWidget") {
        auto *w = new PunchCardWidget;
        c.widget.reset(w);
        c.update_colors = [w](bool d) { w->update_colors(d); };
        c.theme_colours = [w] { return QStringList{hex(w->text_color()), hex(w->empty_color())}; };
        c.accent_colours = [w] { return QStringList{hex(w->base_color())}; };
    } else {
        SessionTimelineWidget *w = kind == "ProjectTimelineWidget" ? static_cast<SessionTimelineWidget *>(new ProjectTimelineWidget)
                                                                   : new TaskTimelineWidget;
        c.widget.reset(w);
        c.update_colors = [w](bool d) { w->update_colors(d); };
        c.theme_colours = [w] { return QStringList{hex(w->text_color()), hex(w->grid_color())}; };
        c.accent_colours = [w] { return QStringList{hex(w->bar_color())}; };
    }
    return c;
}

} // namespace

class TestChartPalettes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void round_trip_data();
    void round_trip();
};

void TestChartPalettes::round_trip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("dark");
    QTest::addColumn<QStringList>("light");
    QTest::addColumn<QStringList>("accents");
    QTest::newRow("ring: track, percentage, caption") << "CircularProgress"
                                                      << QStringList{"#334155", "#f8fafc", "#94a3b8"}
                                                      << QStringList{"#e2e8f0", "#0f172a", "#64748b"}
                                                      << QStringList{"#ef4444"};
    QTest::newRow("strip: track, marks, labels") << "ActivityTimeline" << QStringList{"#1e293b", "#334155", "#94a3b8"}
                                                 << QStringList{"#ffffff", "#cbd5e1", "#64748b"}
                                                 << QStringList{"#94a3b8", "#10b981", "#f59e0b"};
    QTest::newRow("punch card: labels, empty cells") << "PunchCardWidget" << QStringList{"#94a3b8", "#0f172a"}
                                                     << QStringList{"#64748b", "#f1f5f9"} << QStringList{"#10b981"};
    QTest::newRow("project timeline: texts, hour lines") << "ProjectTimelineWidget" << QStringList{"#94a3b8", "#334155"}
                                                         << QStringList{"#64748b", "#cbd5e1"} << QStringList{"#6366f1"};
    QTest::newRow("task timeline: texts, hour lines") << "TaskTimelineWidget" << QStringList{"#94a3b8", "#334155"}
                                                      << QStringList{"#64748b", "#cbd5e1"} << QStringList{"#10b981"};
}

void TestChartPalettes::round_trip()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, dark);
    QFETCH(QStringList, light);
    QFETCH(QStringList, accents);
    Chart c = make_chart(kind);
    QCOMPARE(c.theme_colours(), dark);
    QCOMPARE(c.accent_colours(), accents);
    c.update_colors(false);
    QCOMPARE(c.theme_colours(), light);
    QCOMPARE(c.accent_colours(), accents);
    c.update_colors(true);
    QCOMPARE(c.theme_colours(), dark);
    QCOMPARE(c.accent_colours(), accents);
}

QTEST_MAIN(TestChartPalettes)
#include "test_chart_palettes.moc"
