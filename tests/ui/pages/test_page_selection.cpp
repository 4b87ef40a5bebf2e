// A click on a sidebar button reads storage again only when what the page
// shows may have changed since its last read, and then off the GUI thread:
// the analytics journal, the rules page's count of hand corrections, the
// task board and the Gantt chart, each chosen again with nothing changed, and
// after each kind of change it follows (a stored session, a task, a setting,
// the day).
#include "core/data_manager.h"
#include "core/db/connection.h"
#include "core/session_record.h"
#include "core/stats_queries.h"
#include "core/storage/correction_store.h"
#include "core/storage/task_store.h"
#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "support/storage_support.h"
#include "ui/app_context.h"
#include "ui/background_jobs.h"
#include "ui/boards/task_card.h"
#include "ui/gantt/gantt_task_bar.h"
#include "ui/gantt/gantt_widget.h"
#include "ui/main_window.h"
#include "utils/config_manager.h"
#include "utils/local_time.h"

#include <QLabel>
#include <QPointer>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <string_view>

namespace {

// The reads of the three pages, counted on whichever thread runs them.
std::atomic<int> g_journal{0};
std::atomic<int> g_corrections{0};
std::atomic<int> g_board{0};

void count_reads(std::string_view sql)
{
    if (sql == stats_sql::kJournal)
        ++g_journal;
    else if (sql.find("FROM activities WHERE classifier_type = ?") != std::string_view::npos)
        ++g_corrections;
    else if (sql.find("FROM activities a WHERE a.task_id = t.id") != std::string_view::npos)
        ++g_board;
}

struct ReadCounter
{
    ReadCounter() { db::set_statement_observer(count_reads); }
    ~ReadCounter() { db::set_statement_observer(nullptr); }
    static void reset()
    {
        g_journal = 0;
        g_corrections = 0;
        g_board = 0;
    }
};

SessionRecord session_at(const LocalDateTime &end, const QString &id, const QString &classifier = QStringLiteral("Правила"))
{
    SessionRecord r = make_session_record(end.to_iso(), 600, QStringLiteral("разработка"), id);
    r.classifier_type = classifier;
    return r;
}

// The window on screen over real storage with a session today and a task.
struct Fixture
{
    Fixture() : w(options())
    {
        w.script();
        w.window->resize(1400, 900);
        w.window->show();
        for (int page : {MainWindow::PAGE_ANALYTICS, MainWindow::PAGE_RULES, MainWindow::PAGE_TASKS,
                         MainWindow::PAGE_GANTT}) {
            w.window->on_menu_click(page);
            drain();
        }
        w.window->on_menu_click(MainWindow::PAGE_DASHBOARD);
        drain();
    }

    static ShellWindow::Options options()
    {
        ShellWindow::Options o{true, {}};
        o.seed = [](DataManager &dm) {
            dm.add_session_data(session_at(EngineFakes::default_start().add_secs(-3600), QStringLiteral("s0")));
            dm.flush();
            dm.tasks().add_task(QStringLiteral("Отчёт"), QStringLiteral("Tempovia"), QStringLiteral("отчёт"), 3600);
        };
        return o;
    }

    // Until the pages' background reads and the queued signals are through.
    void drain()
    {
        QTRY_VERIFY(w.context->jobs().running() == 0);
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QTRY_VERIFY(w.context->jobs().running() == 0);
    }

    QTableWidget *journal() const { return w.window->findChild<QTableWidget *>(QStringLiteral("log_table")); }
    QLabel *ml_info() const { return w.window->findChild<QLabel *>(QStringLiteral("lbl_ml_info")); }
    TaskCard *first_card() const { return w.window->findChild<TaskCard *>(); }
    GanttWidget *gantt() const { return w.window->findChild<GanttWidget *>(QStringLiteral("gantt_chart")); }
    // The status the Gantt chart's table shows for its one task (row 1, under its project).
    QString gantt_status() const
    {
        const QTableWidgetItem *item = gantt()->table->item(1, 1);
        return item ? item->text() : QString();
    }

    ShellWindow w;
};

} // namespace

class TestPageSelection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reads_only_after_a_change_data();
    void reads_only_after_a_change();
    void a_read_runs_off_the_gui_thread_and_shows_the_old_content_meanwhile();
    void the_gantt_chart_reads_in_the_background_and_keeps_its_bars_meanwhile();
    void the_task_board_reads_in_the_background_and_keeps_its_cards_meanwhile();
};

