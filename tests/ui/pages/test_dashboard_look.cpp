// The dashboard in both looks over two weeks of stored sessions and a busy
// day: a few pixels of the cards, the heat map's steps and the strip; the
// window started as the program starts it (the lower cards after the first
// picture) ends up as one built at once. With
// TEMPOVIA_SHOTS_DIR set, the window and the whole page are also written
// there as dashboard_<look>.png and dashboard_page_<look>.png.
#include "core/current_stats.h"
#include "core/data_manager.h"
#include "support/query_fixture.h"
#include "support/shell_window.h"
#include "support/storage_support.h"
#include "support/widget_lookup.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/pages/dashboard/live_card.h"
#include "ui/pages/dashboard_page.h"
#include "ui/theme.h"
#include "ui/widgets/heatmap_cell.h"
#include "utils/config_manager.h"

#include <QApplication>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <QLabel>

namespace {

const QDate kToday(2025, 3, 10);

QString iso(const QDate &day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// Productive hours of the 13 days before today, oldest first: every step of
// the map, a free weekend.
const double kHours[13] = {0.5, 1.5, 3.0, 0, 0, 4.5, 6.5, 2.5, 5.0, 7.0, 0, 0, 3.5};

void seed(const QString &db)
{
    std::vector<StoredSession> sessions;
    for (int i = 0; i < 13; ++i) {
        const QDate day = kToday.addDays(i - 13);
        const auto seconds = static_cast<std::int64_t>(kHours[i] * 3600);
        if (seconds > 0)
            sessions.push_back(productive_session(iso(day, 9), seconds));
        sessions.push_back(unproductive_session(iso(day, 18), 1800));
    }
    store_sessions(db, sessions);
}

TimelineEntry entry(int h0, int m0, int h1, int m1, const QString &category, bool productive, const QString &project,
                    const QString &task, const char *app)
{
    TimelineEntry e;
    e.start_time = LocalDateTime(kToday, QTime(h0, m0), 0);
    e.end_time = LocalDateTime(kToday, QTime(h1, m1), 0);
    e.duration = e.start_time.secs_to(e.end_time);
    e.category = category;
    e.productive = productive;
    if (!project.isEmpty())
        e.project = project;
    e.task_title = task;
    e.window_info.app_name = app;
    return e;
}

CurrentStats busy_day()
{
    CurrentStats stats;
    const QString dev = QStringLiteral("разработка");
    stats.today_sessions = {
        entry(7, 40, 8, 55, dev, true, QStringLiteral("Tempovia"), QStringLiteral("Экран входа"), "code.exe"),
        entry(8, 55, 9, 20, QStringLiteral("соцсети"), false, {}, {}, "chrome.exe"),
        entry(9, 20, 11, 5, dev, true, QStringLiteral("Tempovia"), QStringLiteral("Отчёт недели"), "code.exe"),
        entry(11, 5, 11, 50, QStringLiteral("бездействие"), false, {}, {}, "System Idle"),
        entry(11, 50, 13, 10, QStringLiteral("документы"), true, QStringLiteral("Сайт"), QStringLiteral("Тексты"),
              "winword.exe"),
        entry(13, 10, 13, 40, QStringLiteral("видео"), false, {}, {}, "chrome.exe"),
        entry(13, 40, 14, 32, dev, true, QStringLiteral("Tempovia"), QStringLiteral("Экран входа"), "code.exe"),
    };
    RunningSession s;
    s.session_id = QStringLiteral("sess_1");
    s.start_time = LocalDateTime(kToday, QTime(13, 40), 0);
    s.window_info.app_name = "code.exe";
    s.window_info.window_title = "dashboard_page.cpp - Tempovia - Visual Studio Code";
    s.category = dev;
    s.productive = true;
    s.confidence = 0.92;
    s.classifier = QStringLiteral("ML");
    s.project = QStringLiteral("Tempovia");
    s.task_hint = QStringLiteral("Экран входа");
    s.duration = 52 * 60 + 7;
    stats.current_session = s;
    return stats;
}

QString at(const QImage &img, const QPoint &p) { return img.pixelColor(p).name(); }

// The two seeded weeks and today's stored five hours under the window, shown
// at 1200 × 850 with the busy day's live figures, its jobs done.
void show_busy_day(ShellWindow &sw)
{
    sw.storage->set_reference_date(kToday);
    seed(database_file());
    store_sessions(database_file(), {productive_session(iso(kToday, 7, 40), 5 * 3600)});
    sw.context->set_clock(&sw.fakes.clock);
    sw.window->resize(1200, 850);
    sw.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(sw.window.get()));
    sw.window->update_dashboard(busy_day());
    QVERIFY(sw.wait_for_jobs());
}

// The whole page at the window's width, unscrolled.
QImage whole_page(ShellWindow &sw, QWidget *page)
{
    auto *scroll = qobject_cast<QScrollArea *>(page->parentWidget()->parentWidget());
    if (!scroll)
        return {};
    // The scroll bar comes and goes as the sizes settle: grab once the
    // page's width and height stay the same over a few turns.
    QSize last;
    for (int settled = 0; settled < 3;) {
        const int height = page->sizeHint().height();
        scroll->setMinimumHeight(height);
        sw.window->resize(1200, height + 80);
        QTest::qWait(20);
        const QSize now(page->width(), page->sizeHint().height());
        settled = now == last ? settled + 1 : 0;
        last = now;
    }
    return page->grab().toImage();
}

// The window's picture once nothing moves any more: the background reads
// done and two grabs a few turns apart the same.
QImage settled_shot(ShellWindow &sw)
{
    QImage last;
    for (int turn = 0; turn < 40; ++turn) {
        if (!sw.wait_for_jobs())
            return {};
        QTest::qWait(25);
        QImage now = sw.window->grab().toImage();
        if (now == last)
            return now;
        last = std::move(now);
    }
    return {};
}

// The middle of `w` in the window's image.
QPoint centre_in(QWidget *w, QWidget *window)
{
    return w->mapTo(window, w->rect().center());
}

} // namespace

