// The project and task timelines: row keys, their order and shown names, the
// height rule, the dashed hour lines and the bars, what tells the twins apart,
// and the hover.
#include "support/chart_probe.h"
#include "ui/widgets/project_timeline_widget.h"
#include "ui/widgets/task_timeline_widget.h"

#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {

const QString kIndigo = QStringLiteral("#6366f1");
const QString kGreen = QStringLiteral("#10b981");

enum class Twin { Project, Task };

std::unique_ptr<SessionTimelineWidget> make(Twin twin)
{
    if (twin == Twin::Project)
        return std::make_unique<ProjectTimelineWidget>();
    return std::make_unique<TaskTimelineWidget>();
}

SessionTimelineWidget *make_raw(Twin twin)
{
    return make(twin).release();
}

void give(SessionTimelineWidget &w, const std::vector<TimelineEntry> &entries)
{
    if (auto *p = qobject_cast<ProjectTimelineWidget *>(&w))
        p->set_data(entries, {QStringLiteral("Configured but unused")});
    else
        qobject_cast<TaskTimelineWidget *>(&w)->set_data(entries);
}

// An entry carrying `key` both as its project and as its task title.
TimelineEntry keyed(const QString &key, const QString &start = QStringLiteral("09:00"), double seconds = 600)
{
    TimelineEntry e = chart_entry(start, seconds);
    e.project = key;
    e.task_title = key;
    return e;
}

std::vector<TimelineEntry> keyed_all(const QStringList &keys)
{
    std::vector<TimelineEntry> out;
    for (const QString &k : keys)
        out.push_back(keyed(k));
    return out;
}

QString twin_name(Twin twin)
{
    return twin == Twin::Project ? QStringLiteral("project") : QStringLiteral("task");
}

} // namespace

Q_DECLARE_METATYPE(Twin)

class TestSessionTimelines : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void row_order_data();
    void row_order();
    void row_names_data();
    void row_names();
    void height_rule_data();
    void height_rule();
    void dashed_hour_lines_data();
    void dashed_hour_lines();
    void bars_data();
    void bars();
    void twins_differ_data();
    void twins_differ();
    void hover_data();
    void hover();
    void hover_shows_markup_as_typed();
    void reused_widget_paints_like_a_fresh_one();
};

void TestSessionTimelines::row_order_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("capitals, small letters, Cyrillic") << QStringList{"beta", "Alpha", "alpha", "Бета"}
                                                       << QStringList{"Alpha", "alpha", "beta", "Бета"};
    QTest::newRow("Ё before А, ё after я") << QStringList{"я", "ё", "А", "Ё"} << QStringList{"Ё", "А", "я", "ё"};
    QTest::newRow("emoji after U+FF21 by code point") << QStringList{"😀 Релиз", "Ａ", "z"}
                                                      << QStringList{"z", "Ａ", "😀 Релиз"};
    QTest::newRow("one row per key") << QStringList{"x", "x", "y", "x"} << QStringList{"x", "y"};
    QTest::newRow("exact keys: no trimming, case kept") << QStringList{"a ", "a", "A", " "}
                                                        << QStringList{" ", "A", "a", "a "};
    QTest::newRow("empty keys give no row") << QStringList{"", "", "k"} << QStringList{"k"};
    QTest::newRow("no key at all") << QStringList{"", ""} << QStringList{};
}

void TestSessionTimelines::row_order()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, rows);
    for (const Twin twin : {Twin::Project, Twin::Task}) {
        auto w = make(twin);
        give(*w, keyed_all(keys));
        QCOMPARE(w->rows(), rows);
    }
}

void TestSessionTimelines::row_names_data()
{
    QTest::addColumn<Twin>("twin");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shown");
    const QString emoji16 = QString("😀").repeated(16);
    const QString emoji19 = QString("🚀").repeated(19);
    QTest::newRow("project: 15 characters whole") << Twin::Project << "Проект Альфа-15" << "Проект Альфа-15";
    QTest::newRow("project: 17 cut to 15, no mark") << Twin::Project << "Проект Альфа-17зн" << "Проект Альфа-17";
    QTest::newRow("project: emoji cut by characters") << Twin::Project << emoji16 << QString("😀").repeated(15);
    QTest::newRow("project: blank name") << Twin::Project << " " << " ";
    QTest::newRow("task: 18 characters whole") << Twin::Task << "Отчёт за март 2025" << "Отчёт за март 2025";
    QTest::newRow("task: 19 cut to 18 and ..") << Twin::Task << "Отчёт за март 2025!" << "Отчёт за март 2025..";
    QTest::newRow("task: emoji cut by characters") << Twin::Task << emoji19 << QString("🚀").repeated(18) + "..";
    QTest::newRow("task: mixed, 18 characters with emoji whole") << Twin::Task << "Fix 🐛 в модуле API"
                                                                  << "Fix 🐛 в модуле API";
}

