// What the chart stores when a bar is moved or one of its ends dragged, with
// the tasks that depend on it shifted along, and when a link is drawn from
// one bar onto another: real gestures on the view over real storage, the rows
// read back, one rebuild after each stored change.
#include "core/data_manager.h"
#include "support/gantt_fixture.h"
#include "support/log_capture.h"
#include "support/scripted_prompter.h"
#include "support/storage_test_access.h"
#include "support/task_support.h"
#include "ui/gantt/gantt_dependency_arrow.h"
#include "ui/gantt/gantt_task_bar.h"

#include <QCheckBox>
#include <QGraphicsScene>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

Q_DECLARE_METATYPE(db::Value)
Q_DECLARE_METATYPE(GanttTask)

namespace {

db::Value text(const char *value)
{
    return QString::fromUtf8(value);
}

GanttTask task(const char *start, const char *end, db::Value depends_on = {})
{
    GanttTask t(QStringLiteral("Задача"), QStringLiteral("Проект"), QStringLiteral("todo"),
                start ? text(start) : db::Value{}, end ? text(end) : db::Value{});
    t.depends_on = std::move(depends_on);
    return t;
}

// A's dependants in three levels, as a week's plan leaves them.
QList<GanttTask> cascade()
{
    return {task("2024-05-06", "2024-05-08"), task("2024-05-10", "2024-05-11", text("[1]")),
            task("2024-05-12 14:30", "2024-05-12 18:00", text("[2]"))};
}

QString depends_of(GanttChart &g, std::int64_t id)
{
    return describe(raw_task(*g.shell->storage, id).at("depends_on"));
}

// Each rebuild fills the table once.
struct Rebuilds
{
    explicit Rebuilds(GanttChart &g)
        : spy(g.chart->findChild<QTableWidget *>(QStringLiteral("gantt_table"))->model(),
              &QAbstractItemModel::rowsInserted)
    {
    }
    QSignalSpy spy;
};

} // namespace

class TestGanttEdits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanupTestCase() { g_.reset(); }
    void date_changes_data();
    void date_changes();
    void links_data();
    void links();
    void reports_without_a_bar_of_this_build();

private:
    // Drags task 1's bar: "move" by its middle, "left" or "right" by that
    // end (above the link handle), `travel` pixels along its row.
    void drag_bar(const QString &gesture, int travel);

    std::unique_ptr<GanttChart> g_;
};

void TestGanttEdits::init()
{
    if (!g_)
        g_ = std::make_unique<GanttChart>(false, QSize(1000, 560), true);
    else
        g_->reset();
}

void TestGanttEdits::drag_bar(const QString &gesture, int travel)
{
    GanttChart &g = *g_;
    GanttTaskBar *bar = g.bar(1);
    QVERIFY(bar);
    const double width = bar->rect().width();
    const double px = gesture == QLatin1String("left") ? 2 : gesture == QLatin1String("right") ? width - 2 : width / 2;
    QPoint press = g.on_bar(1, 0);
    press = g.at(bar->mapToScene(QPointF(px, 3)));
    // In steps, and a little off the row: the bar keeps its row.
    g.drag(press, {press + QPoint(travel / 2, 4), press + QPoint(travel, 6)});
}

