#include "core/current_stats.h"
#include "core/tracker.h"
#include "support/log_capture.h"
#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "support/test_files.h"
#include "ui/app_context.h"
#include "ui/focus_mode.h"
#include "ui/main_window.h"
#include "ui/notification_switch.h"
#include "platform/fake/fake_platform.h"
#include "ui/widgets/focus_warning_window.h"
#include "utils/config_manager.h"

#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <condition_variable>
#include <mutex>

namespace {

bool wait_switch(ShellWindow &w)
{
    const bool done = w.focus_mode()->notifications()->wait_until_done(5000);
    // The answer reaches the window through its event queue.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return done;
}

QStringList balloon_titles(const ShellWindow &w)
{
    QStringList titles;
    for (const auto &b : w.balloons)
        titles << b.title;
    return titles;
}

CurrentStats stats_with_session(const QString &category, bool productive)
{
    CurrentStats stats;
    RunningSession session;
    session.category = category;
    session.productive = productive;
    stats.current_session = session;
    return stats;
}

} // namespace

class TestFocusMode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void focus_on_starts_tracking_first();
    void stop_during_focus_gives_notifications_back();
    void level_kept_until_given_back_data();
    void level_kept_until_given_back();
    void failed_or_missing_suppression_data();
    void failed_or_missing_suppression();
    void slow_notification_change_does_not_block();
    void countdown_and_natural_end();
    void changed_duration_moves_nothing();
    void banner_follows_the_window_in_front();
    void banner_position_data();
    void banner_position();
    void window_banner_on_the_window_screen();
    void task_play_and_stop();
};

void TestFocusMode::focus_on_starts_tracking_first()
{
    ShellWindow w;
    QPushButton *focus = w.header_button("btn_focus");
    QVERIFY(!w.engine->is_tracking());
    QCOMPARE(focus->text(), QStringLiteral("🍅 Фокус 25 мин"));

    const LocalDateTime before = LocalDateTime::now();
    focus->click();
    QVERIFY(w.engine->is_tracking());
    QVERIFY(w.engine->is_focus_mode());
    QVERIFY(!w.header_button("btn_primary")->isEnabled());
    QCOMPARE(w.log_lines(), (QStringList{QStringLiteral("Трекинг запущен."),
                                        QStringLiteral("🍅 Фокус-сессия на 25 минут началась!")}));
    QCOMPARE(focus->text(), QStringLiteral("Остановить фокус"));
    QVERIFY(w.focus_mode()->focus_end_time);
    const double ahead = before.secs_to(*w.focus_mode()->focus_end_time);
    QVERIFY2(ahead >= 25 * 60 && ahead < 25 * 60 + 5, qPrintable(QString::number(ahead)));

    QVERIFY(wait_switch(w));
    QVERIFY(w.fakes.platform->notifications_suppressed());
    QCOMPARE(balloon_titles(w), QStringList{QStringLiteral("Режим Фокуса")});
    QCOMPARE(w.balloons[0].text, QStringLiteral("Уведомления Windows отключены, чтобы вас не отвлекали."));
    QCOMPARE(w.balloons[0].icon, QSystemTrayIcon::Information);
    QCOMPARE(w.balloons[0].msecs, 3000);
}

void TestFocusMode::stop_during_focus_gives_notifications_back()
{
    ShellWindow w;
    MainWindow &win = *w.window;
    win.start_tracking();
    win.toggle_focus_mode();
    QVERIFY(wait_switch(w));
    w.balloons.clear();

    w.header_button("btn_danger")->click();
    QVERIFY(!w.engine->is_focus_mode());
    QVERIFY(!w.engine->is_tracking());
    const QStringList lines = w.log_lines();
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{QStringLiteral("Фокус-сессия прервана пользователем."),
                                                      QStringLiteral("Трекинг остановлен.")}));
    QCOMPARE(w.header_button("btn_focus")->text(), QStringLiteral("🍅 Фокус 25 мин"));
    QCOMPARE(balloon_titles(w), QStringList{QStringLiteral("Фокус завершен")});
    QCOMPARE(w.balloons[0].text, QStringLiteral("Уведомления Windows снова включены"));
    QVERIFY(wait_switch(w));
    QVERIFY(!w.fakes.platform->notifications_suppressed());
    QVERIFY(w.config->focus_saved_notifications().isEmpty()); // given back: nothing kept
    // The answer to the restore shows nothing more.
    QCOMPARE(w.balloons.size(), std::size_t(1));
}

