// The actions of a bar's menu on the window's own chart over real storage:
// each chosen by a right click through the window, the rows read back, the
// rebuilds counted (one after every write, none where nothing was written).
// Deleting after the question, every status, the start of tracking with what
// the window then does (the engine's manual task, tracking, both boards'
// marks), clearing a task's links, and moving it in the task order.
#include "core/data_manager.h"
#include "core/tracker.h"
#include "support/gantt_fixture.h"
#include "support/scripted_prompter.h"
#include "support/storage_test_access.h"
#include "support/task_support.h"
#include "ui/boards/kanban_board.h"
#include "ui/boards/matrix_board.h"
#include "ui/gantt/gantt_dependency_arrow.h"
#include "ui/gantt/gantt_task_bar.h"
#include "ui/pages/gantt_page.h"

#include <QGraphicsView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

Q_DECLARE_METATYPE(db::Value)

namespace {

// The bar menu's entries, in its order.
namespace entry {
constexpr int track = 4, up = 5, down = 6, to_todo = 7, to_in_progress = 8, to_done = 9, clear_links = 10,
              remove = 11;
} // namespace entry

const LocalDateTime kNow(QDate(2025, 3, 12), QTime(12, 0), 0);

db::Value text(const char *value)
{
    return QString::fromUtf8(value);
}

GanttTask task(const char *title, const char *project = "Сайт", db::Value depends_on = {})
{
    GanttTask t(QString::fromUtf8(title), QString::fromUtf8(project), QStringLiteral("todo"),
                text("2025-03-10 09:00"), text("2025-03-13 18:00"));
    t.depends_on = std::move(depends_on);
    return t;
}

QString column(GanttWindow &g, std::int64_t id, const char *name)
{
    const RawRow row = raw_task(*g.shell->storage, id);
    const auto it = row.find(name);
    return it == row.end() ? QStringLiteral("(no row)") : describe(it->second);
}

// Each rebuild fills the table once.
struct Rebuilds
{
    explicit Rebuilds(GanttWindow &g)
        : spy(g.chart->findChild<QTableWidget *>(QStringLiteral("gantt_table"))->model(),
              &QAbstractItemModel::rowsInserted)
    {
    }
    int count() const { return static_cast<int>(spy.size()); }
    QSignalSpy spy;
};

} // namespace

class TestGanttActions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanupTestCase() { g_.reset(); }
    void delete_answered_data();
    void delete_answered();
    void status_data();
    void status();
    void tracking_a_done_task();
    void tracking_a_task_deleted_meanwhile();
    void clear_links_data();
    void clear_links();
    void move_data();
    void move();
    void move_without_a_sort_value_data();
    void move_without_a_sort_value();

private:
    std::unique_ptr<GanttWindow> g_;
};

void TestGanttActions::init()
{
    if (!g_)
        g_ = std::make_unique<GanttWindow>(kNow);
    else
        g_->reset();
}

void TestGanttActions::delete_answered_data()
{
    QTest::addColumn<int>("answer"); // the button the box answers
    QTest::addColumn<bool>("deleted");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
    // Closed by its title bar or Escape: the box answers its escape button.
    QTest::newRow("closed") << int(QMessageBox::NoButton) << false;
}

void TestGanttActions::delete_answered()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    GanttWindow &g = *g_;
    const std::int64_t base = g.store(task("Макет"));
    const std::int64_t after = g.store(task("Вёрстка", "Сайт", db::Value(std::int64_t(1))));
    const std::int64_t other = g.store(task("Тексты", "Сайт", text("[1, 2]")));
    g.rebuild();
    QCOMPARE(g.chart->dependency_arrows.size(), 3);

    Rebuilds rebuilds(g);
    g.script->answer_button(static_cast<QMessageBox::StandardButton>(answer));
    g.choose(g.on_bar(base), entry::remove);
    const auto questions = g.script->asked_of(QStringLiteral("question"));
    QCOMPARE(questions.size(), std::size_t(1));
    QCOMPARE(questions[0].title, QStringLiteral("Удаление"));
    QCOMPARE(questions[0].text, QStringLiteral("Удалить задачу?"));
    QCOMPARE(questions[0].parent, static_cast<QWidget *>(g.chart));

    QCOMPARE(raw_task(*g.shell->storage, base).empty(), deleted);
    QCOMPARE(rebuilds.count(), deleted ? 1 : 0);
    // The others keep naming it either way; its arrows go with its bar.
    QCOMPARE(column(g, after, "depends_on"), QStringLiteral("int:1"));
    QCOMPARE(column(g, other, "depends_on"), QStringLiteral("text:[1, 2]"));
    QCOMPARE(g.bar(base) == nullptr, deleted);
    QCOMPARE(g.chart->dependency_arrows.size(), deleted ? 1 : 3);
}