class TestDashboardLook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void busy_day_in_the_look_data();
    void busy_day_in_the_look();
    void periods_in_the_look_data();
    void periods_in_the_look();
    void lower_cards_after_the_first_picture_data();
    void lower_cards_after_the_first_picture();
};

void TestDashboardLook::busy_day_in_the_look_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestDashboardLook::busy_day_in_the_look()
{
    QFETCH(bool, dark);
    ShellWindow::Options options;
    options.real_storage = true;
    options.configure = [dark](ConfigManager &c) {
        c.set_is_dark_theme(dark);
        c.set_projects(ConfigManager::json{{"Tempovia", {{"keywords", {"tempovia"}}, {"budget", 0}}},
                                           {"Сайт", {{"keywords", {"site"}}, {"budget", 0}}}});
    };
    ShellWindow sw(options);
    // Today: the stored half of the busy day, the live figures the rest.
    show_busy_day(sw);
    if (QTest::currentTestFailed())
        return;
    auto *page = sw.window->findChild<DashboardPage *>();
    QCoreApplication::processEvents();
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();

    const ColorTable &c = dark ? ThemeColors::DARK : ThemeColors::LIGHT;
    const QImage shot = sw.window->grab().toImage();
    QWidget *window = sw.window.get();
    // Card backgrounds beside their texts, the page between the cards.
    const QPoint card_corner = page->findChild<LiveCard *>()->mapTo(window, QPoint(8, 45));
    QCOMPARE(at(shot, card_corner), c.bg_card);
    QCOMPARE(at(shot, page->findChild<LiveCard *>()->mapTo(window, QPoint(-12, 45))), c.bg_app);
    QCOMPARE(at(shot, named<QLabel>(page, "lbl_icon")->mapTo(window, QPoint(24, 24))), c.bg_app);
    const QString folder = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
    if (!folder.isEmpty())
        QVERIFY(shot.save(folder + QStringLiteral("/dashboard_") + look + QStringLiteral(".png")));

    const QImage whole = whole_page(sw, page);
    QVERIFY(whole.height() >= page->sizeHint().height());
    if (!folder.isEmpty())
        QVERIFY(whole.save(folder + QStringLiteral("/dashboard_page_") + look + QStringLiteral(".png")));
    // Heat-map cells: the step of each stored day, today's five hours.
    const QStringList steps = {"#064e3b", "#064e3b", "#047857", c.bg_app, c.bg_app,  "#10b981", "#34d399",
                               "#047857", "#10b981", "#34d399", c.bg_app, c.bg_app,  "#047857", "#10b981"};
    for (int i = 0; i < 14; ++i)
        QCOMPARE(at(whole, centre_in(numbered<HeatmapCell>(page, QStringLiteral("heatmap_day_%1"), 14)[i], page)),
                 steps[i]);
}

void TestDashboardLook::periods_in_the_look_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("period");
    for (const bool dark : {true, false})
        for (const int period : {1, 2})
            QTest::newRow(
                qPrintable(QStringLiteral("%1 %2").arg(dark ? "dark" : "light", period == 1 ? "week" : "month")))
                << dark << period;
}