void TestFocusMode::level_kept_until_given_back_data()
{
    QTest::addColumn<bool>("give_back_fails");
    QTest::newRow("given back at the next start") << false;
    QTest::newRow("the next start cannot: kept for later") << true;
}

void TestFocusMode::level_kept_until_given_back()
{
    QFETCH(bool, give_back_fails);
    // A focus session during which the program ends without giving the
    // user's level (1) back: a crash or a kill.
    QString kept;
    {
        ShellWindow w;
        w.fakes.platform->set_toast_level(1);
        w.window->toggle_focus_mode();
        QVERIFY(wait_switch(w));
        QCOMPARE(w.fakes.platform->toast_level(), 2);
        kept = w.config->focus_saved_notifications();
        QVERIFY(!kept.isEmpty());
        // In the file itself, so that it outlives the process.
        QVERIFY(read_text(w.config->config_path()).contains(QStringLiteral("focus_saved_notifications")));
    }

    LogCapture log;
    ShellWindow::Options options;
    options.configure = [&](ConfigManager &c) { c.set_focus_saved_notifications(kept); };
    options.prepare_fakes = [&](EngineFakes &f) {
        f.platform->set_toast_level(2); // as the ended run left it
        if (give_back_fails)
            f.platform->fail_notifications("access denied");
    };
    ShellWindow next(options);
    if (!give_back_fails) {
        QCOMPARE(next.fakes.platform->toast_level(), 1);
        QVERIFY(next.config->focus_saved_notifications().isEmpty());
        QVERIFY(!read_text(next.config->config_path()).contains(QStringLiteral("focus_saved_notifications")));
        QCOMPARE(log.matching(QStringLiteral("возвращены")).size(), 1);
        return;
    }
    QCOMPARE(next.fakes.platform->toast_level(), 2);
    QCOMPARE(next.config->focus_saved_notifications(), kept);
    QCOMPARE(log.matching(QStringLiteral("вернуть не удалось")).size(), 1);
    // A focus session of this run keeps the older, true level and gives it back.
    next.fakes.platform->fail_notifications({});
    next.window->toggle_focus_mode();
    QVERIFY(wait_switch(next));
    QCOMPARE(next.config->focus_saved_notifications(), kept);
    next.window->toggle_focus_mode();
    QVERIFY(wait_switch(next));
    QCOMPARE(next.fakes.platform->toast_level(), 1);
    QVERIFY(next.config->focus_saved_notifications().isEmpty());
}

void TestFocusMode::failed_or_missing_suppression_data()
{
    QTest::addColumn<bool>("supported");
    QTest::newRow("the change fails") << true;
    QTest::newRow("no such setting") << false;
}

void TestFocusMode::failed_or_missing_suppression()
{
    QFETCH(bool, supported);
    LogCapture log;
    ShellWindow w;
    if (supported)
        w.fakes.platform->fail_notifications("access denied");
    else
        w.fakes.platform->set_notifications_supported(false);
    MainWindow &win = *w.window;

    win.toggle_focus_mode();
    QCOMPARE(w.header_button("btn_focus")->text(), QStringLiteral("Остановить фокус"));
    QVERIFY(wait_switch(w));
    // Focus mode runs all the same, without the balloon.
    QVERIFY(w.engine->is_focus_mode());
    QVERIFY(w.balloons.empty());
    // A failure is logged as an error; a system without the setting logs nothing.
    QCOMPARE(log.matching("Focus Assist"),
             supported ? QStringList{"ERROR | Ошибка переключения Focus Assist: access denied"} : QStringList{});
    QVERIFY(log.matching("Не беспокоить").isEmpty());

    w.fakes.platform->fail_notifications({});
    w.fakes.platform->set_notifications_supported(true);
    win.toggle_focus_mode();
    QCOMPARE(balloon_titles(w), QStringList{QStringLiteral("Фокус завершен")});
    QVERIFY(wait_switch(w));
    QVERIFY(!w.fakes.platform->notifications_suppressed());
    QCOMPARE(log.matching("Не беспокоить"), QStringList{"INFO | Режим 'Не беспокоить' Windows: ВЫКЛЮЧЕН"});
}

namespace {

// Platform services whose notification change waits until the test lets it go.
struct Gate
{
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void release()
    {
        {
            std::lock_guard l(m);
            open = true;
        }
        cv.notify_all();
    }
    void pass()
    {
        std::unique_lock l(m);
        cv.wait(l, [this] { return open; });
    }
};

} // namespace