void TestPageSelection::reads_only_after_a_change_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("reads");
    for (const auto &[page, name] : {std::pair{int(MainWindow::PAGE_ANALYTICS), "analytics"},
                                     std::pair{int(MainWindow::PAGE_RULES), "rules"},
                                     std::pair{int(MainWindow::PAGE_TASKS), "tasks"},
                                     std::pair{int(MainWindow::PAGE_GANTT), "gantt"}}) {
        QTest::addRow("%s, nothing changed", name) << page << "nothing" << 0;
        QTest::addRow("%s, a session stored", name) << page << "session" << 1;
        QTest::addRow("%s, the next day", name) << page << "day" << 1;
    }
    // What each page follows beyond the sessions and the day.
    QTest::newRow("analytics, a task moved") << int(MainWindow::PAGE_ANALYTICS) << "task" << 1;
    QTest::newRow("analytics, a session waits in the buffer") << int(MainWindow::PAGE_ANALYTICS) << "buffered" << 1;
    QTest::newRow("analytics, another setting") << int(MainWindow::PAGE_ANALYTICS) << "other setting" << 0;
    QTest::newRow("rules, the training time set") << int(MainWindow::PAGE_RULES) << "training time" << 1;
    QTest::newRow("rules, another setting") << int(MainWindow::PAGE_RULES) << "other setting" << 0;
    QTest::newRow("tasks, a task moved") << int(MainWindow::PAGE_TASKS) << "task" << 1;
    QTest::newRow("gantt, a task moved") << int(MainWindow::PAGE_GANTT) << "task" << 1;
    QTest::newRow("gantt, a setting") << int(MainWindow::PAGE_GANTT) << "other setting" << 0;
}

void TestPageSelection::reads_only_after_a_change()
{
    QFETCH(int, page);
    QFETCH(QString, change);
    QFETCH(int, reads);
    Fixture f;
    ReadCounter counter;
    DataManager &storage = *f.w.storage;
    const LocalDateTime now = f.w.fakes.clock.now();
    if (change == "session") {
        storage.add_session_data(session_at(now.add_secs(-60), QStringLiteral("s1"), QStringLiteral("Ручная коррекция")));
        storage.flush();
    } else if (change == "buffered") {
        storage.add_session_data(session_at(now.add_secs(-60), QStringLiteral("s1")));
    } else if (change == "day") {
        f.w.fakes.clock.advance(24 * 3600);
    } else if (change == "task") {
        const auto tasks = storage.tasks().get_all_tasks_with_time();
        QVERIFY(!tasks.empty());
        QVERIFY(storage.tasks().update_task_status(tasks.front().id, QStringLiteral("in_progress")));
    } else if (change == "training time") {
        f.w.config->set_last_ml_train_time(now.add_secs(-7200).to_iso());
    } else if (change == "other setting") {
        f.w.config->set_kanban_wip_limit(7);
    }
    f.drain(); // the change's signal arrives
    ReadCounter::reset();

    f.w.window->on_menu_click(page);
    f.drain();
    const int read = page == MainWindow::PAGE_ANALYTICS ? g_journal.load()
                     : page == MainWindow::PAGE_RULES   ? g_corrections.load()
                                                        : g_board.load();
    QCOMPARE(read, reads);

    // What the page shows is what a read shows now.
    if (page == MainWindow::PAGE_ANALYTICS) {
        const int rows = f.journal()->rowCount();
        QCOMPARE(rows, change == "session" || change == "buffered" ? 2 : 1);
    } else if (page == MainWindow::PAGE_RULES) {
        const QString text = f.ml_info()->text();
        QVERIFY2(text.endsWith(QStringLiteral("Новых правок: ") + (change == "session" ? "1" : "0")), qPrintable(text));
        QCOMPARE(text.startsWith(QStringLiteral("Последнее обучение")), change == "training time");
    } else if (page == MainWindow::PAGE_TASKS) {
        QVERIFY(f.first_card());
    } else {
        QCOMPARE(f.gantt()->task_bars.size(), std::size_t(1));
        QCOMPARE(f.gantt_status(), change == "task" ? QStringLiteral("В работе") : QStringLiteral("Сделать"));
    }
    // Chosen once more with nothing changed: no read at all.
    ReadCounter::reset();
    f.w.window->on_menu_click(MainWindow::PAGE_DASHBOARD);
    f.drain();
    f.w.window->on_menu_click(page);
    f.drain();
    QCOMPARE(g_journal.load() + g_corrections.load() + g_board.load(), 0);
}

