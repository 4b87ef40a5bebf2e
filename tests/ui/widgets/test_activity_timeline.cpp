// The 24-hour activity strip: block positions, widths and colours at two
// widths, the hour marks, the narrow-strip rule, and the hover over real
// mouse events read back from the tooltip.
#include "support/chart_probe.h"
#include "ui/widgets/activity_timeline.h"

#include <QTextDocument>
#include <QtTest>

namespace {

const QString kGreen = QStringLiteral("#10b981");
const QString kAmber = QStringLiteral("#f59e0b");
const QString kGrey = QStringLiteral("#94a3b8");
const QString kTrack = QStringLiteral("#1e293b");
const QString kTrackLight = QStringLiteral("#ffffff");

TimelineEntry without_duration(TimelineEntry e)
{
    e.duration.reset();
    return e;
}

} // namespace

class TestActivityTimeline : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void blocks_data();
    void blocks();
    void hour_marks_data();
    void hour_marks();
    void hover_data();
    void hover();
    void hover_shows_markup_as_typed();
    void hover_on_an_empty_or_narrow_strip_data();
    void hover_on_an_empty_or_narrow_strip();
    void keeps_its_own_copy();
};

// At 1460 px the track is 1440 px wide: one pixel per minute, x = 10 + minute.
// At 500 px it is 480 px wide: a pixel per three minutes.
void TestActivityTimeline::blocks_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QList<TimelineEntry>>("entries");
    QTest::addColumn<QStringList>("samples"); // "x:colour" on the middle line of the blocks (y 37)

    TimelineEntry idle_marked_productive = chart_entry("20:00", 600, "System Idle", "бездействие", true);
    const QList<TimelineEntry> kinds{chart_entry("06:00", 3600),
                                     chart_entry("12:00", 1800, "chrome.exe", "видео", false),
                                     idle_marked_productive};
    QTest::newRow("productive, other, idle") << 1460 << true << kinds
                                             << QStringList{"368:" + kTrack, "372:" + kGreen, "400:" + kGreen,
                                                            "428:" + kGreen, "432:" + kTrack, "745:" + kAmber,
                                                            "1215:" + kGrey, "1225:" + kTrack, "5:none"};
    QTest::newRow("light palette: only the track changes") << 1460 << false << kinds
                                                           << QStringList{"368:" + kTrackLight, "400:" + kGreen,
                                                                          "745:" + kAmber, "1215:" + kGrey};
    QTest::newRow("a third of the width") << 500 << true << kinds
                                          << QStringList{"127:" + kTrack, "132:" + kGreen, "148:" + kGreen,
                                                         "152:" + kTrack, "255:" + kAmber, "411:" + kGrey,
                                                         "414:" + kTrack};
    QTest::newRow("20 s: 2 px; the start's seconds are dropped")
        << 1460 << true << QList<TimelineEntry>{chart_entry("10:15:59", 20)}
        << QStringList{"624:" + kTrack, "625:" + kGreen, "626:" + kGreen, "627:" + kTrack};
    QTest::newRow("20 s at a third of the width") << 500 << true << QList<TimelineEntry>{chart_entry("10:00", 20)}
                                                  << QStringList{"209:" + kTrack, "210:" + kGreen, "211:" + kGreen,
                                                                 "212:" + kTrack};
    QTest::newRow("a later entry paints over an earlier one")
        << 1460 << true
        << QList<TimelineEntry>{chart_entry("08:00", 3600), chart_entry("08:30", 600, "chrome.exe", "видео", false)}
        << QStringList{"500:" + kGreen, "525:" + kAmber, "545:" + kGreen};
    QTest::newRow("past midnight: up to the widget's edge")
        << 1460 << true << QList<TimelineEntry>{chart_entry("23:30", 3600)}
        << QStringList{"1430:" + kGreen, "1455:" + kGreen, "1459:" + kGreen};
    QTest::newRow("yesterday's entry placed by its time of day")
        << 1460 << true << QList<TimelineEntry>{chart_entry("22:00", 1800, "code.exe", "разработка", true, -1)}
        << QStringList{"1328:" + kTrack, "1345:" + kGreen};
    QTest::newRow("running entry: end minus start")
        << 1460 << true << QList<TimelineEntry>{without_duration(chart_entry("15:00", 1200, "chrome.exe", "видео", false))}
        << QStringList{"912:" + kAmber, "928:" + kAmber, "932:" + kTrack};
    TimelineEntry no_end = chart_entry("09:00", 600);
    no_end.end_time = LocalDateTime();
    TimelineEntry no_length = without_duration(chart_entry("16:00", 600));
    no_length.end_time = LocalDateTime();
    TimelineEntry no_start = chart_entry("18:00", 600);
    no_start.start_time = LocalDateTime();
    QTest::newRow("unusable entries cost only their own block")
        << 1460 << true << QList<TimelineEntry>{no_length, no_start, no_end, chart_entry("17:00", 600)}
        << QStringList{"555:" + kGreen, "975:" + kTrack, "1095:" + kTrack, "1035:" + kGreen, "15:" + kTrack};
}

