#include "core/tracker.h"
#include "support/shell_window.h"
#include "ui/app_context.h"
#include "ui/background_jobs.h"
#include "ui/exit_sequence.h"
#include "ui/focus_mode.h"
#include "ui/main_window.h"
#include "ui/notification_switch.h"
#include "ui/pages/analytics_page.h"
#include "ui/tray_manager.h"
#include "ui/tracker_worker.h"
#include "utils/config_manager.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Tracking with a running session on a window of the fake desktop.
void track_a_window(ShellWindow &w)
{
    w.fakes.show("code.exe", "main.cpp - editor", 4242);
    w.window->start_tracking();
    w.engine->check_window_change();
    w.fakes.clock.advance(30);
    w.fakes.input();
    QVERIFY(w.engine->get_current_stats().current_session);
}

} // namespace

class TestTrayAndExit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tray_menu_as_built();
    void tray_menu_actions();
    void tray_stats_line_data();
    void tray_stats_line();
    void close_question_data();
    void close_question();
    void exit_writes_the_running_session_and_stops_the_thread();
    void exit_during_focus_gives_notifications_back_quietly();
    void exit_runs_once_and_closes_without_asking();
    void exit_saves_the_geometry();
    void exit_waits_for_background_jobs();
    void log_pane_keeps_the_newest_lines();
};

void TestTrayAndExit::tray_menu_as_built()
{
    ShellWindow w;
    QSystemTrayIcon *tray = w.tray_manager()->tray();
    QVERIFY(tray);
    QCOMPARE(tray->contextMenu(), w.tray_manager()->menu());
    QVERIFY(tray->contextMenu()->parent() == nullptr);
    QVERIFY(!tray->icon().isNull());
    QVERIFY(tray->toolTip().isEmpty());
    const QList<QAction *> actions = tray->contextMenu()->actions();
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions[0], w.tray_manager()->stat_action());
    QCOMPARE(actions[0]->text(), QStringLiteral("Сбор данных..."));
    QVERIFY(!actions[0]->isEnabled());
    QVERIFY(actions[1]->isSeparator());
    QCOMPARE(actions[2]->text(), QStringLiteral("Открыть"));
    QCOMPARE(actions[3]->text(), QStringLiteral("Выход"));
}

void TestTrayAndExit::tray_menu_actions()
{
    ShellWindow w;
    MainWindow &win = *w.window;
    TrayManager &tray = *w.tray_manager();

    // "Открыть" and a double click show the window normal; other clicks do nothing.
    win.showMaximized();
    win.hide();
    tray.open_action()->trigger();
    QVERIFY(win.isVisible());
    QVERIFY(!win.isMaximized());
    QVERIFY(!win.isMinimized());

    win.hide();
    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Context})
        Q_EMIT tray.tray()->activated(reason);
    QVERIFY(win.isHidden());
    Q_EMIT tray.tray()->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(win.isVisible());

    // "Выход" runs the exit sequence.
    win.start_tracking();
    tray.exit_action()->trigger();
    QVERIFY(w.exit_sequence()->running());
    QVERIFY(!w.engine->is_tracking());
    QVERIFY(w.tracker_thread()->isFinished());
    QVERIFY(win.isHidden());
}

void TestTrayAndExit::tray_stats_line_data()
{
    QTest::addColumn<double>("productive");
    QTest::addColumn<double>("efficiency");
    QTest::addColumn<QString>("line");
    QTest::newRow("nothing yet") << 0.0 << 0.0 << "Продуктивно: 0ч 0м | КПД: 0%";
    QTest::newRow("2 h 5 min") << 7530.9 << 73.9 << "Продуктивно: 2ч 5м | КПД: 73%";
    QTest::newRow("59 s") << 59.0 << 100.0 << "Продуктивно: 0ч 0м | КПД: 100%";
}

void TestTrayAndExit::tray_stats_line()
{
    QFETCH(double, productive);
    QFETCH(double, efficiency);
    QFETCH(QString, line);
    QCOMPARE(TrayManager::stats_line(productive, efficiency), line);
    ShellWindow w;
    w.tray_manager()->set_stats_line(line);
    QCOMPARE(w.tray_manager()->stat_action()->text(), line);
    QCOMPARE(w.tray_manager()->tray()->toolTip(), QStringLiteral("Tempovia\n") + line);
}