void TestGanttEdits::date_changes_data()
{
    QTest::addColumn<QList<GanttTask>>("tasks"); // task 1 is dragged
    QTest::addColumn<int>("day_width");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("travel");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QStringList>("stored"); // each task's "start | end" afterwards
    QTest::addColumn<QString>("logged");

    const QList<GanttTask> three = cascade();
    // Three days later at the day zoom: the two-day task keeps two days, its
    // dependants move three days each in their own form.
    QTest::newRow("three levels") << three << 40 << "move" << 120 << true
                                  << QStringList{"2024-05-09 00:00 | 2024-05-11 00:00", "2024-05-13 | 2024-05-14",
                                                 "2024-05-15 14:30 | 2024-05-15 18:00"}
                                  << QString();
    QTest::newRow("shifting switched off") << three << 40 << "move" << 120 << false
                                           << QStringList{"2024-05-09 00:00 | 2024-05-11 00:00",
                                                          "2024-05-10 | 2024-05-11",
                                                          "2024-05-12 14:30 | 2024-05-12 18:00"}
                                           << QString();
    QTest::newRow("a dependant without an end passes the shift on")
        << QList<GanttTask>{three[0], task("2024-05-10", nullptr, text("[1]")), three[2]} << 40 << "move" << 120
        << true
        << QStringList{"2024-05-09 00:00 | 2024-05-11 00:00", "2024-05-10 | NULL",
                       "2024-05-15 14:30 | 2024-05-15 18:00"}
        << QString();
    QTest::newRow("a diamond moves each task once")
        << QList<GanttTask>{three[0], three[1], task("2024-05-12 14:30", "2024-05-12 18:00", text("[1, 2]"))} << 40
        << "move" << 80 << true
        << QStringList{"2024-05-08 00:00 | 2024-05-10 00:00", "2024-05-12 | 2024-05-13",
                       "2024-05-14 14:30 | 2024-05-14 18:00"}
        << QString();
    QTest::newRow("a cycle through the moved task")
        << QList<GanttTask>{task("2024-05-06", "2024-05-08", text("[3]")), three[1], three[2]} << 40 << "move"
        << 120 << true
        << QStringList{"2024-05-09 00:00 | 2024-05-11 00:00", "2024-05-13 | 2024-05-14",
                       "2024-05-15 14:30 | 2024-05-15 18:00"}
        << QString();
    QTest::newRow("an unreadable dependant is not followed")
        << QList<GanttTask>{three[0], task("2024-05-10T09:00", "2024-05-11", text("[1]")), three[2]} << 40
        << "move" << 120 << true
        << QStringList{"2024-05-09 00:00 | 2024-05-11 00:00", "2024-05-10T09:00 | 2024-05-11",
                       "2024-05-12 14:30 | 2024-05-12 18:00"}
        << "ERROR | Ошибка авто-сдвига задачи 2: time data '2024-05-10T09:00' does not match format "
           "'%Y-%m-%d %H:%M'";
    QTest::newRow("an unreadable end of a dependant")
        << QList<GanttTask>{three[0], task("2024-05-10", "2024-05-1", text("[1]")), three[2]} << 40 << "move" << 120
        << true
        << QStringList{"2024-05-09 00:00 | 2024-05-11 00:00", "2024-05-10 | 2024-05-1",
                       "2024-05-12 14:30 | 2024-05-12 18:00"}
        << "ERROR | Ошибка авто-сдвига задачи 2: time data '2024-05-1' does not match format '%Y-%m-%d'";

    // Calendar days, not the floor of the time moved.
    const GanttTask nine("Задача", "Проект", "todo", text("2024-05-06 09:00"), text("2024-05-06 12:00"));
    const GanttTask next = task("2024-05-10", "2024-05-11", text("[1]"));
    QTest::newRow("an hour earlier within its day") << QList<GanttTask>{nine, next} << 480 << "move" << -20 << true
                                                    << QStringList{"2024-05-06 08:00 | 2024-05-06 11:00",
                                                                   "2024-05-10 | 2024-05-11"}
                                                    << QString();
    QTest::newRow("23 hours later, into the next day")
        << QList<GanttTask>{nine, next} << 480 << "move" << 23 * 20 << true
        << QStringList{"2024-05-07 08:00 | 2024-05-07 11:00", "2024-05-11 | 2024-05-12"} << QString();
    QTest::newRow("an hour earlier, into the day before")
        << QList<GanttTask>{task("2024-05-06 00:00", "2024-05-06 02:00"), next} << 480 << "move" << -20 << true
        << QStringList{"2024-05-05 23:00 | 2024-05-06 01:00", "2024-05-09 | 2024-05-10"} << QString();

    // Only what the gesture changed.
    const GanttTask nine_to_six("Задача", "Проект", "todo", text("2024-05-06 09:00"), text("2024-05-07 18:00"));
    QTest::newRow("widened: the start stays, no one moves")
        << QList<GanttTask>{nine_to_six, next} << 40 << "right" << 40 << true
        << QStringList{"2024-05-06 09:00 | 2024-05-09 00:00", "2024-05-10 | 2024-05-11"} << QString();
    QTest::newRow("widened: a start without a time stays so")
        << QList<GanttTask>{task("2024-05-06", "2024-05-08"), next} << 40 << "right" << 40 << true
        << QStringList{"2024-05-06 | 2024-05-09 00:00", "2024-05-10 | 2024-05-11"} << QString();
    QTest::newRow("left end to midnight of its day: the end stays, no one moves")
        << QList<GanttTask>{nine_to_six, next} << 40 << "left" << -10 << true
        << QStringList{"2024-05-06 00:00 | 2024-05-07 18:00", "2024-05-10 | 2024-05-11"} << QString();
    QTest::newRow("left end a day earlier: an end without a time stays so")
        << QList<GanttTask>{task("2024-05-06 09:00", "2024-05-08"), next} << 40 << "left" << -40 << true
        << QStringList{"2024-05-05 00:00 | 2024-05-08", "2024-05-09 | 2024-05-10"} << QString();
    QTest::newRow("a milestone stays a milestone")
        << QList<GanttTask>{task("2024-05-06 10:00", "2024-05-06 10:00"), next} << 40 << "move" << 80 << true
        << QStringList{"2024-05-08 00:00 | 2024-05-08 00:00", "2024-05-12 | 2024-05-13"} << QString();
    QTest::newRow("half an hour stays half an hour")
        << QList<GanttTask>{task("2024-05-06 10:00", "2024-05-06 10:30"), next} << 480 << "move" << 40 << true
        << QStringList{"2024-05-06 12:00 | 2024-05-06 12:30", "2024-05-10 | 2024-05-11"} << QString();
    QTest::newRow("an unreadable start: placed and moved, nothing shifted")
        << QList<GanttTask>{task("2024-05-06T09:00", "2025-03-14 12:00"), next} << 40 << "move" << 50 << true
        << QStringList{"2025-03-14 00:00 | 2025-03-16 00:00", "2024-05-10 | 2024-05-11"}
        << "ERROR | Ошибка вычисления delta_days: time data '2024-05-06T09:00' does not match format "
           "'%Y-%m-%d %H:%M'";
}