void TestSessionTimelines::row_names()
{
    QFETCH(Twin, twin);
    QFETCH(QString, key);
    QFETCH(QString, shown);
    const QString got = twin == Twin::Project ? ProjectTimelineWidget::row_label(key) : TaskTimelineWidget::row_label(key);
    QCOMPARE(got, shown);
    QVERIFY(!got.contains(QChar::ReplacementCharacter));
}

void TestSessionTimelines::height_rule_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    QTest::newRow("0 rows") << 0 << 80;
    QTest::newRow("1 row: the floor") << 1 << 80;
    QTest::newRow("2 rows") << 2 << 100;
    QTest::newRow("3 rows") << 3 << 130;
    QTest::newRow("10 rows") << 10 << 340;
    QTest::newRow("50 rows") << 50 << 1540;
}

void TestSessionTimelines::height_rule()
{
    QFETCH(int, rows);
    QFETCH(int, height);
    for (const Twin twin : {Twin::Project, Twin::Task}) {
        auto w = make(twin);
        QCOMPARE(w->height(), 150); // before any data
        QStringList keys;
        for (int i = 0; i < rows; ++i)
            keys << QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0')) << QStringLiteral("k00");
        give(*w, keyed_all(keys));
        QCOMPARE(w->rows().size(), rows);
        QCOMPARE(w->height(), height);
        QCOMPARE(w->minimumHeight(), height);
        QCOMPARE(w->maximumHeight(), height);
        w->update_colors(false); // a theme change keeps the height
        QCOMPARE(w->height(), height);
    }
}

void TestSessionTimelines::dashed_hour_lines_data()
{
    QTest::addColumn<Twin>("twin");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("with_rows");
    QTest::addColumn<QList<int>>("lines"); // x of the lines at 00, 12 and 24
    // At 1000 px (the report width) the axis is 880 px (project) or 860 px (task) wide.
    QTest::newRow("project, dark, empty day") << Twin::Project << true << false << QList<int>{100, 540, 980};
    QTest::newRow("project, light, with rows") << Twin::Project << false << true << QList<int>{100, 540, 980};
    QTest::newRow("task, light, empty day") << Twin::Task << false << false << QList<int>{120, 550, 980};
    QTest::newRow("task, dark, with rows") << Twin::Task << true << true << QList<int>{120, 550, 980};
}

void TestSessionTimelines::dashed_hour_lines()
{
    QFETCH(Twin, twin);
    QFETCH(bool, dark);
    QFETCH(bool, with_rows);
    QFETCH(QList<int>, lines);
    ChartHost host;
    auto &w = host.place(make_raw(twin), 1000);
    w.update_colors(dark);
    if (with_rows)
        give(w, {keyed("a", "03:00"), keyed("b", "03:00")});
    const QImage img = host.grab();
    const QColor grid(dark ? "#334155" : "#cbd5e1");
    const auto on_line = [&](int x, int y) {
        const QColor c = QColor::fromRgba(img.pixel(x, y));
        return c.alpha() > 100 && std::abs(c.red() - grid.red()) <= 3 && std::abs(c.green() - grid.green()) <= 3;
    };
    for (int x : lines) {
        // A 1 px line on a whole x covers the two columns beside it, from y 30 to the bottom, in dashes.
        int dash = 0, gap = 0;
        for (int y = 30; y < w.height(); ++y) {
            const bool hit = on_line(x - 1, y) && on_line(x, y);
            dash += hit;
            gap += !hit && QColor::fromRgba(img.pixel(x, y)).alpha() == 0;
        }
        QVERIFY2(dash > (w.height() - 30) / 2 && gap > (w.height() - 30) / 6, qPrintable(QString::number(x)));
        QVERIFY2(on_line(x, w.height() - 1) || on_line(x, w.height() - 2) || on_line(x, w.height() - 3),
                 "down to the bottom");
        QVERIFY2(!on_line(x, 28) && !on_line(x + 2, 40), qPrintable(QString::number(x)));
    }
    // 13 lines; none between the even hours.
    int columns = 0;
    for (int x = 0; x < 1000; ++x)
        columns += on_line(x, 31) || on_line(x, 32) || on_line(x, 33);
    QCOMPARE(columns, 26);
}