void TestGanttActions::status_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<db::Value>("completed_before");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("after");
    const db::Value old_stamp = text("2025-03-01T10:00:00.000123");
    QTest::newRow("todo to done") << "todo" << db::Value{} << entry::to_done << "done";
    // Chosen again: written again, the completion time moves to now.
    QTest::newRow("done again") << "done" << old_stamp << entry::to_done << "done";
    QTest::newRow("done to todo") << "done" << old_stamp << entry::to_todo << "todo";
    QTest::newRow("done to in progress") << "done" << old_stamp << entry::to_in_progress << "in_progress";
    QTest::newRow("todo again") << "todo" << db::Value{} << entry::to_todo << "todo";
}

void TestGanttActions::status()
{
    QFETCH(QString, before);
    QFETCH(db::Value, completed_before);
    QFETCH(int, entry);
    QFETCH(QString, after);
    GanttWindow &g = *g_;
    const std::int64_t id = g.store(task("Макет"));
    raw_connection(*g.shell->storage)
        .run("UPDATE tasks SET status = ?, completed_at = ? WHERE id = ?", before, completed_before, id);
    g.rebuild();

    Rebuilds rebuilds(g);
    g.choose(g.on_bar(id), entry);
    QVERIFY(g.script->unanswered.isEmpty());
    QCOMPARE(column(g, id, "status"), "text:" + after);
    const QString completed = column(g, id, "completed_at");
    if (after == QLatin1String("done")) {
        QVERIFY2(completed.startsWith(QLatin1String("text:")), qPrintable(completed));
        QVERIFY(completed != describe(completed_before));
        QVERIFY2(LocalDateTime::parse(completed.mid(5)).has_value(), qPrintable(completed));
    } else {
        QCOMPARE(completed, QStringLiteral("NULL"));
    }
    QCOMPARE(rebuilds.count(), 1);
    QVERIFY(g.bar(id));
}

void TestGanttActions::tracking_a_done_task()
{
    GanttWindow &g = *g_;
    GanttTask t = task("Вёрстка главной");
    t.status = QStringLiteral("done");
    const std::int64_t other = g.store(task("Макет"));
    const std::int64_t id = g.store(t);
    raw_connection(*g.shell->storage)
        .run("UPDATE tasks SET keyword = 'landing, main', completed_at = '2025-03-11T18:00:00' WHERE id = ?", id);
    g.rebuild();
    QVERIFY(!g.shell->engine->is_tracking());

    QSignalSpy chart_plays(g.chart, &GanttWidget::task_play_requested);
    QSignalSpy page_plays(g.page, &GanttPage::task_play_requested);
    Rebuilds rebuilds(g);
    g.choose(g.on_bar(id), entry::track);
    QCOMPARE(column(g, id, "status"), QStringLiteral("text:in_progress"));
    QCOMPARE(column(g, id, "completed_at"), QStringLiteral("NULL"));
    QCOMPARE(column(g, other, "status"), QStringLiteral("text:todo"));
    QCOMPARE(chart_plays.size(), 1);
    QCOMPARE(chart_plays[0],
             QVariantList({int(id), QStringLiteral("landing, main"), QStringLiteral("Вёрстка главной"),
                           QStringLiteral("Сайт"), true}));
    QCOMPARE(page_plays.size(), 1);
    QCOMPARE(rebuilds.count(), 1);

    // The window's handler: the manual task, tracking started, both marks.
    Tempovia &engine = *g.shell->engine;
    QCOMPARE(engine.manual_task_id(), std::optional<std::int64_t>(id));
    QCOMPARE(engine.manual_task_title(), QStringLiteral("Вёрстка главной"));
    QVERIFY(engine.is_tracking());
    QCOMPARE(g.kanban->active_task_id(), std::optional<std::int64_t>(id));
    QCOMPARE(g.matrix->active_task_id(), std::optional<std::int64_t>(id));
    QVERIFY(g.shell->log_lines().contains(QStringLiteral("▶ Ручной трекинг задачи: Вёрстка главной")));
}

void TestGanttActions::tracking_a_task_deleted_meanwhile()
{
    GanttWindow &g = *g_;
    const std::int64_t id = g.store(task("Макет"));
    const std::int64_t kept = g.store(task("Тексты"));
    g.rebuild();
    const QPoint on = g.on_bar(id);
    // Gone behind the chart's back: its bar still shows.
    raw_connection(*g.shell->storage).run("DELETE FROM tasks WHERE id = ?", id);

    const std::optional<std::int64_t> tracked = g.shell->engine->manual_task_id();
    QSignalSpy plays(g.chart, &GanttWidget::task_play_requested);
    Rebuilds rebuilds(g);
    g.choose(on, entry::track);
    QCOMPARE(plays.size(), 0);
    QCOMPARE(rebuilds.count(), 0);
    QVERIFY(g.bar(id));
    QCOMPARE(column(g, kept, "status"), QStringLiteral("text:todo"));
    QCOMPARE(g.shell->engine->manual_task_id(), tracked);
}

