// The goals page and the dashboard's figures in both looks: a few pixels of
// the cards and of the two rings. With TEMPOVIA_SHOTS_DIR set, the goals page
// and the dashboard page are written there as goals_page_<look>.png and
// dashboard_rings_<look>.png.
#include "core/current_stats.h"
#include "core/data_manager.h"
#include "support/query_fixture.h"
#include "support/shell_window.h"
#include "support/widget_lookup.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/pages/dashboard_page.h"
#include "ui/pages/goals_page.h"
#include "ui/theme.h"
#include "ui/widgets/circular_progress.h"
#include "utils/config_manager.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QtTest>

namespace {

using json = ConfigManager::json;

const QDate kToday(2025, 3, 12); // a Wednesday

QString iso(const QDate &day, int hour, int minute = 0)
{
    return LocalDateTime(day, QTime(hour, minute), 0).to_iso();
}

QString at(const QImage &img, const QPoint &p) { return img.pixelColor(p).name(); }

// The whole page (the content of its scroll area) at the window's width.
QImage whole_page(ShellWindow &sw, QWidget *page, const QString &background)
{
    auto *scroll = qobject_cast<QScrollArea *>(page->parentWidget()->parentWidget());
    const int height = page->sizeHint().height();
    scroll->setMinimumHeight(height);
    sw.window->resize(1200, height + 80);
    QCoreApplication::processEvents();
    // On the page's background, which the scroll area paints.
    QImage img(page->size(), QImage::Format_RGB32);
    img.fill(QColor(background));
    page->render(&img);
    return img;
}

CurrentStats working_day()
{
    CurrentStats s;
    s.productive_time = 5 * 3600 + 25 * 60;
    s.unproductive_time = 55 * 60;
    s.total_time = s.productive_time + s.unproductive_time;
    s.efficiency = 85.5;
    s.yesterday_productive_sec = 4 * 3600;
    s.peak_hour = 10;
    s.top_time_eater = QStringLiteral("telegram.exe");
    s.category_stats.add(QStringLiteral("разработка"), 4 * 3600);
    s.category_stats.add(QStringLiteral("работа_офис"), 5100);
    s.category_stats.add(QStringLiteral("соцсети"), 55 * 60);
    s.project_stats.add(QStringLiteral("Tempovia"), 4 * 3600);
    s.project_stats.add(QStringLiteral("Сайт"), 5100);
    return s;
}

} // namespace

class TestGoalsLook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pages_in_the_look_data();
    void pages_in_the_look();
};

void TestGoalsLook::pages_in_the_look_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestGoalsLook::pages_in_the_look()
{
    QFETCH(bool, dark);
    ShellWindow::Options options;
    options.real_storage = true;
    options.real_classifier = true;
    options.configure = [dark](ConfigManager &c) {
        c.set_is_dark_theme(dark);
        c.set_daily_goals(json::array({8, 8, 6, 8, 6, 0, 0}));
        c.set_deep_work_categories(json::array({"разработка"}));
        c.set_category_limits(json::parse(R"({
            "соцсети": {"limit_min": 30, "days": [0,1,2,3,4], "all_day": true, "start_time": "09:00", "end_time": "18:00"},
            "игры": {"limit_min": 60, "days": [5,6], "all_day": false, "start_time": "18:00", "end_time": "23:00"},
            "видео_развлечения": {"limit_min": 45, "days": [0,1,2,3,4,5,6], "all_day": true, "start_time": "09:00", "end_time": "18:00"}
        })"));
    };
    options.seed = [](DataManager &dm) {
        store_sessions(dm.db_name(), {productive_session(iso(kToday, 8), 5400),
                                      unproductive_session(iso(kToday, 9, 35), 300),
                                      productive_session(iso(kToday, 9, 45), 3000),
                                      productive_session(iso(kToday, 11), 2700, QStringLiteral("работа_офис"))});
    };
    ShellWindow sw(options);
    sw.storage->set_reference_date(kToday);
    sw.context->set_clock(&sw.fakes.clock);
    sw.fakes.clock.advance(sw.fakes.clock.now().secs_to(LocalDateTime(kToday, QTime(15, 30), 0)));
    const ColorTable &c = dark ? ThemeColors::DARK : ThemeColors::LIGHT;
    const QString folder = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");

    sw.window->resize(1200, 850);
    sw.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(sw.window.get()));
    sw.window->update_dashboard(working_day());
    QVERIFY(sw.wait_for_jobs());
    QCoreApplication::processEvents();
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();

    auto *dashboard = sw.window->findChild<DashboardPage *>();
    const QImage dash = whole_page(sw, dashboard, c.bg_app);
    if (!folder.isEmpty())
        QVERIFY(dash.save(folder + QStringLiteral("/dashboard_rings_") + look + QStringLiteral(".png")));
    // The efficiency ring's arc at 12 o'clock is green, the goal ring's too
    // (5 h 25 min of a 6-hour goal).
    for (CircularProgress *ring : {named<CircularProgress>(dashboard, "circular_progress"),
                                   named<CircularProgress>(dashboard, "goal_progress_circle")}) {
        const QImage img = ring->grab().toImage();
        bool green = false;
        for (int y = 0; y < img.height() / 4 && !green; ++y)
            green = at(img, QPoint(img.width() / 2, y)) == QColor(c.success).name();
        QVERIFY2(green, qPrintable(ring->title()));
    }
    QCOMPARE(named<QLabel>(dashboard, "lbl_time_to_goal")->text(), QString("0ч 35м"));

    sw.window->findChild<QStackedWidget *>("pages")->setCurrentIndex(2);
    auto *goals = sw.window->findChild<GoalsPage *>();
    goals->limits_table->selectRow(1);
    goals->on_limit_selected();
    QCoreApplication::processEvents();
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    const QImage page = whole_page(sw, goals, c.bg_app);
    if (!folder.isEmpty())
        QVERIFY(page.save(folder + QStringLiteral("/goals_page_") + look + QStringLiteral(".png")));
    auto *card = goals->limits_table->parentWidget();
    QCOMPARE(at(page, card->mapTo(goals, QPoint(8, 8))), c.bg_card);
    // The hours box shows its suffix beside the step buttons.
    QCOMPARE(goals->goal_day_spins[0]->findChild<QLineEdit *>()->width() >=
                 goals->goal_day_spins[0]->fontMetrics().horizontalAdvance("24 ч"), true);
    QCOMPARE(goals->limits_table->rowCount(), 3);
}

QTEST_MAIN(TestGoalsLook)
#include "test_goals_look.moc"