// The week and the month over the same two weeks: the period's figures are
// drawn in the look (the ring titles, the insights' colours).
void TestDashboardLook::periods_in_the_look()
{
    QFETCH(bool, dark);
    QFETCH(int, period);
    ShellWindow::Options options;
    options.real_storage = true;
    options.configure = [dark](ConfigManager &c) { c.set_is_dark_theme(dark); };
    ShellWindow sw(options);
    show_busy_day(sw);
    if (QTest::currentTestFailed())
        return;
    auto *page = sw.window->findChild<DashboardPage *>();
    auto *buttons = page->findChild<QButtonGroup *>(QStringLiteral("period_group"));
    QVERIFY(buttons);
    buttons->button(period)->click();
    QCoreApplication::processEvents();
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();

    const QImage whole = whole_page(sw, page);
    QVERIFY(!whole.isNull());
    const ColorTable &c = dark ? ThemeColors::DARK : ThemeColors::LIGHT;
    QFrame *card = page->findChild<LiveCard *>();
    QVERIFY(card);
    QCOMPARE(at(whole, card->mapTo(page, QPoint(8, 45))), c.bg_card);
    const QString folder = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    if (!folder.isEmpty())
        QVERIFY(whole.save(folder
                           + QStringLiteral("/dashboard_page_%1_%2.png")
                                 .arg(period == 1 ? "week" : "month", dark ? "dark" : "light")));
}

void TestDashboardLook::lower_cards_after_the_first_picture_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

// Started as the program starts (tracking stopped: the stored day), the
// window shows the upper cards first and the strip, the heat map and the
// timelines in the step after its first picture, without moving what is
// above them; once all has come it is the picture of a window whose cards
// were all built at once.
void TestDashboardLook::lower_cards_after_the_first_picture()
{
    QFETCH(bool, dark);
    auto options = [dark](bool lazy) {
        ShellWindow::Options o;
        o.real_storage = true;
        o.lazy_pages = lazy;
        o.configure = [dark](ConfigManager &c) {
            c.set_is_dark_theme(dark);
            c.set_projects(ConfigManager::json{{"Tempovia", {{"keywords", {"tempovia"}}, {"budget", 0}}}});
        };
        return o;
    };
    // Each window starts on an empty database: the same days stored in both.
    auto show = [](ShellWindow &sw) {
        seed(database_file());
        store_sessions(database_file(), {productive_session(iso(kToday, 7, 40), 5 * 3600)});
        sw.storage->set_reference_date(kToday);
        sw.context->set_clock(&sw.fakes.clock);
        sw.fakes.clock.advance(sw.fakes.clock.now().secs_to(LocalDateTime(kToday, QTime(15, 0), 0)));
        sw.window->resize(1200, 850);
        sw.window->show();
    };
    QImage at_once;
    {
        ShellWindow sw(options(false));
        // The look given again to the cards that exist: what the window did
        // when it built them all before it gave its look.
        sw.window->findChild<DashboardPage *>()->set_dark_charts(dark);
        show(sw);
        QVERIFY(QTest::qWaitForWindowExposed(sw.window.get()));
        at_once = settled_shot(sw);
        sw.context->set_clock(nullptr);
    }
    QVERIFY(!at_once.isNull());

    ShellWindow sw(options(true));
    show(sw);
    auto *page = sw.window->findChild<DashboardPage *>();
    QVERIFY(page);
    // Shown, not yet painted: the lower cards are not built.
    QVERIFY(!page->findChild<HeatmapCell *>());
    QVERIFY(!page->findChild<QWidget *>(QStringLiteral("timeline")));
    QVERIFY(QTest::qWaitForWindowExposed(sw.window.get()));
    auto *scroll = qobject_cast<QScrollArea *>(page->parentWidget()->parentWidget());
    QVERIFY(scroll);
    auto *live = page->findChild<LiveCard *>();
    const QRect live_before(live->mapTo(sw.window.get(), QPoint(0, 0)), live->size());
    const int page_width_before = page->width();
    QTRY_VERIFY(page->findChild<HeatmapCell *>());
    QVERIFY(page->findChild<QWidget *>(QStringLiteral("timeline")));
    QVERIFY(!page->findChild<QWidget *>(QStringLiteral("lower_cards_placeholder")));
    const QImage started = settled_shot(sw);
    // Nothing above moved: the scroll bar was there from the first picture.
    QCOMPARE(scroll->verticalScrollBar()->value(), 0);
    QCOMPARE(page->width(), page_width_before);
    QCOMPARE(QRect(live->mapTo(sw.window.get(), QPoint(0, 0)), live->size()), live_before);
    QVERIFY(!started.isNull());
    QVERIFY(started == at_once);
    // The stored day reached the lower cards too.
    const ColorTable &c = dark ? ThemeColors::DARK : ThemeColors::LIGHT;
    QCOMPARE(numbered<HeatmapCell>(page, QStringLiteral("heatmap_day_%1"), 14)[13]->styleSheet().section(';', 0, 0),
             QStringLiteral("background-color:#10b981"));
    QVERIFY(numbered<HeatmapCell>(page, QStringLiteral("heatmap_day_%1"), 14)[0]->styleSheet().contains(c.border));
    sw.context->set_clock(nullptr);
}

QTEST_MAIN(TestDashboardLook)
#include "test_dashboard_look.moc"