void TestGanttEdits::date_changes()
{
    QFETCH(QList<GanttTask>, tasks);
    QFETCH(int, day_width);
    QFETCH(QString, gesture);
    QFETCH(int, travel);
    QFETCH(bool, shift);
    QFETCH(QStringList, stored);
    QFETCH(QString, logged);
    GanttChart &g = *g_;
    for (const GanttTask &t : tasks)
        g.store(t);
    if (day_width == 480)
        g.zoom(QStringLiteral("Час"));
    else
        g.rebuild();
    g.chart->chk_auto_shift->setChecked(shift);
    Rebuilds rebuilds(g);
    LogCapture log;

    drag_bar(gesture, travel);
    g.settle();

    QStringList after;
    for (qsizetype i = 0; i < tasks.size(); ++i)
        after << g.dates_of(i + 1);
    QCOMPARE(after, stored);
    // The writes and the handler's request: one rebuild.
    QCOMPARE(rebuilds.spy.size(), 1);
    const QStringList errors = log.matching(QStringLiteral("Ошибка"));
    QCOMPARE(errors, logged.isEmpty() ? QStringList{} : QStringList{logged});
}

void TestGanttEdits::links_data()
{
    QTest::addColumn<QList<db::Value>>("depends_on"); // of tasks 1, 2 and 3
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("stored"); // each task's depends_on afterwards
    QTest::addColumn<bool>("refused");        // the box
    QTest::addColumn<int>("rebuilds");
    QTest::addColumn<QString>("logged");
    const db::Value none;
    QTest::newRow("a new link: the target depends on the source")
        << QList<db::Value>{none, none, none} << 1 << 2 << QStringList{"NULL", "text:[1]", "NULL"} << false << 1
        << QString();
    QTest::newRow("onto its own bar") << QList<db::Value>{none, none, none} << 1 << 1
                                      << QStringList{"NULL", "NULL", "NULL"} << false << 0 << QString();
    QTest::newRow("the direct reverse") << QList<db::Value>{text("[2]"), none, none} << 1 << 2
                                        << QStringList{"text:[2]", "NULL", "NULL"} << true << 1 << QString();
    QTest::newRow("the direct reverse in the old form") << QList<db::Value>{std::int64_t(2), none, none} << 1 << 2
                                                        << QStringList{"int:2", "NULL", "NULL"} << true << 1
                                                        << QString();
    QTest::newRow("a link that exists") << QList<db::Value>{none, text("[1]"), none} << 1 << 2
                                        << QStringList{"NULL", "text:[1]", "NULL"} << false << 0 << QString();
    QTest::newRow("closing a cycle of three") << QList<db::Value>{none, text("[1]"), text("[2]")} << 3 << 1
                                              << QStringList{"text:[3]", "text:[1]", "text:[2]"} << false << 1
                                              << QString();
    QTest::newRow("a target stored as an integer") << QList<db::Value>{none, std::int64_t(3), none} << 1 << 2
                                                   << QStringList{"NULL", "text:[3, 1]", "NULL"} << false << 1
                                                   << QString();
    QTest::newRow("an unreadable source list: the link is added")
        << QList<db::Value>{text("[2, "), none, none} << 1 << 2 << QStringList{"text:[2, ", "text:[1]", "NULL"}
        << false << 1
        << "WARNING | Ошибка парсинга зависимостей: [json.exception.parse_error.101] parse error at line 1, "
           "column 5: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal";
    QTest::newRow("an unreadable target list is kept") << QList<db::Value>{none, text("[1, x"), none} << 1 << 2
                                                       << QStringList{"NULL", "text:[1, x", "NULL"} << false << 0
                                                       << QString();
}