void TestGanttActions::clear_links_data()
{
    QTest::addColumn<db::Value>("depends_on"); // of the task whose links are cleared
    QTest::newRow("a list") << text("[1, 2]");
    QTest::newRow("an old single id") << db::Value(std::int64_t(1));
    QTest::newRow("none stored") << db::Value{};
    QTest::newRow("the empty list") << text("[]");
}

void TestGanttActions::clear_links()
{
    QFETCH(db::Value, depends_on);
    GanttWindow &g = *g_;
    g.store(task("Макет"));
    g.store(task("Вёрстка", "Сайт", text("[1]")));
    const std::int64_t id = g.store(task("Тексты", "Сайт", depends_on));
    // Two tasks lean on it; their links stay.
    const std::int64_t after = g.store(task("Публикация", "Сайт", text("[3]")));
    const std::int64_t also = g.store(task("Анонс", "Блог", db::Value(std::int64_t(3))));
    raw_connection(*g.shell->storage)
        .run("UPDATE tasks SET priority = 'high', end_date = '2025-03-14 12:00' WHERE id = ?", id);
    g.rebuild();
    const RawRow before = raw_task(*g.shell->storage, id);

    Rebuilds rebuilds(g);
    g.choose(g.on_bar(id), entry::clear_links);
    RawRow now = raw_task(*g.shell->storage, id);
    QCOMPARE(describe(now.at("depends_on")), QStringLiteral("text:[]"));
    // Nothing else of the row changed.
    now.erase("depends_on");
    RawRow expected = before;
    expected.erase("depends_on");
    QVERIFY(now == expected);
    QCOMPARE(column(g, after, "depends_on"), QStringLiteral("text:[3]"));
    QCOMPARE(column(g, also, "depends_on"), QStringLiteral("int:3"));
    QCOMPARE(rebuilds.count(), 1);
    // Only the arrows into it are gone: 1 -> 2, 3 -> 4, 3 -> 5 remain.
    QCOMPARE(g.chart->dependency_arrows.size(), 3);
    int out_of_it = 0;
    for (GanttDependencyArrow *arrow : g.chart->dependency_arrows)
        out_of_it += arrow->source_bar() == g.bar(id);
    QCOMPARE(out_of_it, 2);
}

void TestGanttActions::move_data()
{
    QTest::addColumn<QString>("moved"); // "A", "B" or "C"
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("order"); // top down, after the move
    QTest::addColumn<QString>("values"); // the sort values of A, B, C
    // All at 0, listed newest first: C, B, A.
    QTest::newRow("A up") << "A" << entry::up << "ACB" << "1 0 0";
    QTest::newRow("B down") << "B" << entry::down << "CAB" << "0 -1 0";
    QTest::newRow("C up") << "C" << entry::up << "CBA" << "0 0 1";
    QTest::newRow("A down") << "A" << entry::down << "CBA" << "-1 0 0";
}

void TestGanttActions::move()
{
    QFETCH(QString, moved);
    QFETCH(int, entry);
    QFETCH(QString, order);
    QFETCH(QString, values);
    GanttWindow &g = *g_;
    std::map<QChar, std::int64_t> ids;
    // Stored C first: the newest.
    ids['C'] = g.store(task("C"));
    ids['B'] = g.store(task("B"));
    ids['A'] = g.store(task("A"));
    const std::int64_t elsewhere = g.store(task("D", "Блог"));
    g.rebuild();
    const auto titles = [&] {
        QString out;
        for (const std::int64_t id : g.bars_top_down())
            for (const auto &[name, i] : ids)
                if (i == id)
                    out += name;
        return out;
    };
    QCOMPARE(titles(), QStringLiteral("CBA"));

    Rebuilds rebuilds(g);
    g.choose(g.on_bar(ids.at(moved.at(0))), entry);
    QCOMPARE(rebuilds.count(), 1);
    QCOMPARE(titles(), order);
    QStringList stored;
    for (const QChar name : {QChar('A'), QChar('B'), QChar('C')})
        stored << column(g, ids.at(name), "sort_order").mid(4);
    QCOMPARE(stored.join(' '), values);
    QCOMPARE(column(g, elsewhere, "sort_order"), QStringLiteral("int:0"));
}

void TestGanttActions::move_without_a_sort_value_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("stored");
    QTest::newRow("up") << entry::up << "int:1";
    QTest::newRow("down") << entry::down << "int:-1";
}

void TestGanttActions::move_without_a_sort_value()
{
    QFETCH(int, entry);
    QFETCH(QString, stored);
    GanttWindow &g = *g_;
    const std::int64_t id = g.store(task("Макет"));
    raw_connection(*g.shell->storage).run("UPDATE tasks SET sort_order = NULL WHERE id = ?", id);
    g.rebuild();
    Rebuilds rebuilds(g);
    g.choose(g.on_bar(id), entry);
    QCOMPARE(column(g, id, "sort_order"), stored);
    QCOMPARE(rebuilds.count(), 1);
}

QTEST_MAIN(TestGanttActions)
#include "test_gantt_actions.moc"