void TestFocusMode::slow_notification_change_does_not_block()
{
    ShellWindow w;
    MainWindow &win = *w.window;
    auto gate = std::make_shared<Gate>();
    auto *slow = new NotificationSwitch(w.context->jobs(), w.focus_mode(), [gate](bool suppressed) {
        gate->pass();
        return suppressed;
    });
    QVERIFY(slow->busy() == false);
    slow->request(true);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!slow->wait_until_done(200));
    QVERIFY(slow->busy());
    QSignalSpy finished(slow, &NotificationSwitch::finished);
    gate->release();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(finished.at(0).at(1).toBool(), true);
    QVERIFY(slow->wait_until_done(1000));

    // Requests queue behind a change that hangs and return at once; they all
    // run, in order, once it lets go.
    auto gate2 = std::make_shared<Gate>();
    auto order = std::make_shared<std::vector<bool>>();
    auto *blocking = new NotificationSwitch(w.context->jobs(), &win, [gate2, order](bool suppressed) {
        gate2->pass();
        order->push_back(suppressed);
        return true;
    });
    timer.restart();
    for (int i = 0; i < 5; ++i)
        blocking->request(i % 2 == 0);
    QVERIFY2(timer.elapsed() < 500, "requests waited for the change");
    gate2->release();
    QVERIFY(blocking->wait_until_done(5000));
    QCOMPARE(*order, (std::vector<bool>{true, false, true, false, true}));
}

void TestFocusMode::countdown_and_natural_end()
{
    ShellWindow w;
    MainWindow &win = *w.window;
    ScriptedPrompter &prompter = w.script();
    QPushButton *focus = w.header_button("btn_focus");
    win.toggle_focus_mode();
    QVERIFY(wait_switch(w));

    w.focus_mode()->focus_end_time = LocalDateTime::now().add_secs(125.5);
    win.update_dashboard(CurrentStats{});
    QCOMPARE(focus->text(), QStringLiteral("🍅 Фокус (02:05)"));
    QVERIFY(prompter.asked.empty());

    w.focus_mode()->focus_end_time = LocalDateTime::now().add_secs(-1);
    win.update_dashboard(CurrentStats{});
    QVERIFY(!w.engine->is_focus_mode());
    QCOMPARE(focus->text(), QStringLiteral("🍅 Фокус 25 мин"));
    QCOMPARE(w.log_lines().last(), QStringLiteral("🎉 Фокус-сессия успешно завершена!"));
    // The box does not wait: the statistics go on meanwhile.
    QCOMPARE(prompter.asked.size(), std::size_t(1));
    QCOMPARE(prompter.asked[0].kind, QStringLiteral("notify"));
    QCOMPARE(prompter.asked[0].parent, static_cast<QWidget *>(&win));
    QCOMPARE(prompter.asked[0].title, QStringLiteral("Фокус завершен"));
    QCOMPARE(prompter.asked[0].text, QStringLiteral("Отличная работа! 25 минут фокуса прошли. Сделай перерыв."));
    QVERIFY(wait_switch(w));
    QVERIFY(!w.fakes.platform->notifications_suppressed());
    // Tracking goes on; a later update changes nothing more.
    QVERIFY(w.engine->is_tracking());
    win.update_dashboard(CurrentStats{});
    QCOMPARE(prompter.asked.size(), std::size_t(1));
}

void TestFocusMode::changed_duration_moves_nothing()
{
    ShellWindow w;
    MainWindow &win = *w.window;
    win.toggle_focus_mode();
    const LocalDateTime end = *w.focus_mode()->focus_end_time;
    w.config->set_focus_duration_min(50);
    win.update_dashboard(CurrentStats{});
    QCOMPARE(w.focus_mode()->focus_end_time->to_iso(), end.to_iso());
    win.toggle_focus_mode();
    QCOMPARE(w.header_button("btn_focus")->text(), QStringLiteral("🍅 Фокус 50 мин"));
    win.toggle_focus_mode();
    QCOMPARE(w.log_lines().last(), QStringLiteral("🍅 Фокус-сессия на 50 минут началась!"));
    QVERIFY(wait_switch(w));
}