void TestActivityTimeline::blocks()
{
    QFETCH(int, width);
    QFETCH(bool, dark);
    QFETCH(QList<TimelineEntry>, entries);
    QFETCH(QStringList, samples);
    ChartHost host;
    auto &strip = host.place(new ActivityTimeline, width);
    QCOMPARE(strip.size(), QSize(width, 80));
    strip.update_colors(dark);
    strip.set_data(std::vector<TimelineEntry>(entries.begin(), entries.end()));
    const QImage img = host.grab();
    for (const QString &sample : samples) {
        const int x = sample.section(':', 0, 0).toInt();
        QVERIFY2(pixel_text(img, x, 37) == sample.section(':', 1), qPrintable(sample + " got " + pixel_text(img, x, 37)));
    }
    // Nothing above or below the track but the marks and labels.
    QCOMPARE(pixel_text(img, 100, 10), QStringLiteral("none"));
}

void TestActivityTimeline::hour_marks_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QList<int>>("columns"); // left pixel column of each mark (a 1 px line between two columns)
    QTest::newRow("1460 px, dark") << 1460 << true << QList<int>{9, 249, 489, 729, 969, 1209, 1449};
    QTest::newRow("500 px, light") << 500 << false << QList<int>{9, 89, 169, 249, 329, 409, 489};
    QTest::newRow("20 px: every mark at x 10") << 20 << true << QList<int>{9};
}

void TestActivityTimeline::hour_marks()
{
    QFETCH(int, width);
    QFETCH(bool, dark);
    QFETCH(QList<int>, columns);
    ChartHost host;
    auto &strip = host.place(new ActivityTimeline, width);
    strip.update_colors(dark);
    strip.set_data({chart_entry("12:00", 3600)}); // never drawn on the 20 px strip
    const QImage img = host.grab();
    const QColor grid(dark ? "#334155" : "#cbd5e1");
    const auto is_mark = [&](int x, int y) {
        const QColor c = QColor::fromRgba(img.pixel(x, y));
        return c.alpha() > 100 && std::abs(c.red() - grid.red()) <= 3 && std::abs(c.blue() - grid.blue()) <= 3;
    };
    int marks = 0;
    for (int x = 0; x < width; ++x)
        marks += is_mark(x, 23);
    QCOMPARE(marks, 2 * columns.size() - (columns.last() + 1 >= width ? 1 : 0));
    for (int x : columns) {
        QVERIFY2(is_mark(x, 22) && is_mark(x, 23) && is_mark(x, 52), qPrintable(QString::number(x)));
        QVERIFY2(!is_mark(x, 20) && !is_mark(x, 56), qPrintable(QString::number(x)));
    }
    if (width == 20)
        QCOMPARE(pixel_text(img, 12, 37), QStringLiteral("none")); // no track, no block
}