void TestTrayAndExit::close_question_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("escape");
    QTest::newRow("Yes: to the tray") << int(QMessageBox::Yes) << false;
    QTest::newRow("No: exit") << int(QMessageBox::No) << false;
    QTest::newRow("Cancel: nothing") << int(QMessageBox::Cancel) << false;
    QTest::newRow("Escape: nothing") << int(QMessageBox::Cancel) << true;
}

void TestTrayAndExit::close_question()
{
    QFETCH(int, button);
    QFETCH(bool, escape);
    ShellWindow w;
    MainWindow &win = *w.window;
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    track_a_window(w);

    auto seen = std::make_shared<MessageBoxAnswer>();
    answer_next_message_box(button, seen, escape);
    const bool closed = win.close();
    QVERIFY(seen->seen);
    QCOMPARE(seen->title, QStringLiteral("Закрытие"));
    QCOMPARE(seen->text, QStringLiteral("Свернуть в трей?"));

    if (button == QMessageBox::Yes) {
        QVERIFY(!closed);
        QVERIFY(win.isHidden());
        QVERIFY(w.engine->is_tracking());
        QVERIFY(w.tracker_thread()->isRunning());
        QCOMPARE(w.balloons.size(), std::size_t(1));
        QCOMPARE(w.balloons[0].title, QStringLiteral("Tempovia"));
        QCOMPARE(w.balloons[0].text, QStringLiteral("Работает в фоне"));
        QCOMPARE(w.balloons[0].msecs, 10000);
        QVERIFY(w.fakes.storage.records().empty());
    } else if (button == QMessageBox::No) {
        QVERIFY(closed);
        QVERIFY(w.exit_sequence()->running());
        QVERIFY(!w.engine->is_tracking());
        QVERIFY(w.tracker_thread()->isFinished());
        QCOMPARE(w.fakes.storage.records().size(), std::size_t(1));
    } else {
        QVERIFY(!closed);
        QVERIFY(win.isVisible());
        QVERIFY(w.engine->is_tracking());
        QVERIFY(!w.exit_sequence()->running());
        QVERIFY(w.balloons.empty());
    }
}

void TestTrayAndExit::exit_writes_the_running_session_and_stops_the_thread()
{
    ShellWindow w;
    MainWindow &win = *w.window;
    track_a_window(w);
    QVERIFY(w.tracker_thread()->isRunning());
    const int flushes = w.fakes.storage.flushes();

    win.on_tray_exit();
    QVERIFY(!w.engine->is_tracking());
    const auto records = w.fakes.storage.records();
    QCOMPARE(records.size(), std::size_t(1));
    QCOMPARE(records[0].app_name, QStringLiteral("code.exe"));
    QCOMPARE(records[0].window_title, QStringLiteral("main.cpp - editor"));
    QVERIFY(records[0].duration >= 30);
    QVERIFY(w.fakes.storage.flushes() > flushes);
    // The worker's loop has ended with its thread.
    QVERIFY(w.tracker_thread()->isFinished());
    QVERIFY(!w.exit_sequence()->thread_outlived_wait());
    // The engine's own stop: the header and the log pane are left as they were.
    QVERIFY(!w.header_button("btn_primary")->isEnabled());
    QVERIFY(!w.log_text().contains(QStringLiteral("Трекинг остановлен.")));
}

void TestTrayAndExit::exit_during_focus_gives_notifications_back_quietly()
{
    ShellWindow w;
    MainWindow &win = *w.window;
    win.toggle_focus_mode();
    QVERIFY(w.focus_mode()->notifications()->wait_until_done(5000));
    QCoreApplication::processEvents();
    QVERIFY(w.fakes.platform->notifications_suppressed());
    w.balloons.clear();
    const QString log_before = w.log_text();

    win.on_tray_exit();
    // Given back before the exit returns, without balloon or log line.
    QVERIFY(!w.fakes.platform->notifications_suppressed());
    QVERIFY(!w.engine->is_focus_mode());
    QCoreApplication::processEvents();
    QVERIFY(w.balloons.empty());
    // Only the tracker thread's own farewell may follow.
    QVERIFY(w.log_text().startsWith(log_before));
    QVERIFY(!w.log_text().mid(log_before.size()).contains(QStringLiteral("Фокус")));
}