// Project timeline at 408 px: a 288 px axis, one pixel per five minutes,
// x = 100 + minute / 5. Row i's bars span y 38 + 30 i to 52 + 30 i.
void TestSessionTimelines::bars_data()
{
    QTest::addColumn<QList<TimelineEntry>>("entries");
    QTest::addColumn<QStringList>("samples"); // "x,y:colour"
    QTest::newRow("rows top-down in key order")
        << QList<TimelineEntry>{keyed("b", "10:00", 3000), keyed("a", "05:00", 3000), keyed("c", "15:00", 3000)}
        << QStringList{"165,45:" + kIndigo, "225,75:" + kIndigo, "285,105:" + kIndigo, "225,45:none",
                       "165,75:none", "165,37:none", "165,53:none"};
    QTest::newRow("10:15:59 starts at minute 615; 0 s is 2 px")
        << QList<TimelineEntry>{keyed("a", "10:15:59", 0)} << QStringList{"222,45:none", "223,45:" + kIndigo,
                                                                          "224,45:" + kIndigo, "225,45:none"};
    QTest::newRow("23:30 for 90 minutes runs 60 minutes past 24:00")
        << QList<TimelineEntry>{keyed("a", "23:30", 5400)}
        << QStringList{"383,45:" + kIndigo, "390,45:" + kIndigo, "399,45:" + kIndigo, "402,45:none"};
    TimelineEntry yesterday = keyed("a", "23:00", 3000);
    yesterday.start_time = yesterday.start_time.add_days(-1);
    QTest::newRow("yesterday's evening placed by its clock time")
        << QList<TimelineEntry>{yesterday} << QStringList{"377,45:" + kIndigo, "374,45:none"};
    TimelineEntry running = keyed("a", "12:00", 3000);
    running.duration.reset();
    QTest::newRow("running entry: as long as it has run") << QList<TimelineEntry>{running}
                                                          << QStringList{"245,45:" + kIndigo, "253,45:" + kIndigo,
                                                                         "256,45:none"};
    TimelineEntry no_start = keyed("a", "06:00", 3000);
    no_start.start_time = LocalDateTime();
    QTest::newRow("an entry without start costs only its bar")
        << QList<TimelineEntry>{no_start, keyed("a", "12:00", 3000)}
        << QStringList{"250,45:" + kIndigo, "101,45:none", "175,45:none"};
    QTest::newRow("idle and unproductive sessions with a key are drawn alike")
        << QList<TimelineEntry>{[] { auto e = keyed("a", "02:00", 3000); e.category = "бездействие"; e.productive = false; return e; }()}
        << QStringList{"130,45:" + kIndigo};
}

void TestSessionTimelines::bars()
{
    QFETCH(QList<TimelineEntry>, entries);
    QFETCH(QStringList, samples);
    ChartHost host;
    auto &w = host.place(new ProjectTimelineWidget, 408);
    w.set_data(std::vector<TimelineEntry>(entries.begin(), entries.end()));
    host.place(&w, 408); // at its new height
    const QImage img = host.grab();
    for (const QString &s : samples) {
        const int x = s.section(',', 0, 0).toInt();
        const int y = s.section(',', 1).section(':', 0, 0).toInt();
        QVERIFY2(pixel_text(img, x, y) == s.section(':', 1), qPrintable(s + " got " + pixel_text(img, x, y)));
    }
}