void TestFocusMode::banner_follows_the_window_in_front()
{
    ShellWindow w;
    MainWindow &win = *w.window;
    QWidget banner;
    banner.resize(400, 60);
    w.focus_mode()->set_warning_banner(&banner);

    // Focus mode off: the banner is left alone.
    win.update_dashboard(stats_with_session(QStringLiteral("видео"), false));
    QVERIFY(!banner.isVisible());

    win.toggle_focus_mode();
    win.update_dashboard(stats_with_session(QStringLiteral("разработка"), true));
    QVERIFY(!banner.isVisible());
    win.update_dashboard(stats_with_session(QStringLiteral("бездействие"), false));
    QVERIFY(!banner.isVisible());
    win.update_dashboard(stats_with_session(QStringLiteral("видео"), false));
    QVERIFY(banner.isVisible());
    QCOMPARE(banner.y(), 30);
    banner.move(5, 7);
    win.update_dashboard(stats_with_session(QStringLiteral("видео"), false));
    QCOMPARE(banner.pos(), QPoint(5, 7)); // left where it is
    win.update_dashboard(CurrentStats{});
    QVERIFY(!banner.isVisible());

    win.update_dashboard(stats_with_session(QStringLiteral("видео"), false));
    win.toggle_focus_mode();
    QVERIFY(!banner.isVisible());
    QVERIFY(wait_switch(w));
    w.focus_mode()->set_warning_banner(nullptr);
}

void TestFocusMode::banner_position_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("1920 wide") << QRect(0, 0, 1920, 1080) << QPoint(735, 30);
    QTest::newRow("odd width floors") << QRect(0, 0, 1367, 768) << QPoint(458, 30);
    // A second monitor right of the first, one above it, one left of it.
    QTest::newRow("right of the first") << QRect(1920, 0, 2560, 1440) << QPoint(1920 + 1055, 30);
    QTest::newRow("above the first") << QRect(0, -1200, 1920, 1200) << QPoint(735, -1170);
    QTest::newRow("left, lower") << QRect(-1280, 200, 1280, 1024) << QPoint(-1280 + 415, 230);
    QTest::newRow("narrower than the banner") << QRect(100, 0, 401, 600) << QPoint(100 - 25, 30);
}

void TestFocusMode::banner_position()
{
    QFETCH(QRect, screen);
    QFETCH(QPoint, position);
    QCOMPARE(FocusMode::banner_position(screen, 450), position);
}

void TestFocusMode::window_banner_on_the_window_screen()
{
    ShellWindow w;
    MainWindow &win = *w.window;
    FocusWarningWindow *banner = w.focus_warning();
    QVERIFY(banner);
    QVERIFY(!banner->isVisible());
    win.toggle_focus_mode();
    win.update_dashboard(stats_with_session(QStringLiteral("соцсети"), false));
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->pos(), FocusMode::banner_position(win.screen()->geometry(), 450));
    // Productive, then idle: hidden; unproductive again: shown and placed anew.
    win.update_dashboard(stats_with_session(QStringLiteral("разработка"), true));
    QVERIFY(!banner->isVisible());
    banner->move(3, 3);
    win.update_dashboard(stats_with_session(QStringLiteral("бездействие"), false));
    QVERIFY(!banner->isVisible());
    win.update_dashboard(stats_with_session(QStringLiteral("игры"), false));
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->pos(), FocusMode::banner_position(win.screen()->geometry(), 450));
    // Focus mode off: hidden at once.
    win.toggle_focus_mode();
    QVERIFY(!banner->isVisible());
    QVERIFY(wait_switch(w));
}

void TestFocusMode::task_play_and_stop()
{
    ShellWindow w;
    MainWindow &win = *w.window;
    w.fakes.show("code.exe", "main.cpp - editor", 4242);

    // Stop while stopped: the task is cleared, tracking stays stopped.
    win._on_task_play_toggled(7, QStringLiteral("kw"), QStringLiteral("Отчёт"), QStringLiteral("Проект"), false);
    QVERIFY(!w.engine->is_tracking());
    QCOMPARE(w.log_lines(), QStringList{QStringLiteral("⏹ Ручной трекинг остановлен")});

    win._on_task_play_toggled(7, QStringLiteral("kw"), QStringLiteral("Отчёт"), QStringLiteral("Проект"), true);
    QVERIFY(w.engine->is_tracking());
    QCOMPARE(w.log_lines().mid(1), (QStringList{QStringLiteral("▶ Ручной трекинг задачи: Отчёт"),
                                               QStringLiteral("Трекинг запущен.")}));
    w.engine->check_window_change();
    const CurrentStats stats = w.engine->get_current_stats();
    QVERIFY(stats.current_session);
    QCOMPARE(stats.active_task_title, QStringLiteral("Отчёт"));

    win._on_task_play_toggled(7, QStringLiteral("kw"), QStringLiteral("Отчёт"), QStringLiteral("Проект"), false);
    QVERIFY(w.engine->is_tracking());
    QCOMPARE(w.engine->get_current_stats().active_task_title, QString());
}

QTEST_MAIN(TestFocusMode)
#include "test_focus_mode.moc"