void TestTrayAndExit::exit_runs_once_and_closes_without_asking()
{
    ShellWindow w;
    MainWindow &win = *w.window;
    int hotkeys = 0, overlay = 0, api = 0;
    QStringList order;
    ExitSequence &exit = *w.exit_sequence();
    exit.unregister_hotkeys = [&] {
        ++hotkeys;
        order << (w.engine->is_tracking() ? "hotkeys while tracking" : "hotkeys after tracking");
    };
    exit.close_overlay = [&] {
        ++overlay;
        order << (w.tracker_thread()->isFinished() ? "overlay after the thread" : "overlay before the thread");
    };
    exit.stop_local_api = [&] {
        ++api;
        throw std::runtime_error("port gone"); // a failing step keeps nothing else from running
    };
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    win.start_tracking();

    win.on_tray_exit();
    QCOMPARE(order, (QStringList{"hotkeys while tracking", "overlay after the thread"}));
    QCOMPARE(api, 1);
    QVERIFY(win.isHidden());
    // A second request (the session's end, a signal, aboutToQuit) does nothing.
    win.on_tray_exit();
    QCOMPARE(hotkeys, 1);
    QCOMPARE(overlay, 1);

    // A close during the exit (the application's quit closes its windows) is
    // accepted without the question.
    win.show();
    auto seen = std::make_shared<MessageBoxAnswer>();
    answer_next_message_box(QMessageBox::Cancel, seen, false, 300);
    QVERIFY(win.close());
    QTest::qWait(350);
    QVERIFY(!seen->seen);
}

void TestTrayAndExit::exit_saves_the_geometry()
{
    ShellWindow w;
    MainWindow &win = *w.window;
    win.setGeometry(40, 60, 1000, 700);
    win.on_tray_exit();
    const ConfigManager::json saved = w.config->window_geometry();
    QCOMPARE(QString::fromStdString(saved.dump()), QStringLiteral("{\"x\":40,\"y\":60,\"w\":1000,\"h\":700}"));

    // The next window comes back there.
    ShellWindow next({false, [&](ConfigManager &c) { c.set_window_geometry(saved); }, {}});
    QCOMPARE(next.window->geometry(), QRect(40, 60, 1000, 700));
}

void TestTrayAndExit::exit_waits_for_background_jobs()
{
    ShellWindow w;
    BackgroundJobs &jobs = w.context->jobs();
    std::atomic<bool> report_started{false}, report_stopped{false}, write_finished{false};
    // A report that runs until it is told to stop, and a write that must end.
    jobs.run([&](const JobControl &control) {
        report_started = true;
        while (!control.cancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        report_stopped = true;
    });
    jobs.run(
        [&](const JobControl &) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            write_finished = true;
        },
        BackgroundJobs::Cancel::never);
    // A job cancelled before it starts never runs: exit once the report runs.
    QTRY_VERIFY(report_started);
    w.window->on_tray_exit();
    QVERIFY(report_stopped);
    QVERIFY(write_finished);
}

void TestTrayAndExit::log_pane_keeps_the_newest_lines()
{
    ShellWindow w;
    MainWindow &win = *w.window;
    const int total = MainWindow::LOG_PANE_MAX_LINES + 150;
    for (int i = 0; i < total; ++i)
        win.log_msg(QStringLiteral("line %1").arg(i));
    const QStringList lines = w.log_lines();
    QCOMPARE(lines.size(), MainWindow::LOG_PANE_MAX_LINES);
    QCOMPARE(lines.last(), QStringLiteral("line %1").arg(total - 1));
    QCOMPARE(lines.first(), QStringLiteral("line %1").arg(total - MainWindow::LOG_PANE_MAX_LINES));
}

QTEST_MAIN(TestTrayAndExit)
#include "test_tray_and_exit.moc"