// What tells the twins apart, each row for one of them. Noon at 1000 px lies
// at x 540 (project) and 550 (task); row 0's bars are centred on y 45.
void TestSessionTimelines::twins_differ_data()
{
    QTest::addColumn<Twin>("twin");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<TimelineEntry>>("entries");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("samples"); // "x,y:colour"

    TimelineEntry both = chart_entry("12:00", 3600);
    both.project = QStringLiteral("Проект");
    both.task_title = QStringLiteral("Задача");
    const QList<TimelineEntry> noon{both};
    QTest::newRow("project: key, margin, colour") << Twin::Project << 1000 << noon << QStringList{"Проект"}
                                                  << QStringList{"541,45:" + kIndigo, "575,45:" + kIndigo,
                                                                 "538,45:none"};
    QTest::newRow("task: key, margin, colour") << Twin::Task << 1000 << noon << QStringList{"Задача"}
                                               << QStringList{"551,45:" + kGreen, "584,45:" + kGreen, "548,45:none"};

    TimelineEntry only_project = chart_entry("12:00", 3600);
    only_project.project = QStringLiteral("Проект");
    TimelineEntry only_task = chart_entry("12:00", 3600);
    only_task.task_title = QStringLiteral("Задача");
    QTest::newRow("project: a task alone gives no row") << Twin::Project << 1000 << QList<TimelineEntry>{only_task}
                                                        << QStringList{} << QStringList{"541,45:none"};
    QTest::newRow("task: a project alone gives no row") << Twin::Task << 1000 << QList<TimelineEntry>{only_project}
                                                        << QStringList{} << QStringList{"551,45:none"};

    // Without room for the axis (drawing width -10): the project's scale goes
    // negative (noon at 100 - 5), the task's is 0 (every bar at 120, 2 px).
    QTest::newRow("project: no room, negative scale") << Twin::Project << 110 << noon << QStringList{"Проект"}
                                                      << QStringList{"96,45:" + kIndigo, "100,45:none"};
    QTest::newRow("task: no room, scale 0") << Twin::Task << 130 << noon << QStringList{"Задача"}
                                            << QStringList{"120,45:" + kGreen, "116,45:none", "123,45:none"};

    TimelineEntry no_length = both;
    no_length.start_time = LocalDateTime(kChartDay, QTime(6, 0), 0);
    no_length.duration.reset();
    no_length.end_time = LocalDateTime();
    QTest::newRow("project: no duration, no end: not drawn") << Twin::Project << 1000
                                                             << QList<TimelineEntry>{no_length} << QStringList{"Проект"}
                                                             << QStringList{"320,45:none", "321,45:none"};
    QTest::newRow("task: no duration, no end: 2 px at its start") << Twin::Task << 1000
                                                                  << QList<TimelineEntry>{no_length}
                                                                  << QStringList{"Задача"}
                                                                  << QStringList{"335,45:" + kGreen, "336,45:" + kGreen,
                                                                                 "337,45:none"};
}

void TestSessionTimelines::twins_differ()
{
    QFETCH(Twin, twin);
    QFETCH(int, width);
    QFETCH(QList<TimelineEntry>, entries);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, samples);
    ChartHost host;
    auto &w = host.place(make_raw(twin), width);
    give(w, std::vector<TimelineEntry>(entries.begin(), entries.end()));
    QCOMPARE(w.rows(), rows);
    if (twin == Twin::Project)
        QCOMPARE(qobject_cast<ProjectTimelineWidget *>(&w)->projects(), rows);
    else
        QCOMPARE(qobject_cast<TaskTimelineWidget *>(&w)->tasks(), rows);
    host.place(&w, width);
    const QImage img = host.grab();
    for (const QString &s : samples) {
        const int x = s.section(',', 0, 0).toInt();
        const int y = s.section(',', 1).section(':', 0, 0).toInt();
        QVERIFY2(pixel_text(img, x, y) == s.section(':', 1), qPrintable(s + " got " + pixel_text(img, x, y)));
    }
}

// The hover day on a 720 px axis (either twin): the minute under the pointer
// is 2 × (x − left margin). Rows: Alpha (y 30..59), Beta (60..89), Gamma (90..119).
void TestSessionTimelines::hover_data()
{
    QTest::addColumn<int>("dx"); // x − left margin
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("first minute") << 300 << 45 << "VS Code (разработка) - 30 мин";
    QTest::newRow("last minute: the earlier of two overlapping") << 315 << 45 << "VS Code (разработка) - 30 мин";
    QTest::newRow("the later one past the overlap") << 320 << 45 << "Google Chrome (видео) - 20 мин";
    QTest::newRow("just past both") << 321 << 45 << kTooltipHidden;
    QTest::newRow("top of the row's band") << 300 << 30 << "VS Code (разработка) - 30 мин";
    QTest::newRow("bottom of the row's band") << 300 << 59 << "VS Code (разработка) - 30 мин";
    QTest::newRow("same minute, another row") << 300 << 60 << kTooltipHidden;
    QTest::newRow("59.9 minutes read 59") << 420 << 75 << "Figma (дизайн) - 59 мин";
    QTest::newRow("running entry: its length so far") << 700 << 75 << "VS Code (разработка) - 45 мин";
    QTest::newRow("no duration, no end: never found") << 180 << 105 << kTooltipHidden;
    QTest::newRow("empty application, no category") << 240 << 105 << "Неизвестно (Unknown) - 10 мин";
    QTest::newRow("right end: minute 1440") << 720 << 105 << "Slack (общение) - 10 мин";
    QTest::newRow("right margin") << 721 << 105 << kTooltipHidden;
    QTest::newRow("left margin") << -1 << 45 << kTooltipHidden;
    QTest::newRow("above the rows") << 300 << 29 << kTooltipHidden;
    QTest::newRow("below the last row") << 300 << 121 << kTooltipHidden;
}