void TestPageSelection::a_read_runs_off_the_gui_thread_and_shows_the_old_content_meanwhile()
{
    Fixture f;
    QTableWidget *journal = f.journal();
    QCOMPARE(journal->rowCount(), 1);
    const QTableWidgetItem *shown = journal->item(0, 0);
    const QStringList log_before = f.w.log_lines();

    f.w.storage->add_session_data(session_at(f.w.fakes.clock.now().add_secs(-60), QStringLiteral("s1")));
    f.w.storage->flush();
    f.drain();
    f.w.window->on_menu_click(MainWindow::PAGE_ANALYTICS);
    // The click came back with the read still running: the old rows stay.
    QCOMPARE(f.w.context->jobs().running(), 1);
    QCOMPARE(journal->rowCount(), 1);
    QCOMPARE(journal->item(0, 0), shown);
    f.drain();
    QCOMPARE(journal->rowCount(), 2);
    // The load's log line, once, when the answer is shown.
    const QStringList added = f.w.log_lines().mid(log_before.size());
    QCOMPARE(added.filter(QStringLiteral("Журнал загружен: 2 записей")).size(), 1);

    // Chosen again with nothing changed: the same rows at once, and the
    // load's line again.
    const QTableWidgetItem *now_shown = journal->item(0, 0);
    f.w.window->on_menu_click(MainWindow::PAGE_DASHBOARD);
    f.w.window->on_menu_click(MainWindow::PAGE_ANALYTICS);
    QCOMPARE(f.w.context->jobs().running(), 0);
    QCOMPARE(journal->item(0, 0), now_shown);
    QCOMPARE(f.w.log_lines().filter(QStringLiteral("Журнал загружен: 2 записей")).size(), 2);
}

// The chart shown again after a change: the click returns with the read
// still running and the chart as it was; the answer rebuilds it once, a bar
// whose task did not change is kept, and the view is centred on the current
// time at the click and after the rebuild.
void TestPageSelection::the_gantt_chart_reads_in_the_background_and_keeps_its_bars_meanwhile()
{
    Fixture f;
    DataManager &storage = *f.w.storage;
    const std::int64_t second = storage.tasks().add_task(QStringLiteral("Ревью"), QStringLiteral("Tempovia"),
                                                         QStringLiteral("ревью"), 1800);
    QVERIFY(second > 0);
    f.drain();
    f.w.window->on_menu_click(MainWindow::PAGE_GANTT);
    f.drain();
    GanttWidget *chart = f.gantt();
    QCOMPARE(chart->task_bars.size(), std::size_t(2));
    const auto tasks = storage.tasks().get_all_tasks_with_time();
    const std::int64_t first = tasks.front().id == second ? tasks.back().id : tasks.front().id;
    GanttTaskBar *kept = chart->task_bars.at(int(second));
    GanttTaskBar *changed = chart->task_bars.at(int(first));
    QScrollBar *across = chart->view->horizontalScrollBar();
    const auto centred = [&] {
        return across->value()
               == std::clamp(int(chart->today_line->line().x1() - chart->view->viewport()->width() / 2.0),
                             across->minimum(), across->maximum());
    };

    f.w.window->on_menu_click(MainWindow::PAGE_DASHBOARD);
    QVERIFY(storage.tasks().update_task_status(first, QStringLiteral("in_progress")));
    f.drain();
    across->setValue(across->minimum());
    ReadCounter counter;
    ReadCounter::reset();
    f.w.window->on_menu_click(MainWindow::PAGE_GANTT);
    QCOMPARE(f.w.context->jobs().running(), 1);
    QVERIFY(centred());
    QCOMPARE(chart->task_bars.at(int(first)), changed);
    QVERIFY(chart->scene->items().contains(changed));
    f.drain();
    QCOMPARE(g_board.load(), 1);
    QVERIFY(chart->task_bars.at(int(first)) != changed);
    QCOMPARE(chart->task_bars.at(int(second)), kept);
    QCOMPARE(chart->scene->items().count(kept), 1);
    QTRY_VERIFY(centred());
    const QStringList statuses = {chart->table->item(1, 1)->text(), chart->table->item(2, 1)->text()};
    QVERIFY2(statuses.contains(QStringLiteral("В работе")), qPrintable(statuses.join(", ")));
}

void TestPageSelection::the_task_board_reads_in_the_background_and_keeps_its_cards_meanwhile()
{
    Fixture f;
    const QPointer<TaskCard> card = f.first_card();
    QVERIFY(card);
    f.w.window->on_menu_click(MainWindow::PAGE_DASHBOARD);
    const auto tasks = f.w.storage->tasks().get_all_tasks_with_time();
    QVERIFY(f.w.storage->tasks().update_task_status(tasks.front().id, QStringLiteral("in_progress")));
    f.drain();
    f.w.window->on_menu_click(MainWindow::PAGE_TASKS);
    // The click came back with the read running and the card still shown.
    QCOMPARE(f.w.context->jobs().running(), 1);
    QCOMPARE(f.first_card(), card.data());
    f.drain();
    // The answer moved the task to the next column: its card made anew there.
    QVERIFY(card.isNull());
    QVERIFY(f.first_card());
}

QTEST_MAIN(TestPageSelection)
#include "test_page_selection.moc"