void TestGanttEdits::links()
{
    QFETCH(QList<db::Value>, depends_on);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, stored);
    QFETCH(bool, refused);
    QFETCH(int, rebuilds);
    QFETCH(QString, logged);
    GanttChart &g = *g_;
    const char *const days[][2] = {{"2025-03-10", "2025-03-11"}, {"2025-03-12", "2025-03-13"},
                                   {"2025-03-14", "2025-03-15"}};
    for (int i = 0; i < 3; ++i)
        g.store(task(days[i][0], days[i][1], depends_on[i]));
    g.rebuild();
    Rebuilds rebuilt(g);
    LogCapture log;

    // From the source's handle, shown while the pointer is over its bar, onto the target.
    GanttTaskBar *source = g.bar(from);
    g.on_bar(1, 0);
    const QRectF own = source->sceneBoundingRect();
    g.hover(g.at(own.center()));
    const QPoint handle = g.at(QPointF(own.right(), own.center().y()));
    const QPoint drop = g.at(g.bar(to)->sceneBoundingRect().center() + QPointF(0, 6));
    g.drag(handle, {handle + QPoint(10, 10), drop});
    g.settle();

    QStringList after;
    for (int id = 1; id <= 3; ++id)
        after << depends_of(g, id);
    QCOMPARE(after, stored);
    const auto boxes = g.script->asked_of(QStringLiteral("warning"));
    QCOMPARE(boxes.size(), std::size_t(refused ? 1 : 0));
    if (refused) {
        QCOMPARE(boxes[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(boxes[0].text, QStringLiteral("Циклическая зависимость запрещена!"));
        QCOMPARE(boxes[0].parent, g.chart.get());
    }
    QCOMPARE(rebuilt.spy.size(), rebuilds);
    QCOMPARE(log.matching(QStringLiteral("зависимост")), logged.isEmpty() ? QStringList{} : QStringList{logged});
    // What is stored is drawn.
    if (rebuilds && !refused) {
        bool drawn = false;
        for (GanttDependencyArrow *arrow : g.chart->dependency_arrows)
            drawn |= arrow->source_bar()->task_id() == from && arrow->dest_bar()->task_id() == to;
        QVERIFY(drawn);
    }
}

void TestGanttEdits::reports_without_a_bar_of_this_build()
{
    // A report for a task the build drew no bar for (its group folded): both
    // dates as reported; the dependants shifted by its start's days.
    GanttChart &g = *g_;
    for (const GanttTask &t : cascade())
        g.store(t);
    g.chart->toggle_project(QStringLiteral("Проект"));
    g.settle();
    QVERIFY(!g.bar(1));
    Rebuilds rebuilds(g);
    const double offset = g.chart->start_date.daysTo(QDate(2024, 5, 7)) + 0.5;
    g.chart->on_task_date_changed(1, offset, 1.25);
    g.settle();
    QCOMPARE(g.dates_of(1), QStringLiteral("2024-05-07 12:00 | 2024-05-08 18:00"));
    QCOMPARE(g.dates_of(2), QStringLiteral("2024-05-11 | 2024-05-12"));
    QCOMPARE(rebuilds.spy.size(), 1);
    // Equal ids: nothing at all.
    g.chart->on_dependency_created(2, 2);
    g.settle();
    QCOMPARE(depends_of(g, 2), QStringLiteral("text:[1]"));
    QCOMPARE(rebuilds.spy.size(), 1);
}

QTEST_MAIN(TestGanttEdits)
#include "test_gantt_edits.moc"