void TestSessionTimelines::hover()
{
    QFETCH(int, dx);
    QFETCH(int, y);
    QFETCH(QString, tooltip);
    std::vector<TimelineEntry> day{
        keyed("Alpha", "10:00", 1800),
        keyed("Alpha", "10:20", 1200),
        keyed("Beta", "14:00", 59.9 * 60),
        keyed("Beta", "23:00", 2700),
        keyed("Gamma", "06:00", 600),
        keyed("Gamma", "08:00", 600),
        keyed("Gamma", "23:50", 600),
    };
    day[1].window_info.app_name = "chrome.exe";
    day[1].category = QStringLiteral("видео");
    day[2].window_info.app_name = "figma.exe";
    day[2].category = QStringLiteral("дизайн");
    day[3].duration.reset(); // the running session
    day[4].duration.reset();
    day[4].end_time = LocalDateTime();
    day[5].window_info.app_name.clear();
    day[5].category = QString();
    day[6].window_info.app_name = "slack.exe";
    day[6].category = QStringLiteral("общение");
    for (const Twin twin : {Twin::Project, Twin::Task}) {
        ChartHost host;
        auto &w = host.place(make_raw(twin), 100);
        give(w, day);
        host.place(&w, w.left_margin() + 720 + 20);
        QCOMPARE(w.height(), 130);
        QVERIFY2(hover_tooltip(w, QPoint(w.left_margin() + dx, y)) == tooltip, qPrintable(twin_name(twin)));
    }
}

void TestSessionTimelines::hover_shows_markup_as_typed()
{
    for (const Twin twin : {Twin::Project, Twin::Task}) {
        TimelineEntry e = keyed("<b>row</b>", "12:00", 600);
        e.window_info.app_name = "<img src=x>.exe";
        e.category = QStringLiteral("<i>видео</i>");
        ChartHost host;
        auto &w = host.place(make_raw(twin), 100);
        give(w, {e});
        host.place(&w, w.left_margin() + 720 + 20);
        const QString shown = hover_tooltip(w, QPoint(w.left_margin() + 362, 45));
        QVERIFY(Qt::mightBeRichText(shown));
        QTextDocument doc;
        doc.setHtml(shown);
        QCOMPARE(doc.toPlainText(), QStringLiteral("<Img Src=X> (<i>видео</i>) - 10 мин"));
        // Too narrow for an axis: the pointer is outside wherever it is.
        host.place(&w, w.left_margin() + 20);
        QCOMPARE(hover_tooltip(w, QPoint(w.left_margin(), 45)), kTooltipHidden);
    }
}

// What a chart keeps between paints (the hour lines, the names shown) follows
// new data, a new height and a new palette.
void TestSessionTimelines::reused_widget_paints_like_a_fresh_one()
{
    const std::vector<TimelineEntry> first{keyed("Альфа", "09:00", 3000), keyed("Бета", "11:00", 1200)};
    const std::vector<TimelineEntry> second{keyed("Гамма — очень длинное имя", "10:00", 3000),
                                            keyed("Дельта", "13:00", 600), keyed("Эпсилон", "15:00", 900)};
    for (const Twin twin : {Twin::Project, Twin::Task}) {
        QImage fresh;
        {
            ChartHost host;
            auto &w = host.place(make_raw(twin), 1000);
            w.update_colors(false);
            give(w, second);
            host.place(&w, 1000);
            fresh = host.grab();
        }
        ChartHost host;
        auto &w = host.place(make_raw(twin), 1000);
        give(w, first);
        host.place(&w, 1000);
        host.grab();
        give(w, keyed_all({"Один", "Два", "Три"})); // as many rows, other names
        host.place(&w, 1000);
        host.grab();
        w.update_colors(false);
        give(w, second);
        host.place(&w, 1000);
        QVERIFY2(host.grab() == fresh, qPrintable(twin_name(twin)));
    }
}

QTEST_MAIN(TestSessionTimelines)
#include "test_session_timelines.moc"