// The hover day at 740 px (track 720 px): the minute under x is 2 × (x − 10).
void TestActivityTimeline::hover_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("first minute of a session") << 310 << "VS Code (разработка) - 30 мин";
    QTest::newRow("last minute: the earlier of two overlapping") << 325 << "VS Code (разработка) - 30 мин";
    QTest::newRow("the later one past the overlap") << 330 << "Google Chrome (видео) - 20 мин";
    QTest::newRow("between sessions") << 331 << kTooltipHidden;
    QTest::newRow("20 s reads 0 minutes") << 430 << "Slack (общение) - 0 мин";
    QTest::newRow("59.9 minutes read 59") << 490 << "Figma (дизайн) - 59 мин";
    QTest::newRow("empty application name") << 550 << "Неизвестно (разработка) - 10 мин";
    QTest::newRow("no category") << 580 << "VS Code (Unknown) - 10 мин";
    QTest::newRow("entry without duration or end is never found") << 190 << kTooltipHidden;
    QTest::newRow("left end of the track: minute 0") << 10 << "Telegram (общение) - 10 мин";
    QTest::newRow("left margin") << 9 << kTooltipHidden;
    QTest::newRow("right end: minute 1440 matches the running entry") << 730 << "VS Code (разработка) - 45 мин";
    QTest::newRow("right margin") << 731 << kTooltipHidden;
}

void TestActivityTimeline::hover()
{
    QFETCH(int, x);
    QFETCH(QString, tooltip);
    std::vector<TimelineEntry> day{
        chart_entry("10:00", 1800),                                    // 600..630
        chart_entry("10:20", 1200, "chrome.exe", "видео", false),     // 620..640
        chart_entry("14:00", 20, "slack.exe", "общение", true),       // 840
        chart_entry("16:00", 59.9 * 60, "figma.exe", "дизайн", true), // 960..1019.9
        chart_entry("18:00", 600, "", "разработка", true),            // 1080
        chart_entry("19:00", 600, "code.exe", QString(), true),       // 1140
        without_duration(chart_entry("06:00", 600)),
        chart_entry("00:00", 600, "telegram.exe", "общение", false),
        without_duration(chart_entry("23:15", 2700)), // running, ends at 24:00
    };
    day[6].end_time = LocalDateTime();
    ChartHost host;
    auto &strip = host.place(new ActivityTimeline, 740);
    strip.set_data(day);
    QCOMPARE(hover_tooltip(strip, QPoint(x, 40)), tooltip);
    // Only the horizontal position counts.
    if (tooltip != kTooltipHidden)
        QCOMPARE(hover_tooltip(strip, QPoint(x, 2)), tooltip);
}

void TestActivityTimeline::hover_shows_markup_as_typed()
{
    ChartHost host;
    auto &strip = host.place(new ActivityTimeline, 740);
    strip.set_data({chart_entry("12:00", 600, "<b>x</b>.exe", "<i>cat</i> & co", false)});
    const QString shown = hover_tooltip(strip, QPoint(10 + 361, 40));
    QVERIFY(Qt::mightBeRichText(shown));
    QTextDocument doc;
    doc.setHtml(shown);
    QCOMPARE(doc.toPlainText(), QStringLiteral("<B>X</B> (<i>cat</i> & co) - 10 мин"));
}

void TestActivityTimeline::hover_on_an_empty_or_narrow_strip_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("with_data");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("empty list hides") << 740 << false << kTooltipHidden;
    QTest::newRow("20 px: nothing happens") << 20 << true << kTooltipUnchanged;
    QTest::newRow("12 px: nothing happens") << 12 << true << kTooltipUnchanged;
}

void TestActivityTimeline::hover_on_an_empty_or_narrow_strip()
{
    QFETCH(int, width);
    QFETCH(bool, with_data);
    QFETCH(QString, tooltip);
    ChartHost host;
    auto &strip = host.place(new ActivityTimeline, width);
    if (with_data)
        strip.set_data({chart_entry("00:00", 86400)});
    QCOMPARE(hover_tooltip(strip, QPoint(10, 40)), tooltip);
}

void TestActivityTimeline::keeps_its_own_copy()
{
    std::vector<TimelineEntry> day{chart_entry("06:00", 3600)};
    ChartHost host;
    auto &strip = host.place(new ActivityTimeline, 1460);
    strip.set_data(day);
    day.front().start_time = LocalDateTime(kChartDay, QTime(12, 0), 0);
    day.clear();
    QCOMPARE(pixel_text(host.grab(), 400, 37), kGreen);
}

QTEST_MAIN(TestActivityTimeline)
#include "test_activity_timeline.moc"
