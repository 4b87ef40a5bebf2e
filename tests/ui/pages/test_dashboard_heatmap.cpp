// The dashboard's heat map on a seeded database: the colour steps at their
// bounds, the tooltips, the cursor, one drill-down per press however many
// refreshes ran; the two drill-downs into the analytics page's journal.
#include "core/data_manager.h"
#include "support/query_fixture.h"
#include "support/shell_window.h"
#include "support/storage_support.h"
#include "support/widget_lookup.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/pages/analytics_page.h"
#include "ui/pages/dashboard_page.h"
#include "ui/pages/dashboard_texts.h"
#include "ui/theme.h"
#include "ui/widgets/heatmap_cell.h"
#include "utils/config_manager.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QLabel>
#include <QStackedWidget>
#include <QtTest>

namespace {

// Today for the page's clock and for storage's date windows.
const QDate kToday(2025, 3, 10);

QString iso(const QDate &day, int hour)
{
    return QDateTime(day, QTime(hour, 0)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

struct HeatWindow
{
    // `lazy`: the pages built as the program builds them (the analytics page
    // once the window is on screen or first asked for).
    explicit HeatWindow(bool dark = true, bool lazy = false) : sw(options(dark, lazy))
    {
        sw.storage->set_reference_date(kToday);
        sw.context->set_clock(&sw.fakes.clock);
        page = sw.window->findChild<DashboardPage *>();
    }
    ~HeatWindow() { sw.context->set_clock(nullptr); }

    static ShellWindow::Options options(bool dark, bool lazy)
    {
        ShellWindow::Options o;
        o.real_storage = true;
        o.lazy_pages = lazy;
        o.configure = [dark](ConfigManager &c) { c.set_is_dark_theme(dark); };
        return o;
    }
    // The background colour of a cell's style sheet.
    QString colour(int i) const
    {
        const QString style = numbered<HeatmapCell>(page, QStringLiteral("heatmap_day_%1"), 14)[i]->styleSheet();
        return style.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 1);
    }
    int log_count(const QString &start) const { return sw.log_lines().filter(start).size(); }

    ShellWindow sw;
    DashboardPage *page = nullptr;
};

} // namespace

class TestDashboardHeatmap : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void colour_steps_at_their_bounds_data();
    void colour_steps_at_their_bounds();
    void tooltip_texts_data();
    void tooltip_texts();
    void seeded_days_cursor_and_today();
    void no_storage_leaves_the_cells_plain();
    void one_drilldown_per_press_after_many_refreshes();
    void day_drilldown_shows_that_day();
    void category_drilldown_range_follows_the_period_data();
    void category_drilldown_range_follows_the_period();
    void category_drilldown_filters_or_searches();
    void pie_slice_opens_the_category();
    void drilldowns_build_the_analytics_page_data();
    void drilldowns_build_the_analytics_page();
};

void TestDashboardHeatmap::colour_steps_at_their_bounds_data()
{
    QTest::addColumn<qint64>("productive_sec");
    QTest::addColumn<QString>("colour"); // "bg_app": the look's own
    QTest::newRow("nothing") << qint64(0) << "bg_app";
    QTest::newRow("359 s") << qint64(359) << "bg_app";
    QTest::newRow("360 s") << qint64(360) << "#064e3b";
    QTest::newRow("just under 2 h") << qint64(7199) << "#064e3b";
    QTest::newRow("2 h") << qint64(7200) << "#047857";
    QTest::newRow("just under 4 h") << qint64(14399) << "#047857";
    QTest::newRow("4 h") << qint64(14400) << "#10b981";
    QTest::newRow("just under 6 h") << qint64(21599) << "#10b981";
    QTest::newRow("6 h") << qint64(21600) << "#34d399";
    QTest::newRow("a whole day") << qint64(86400) << "#34d399";
}

void TestDashboardHeatmap::colour_steps_at_their_bounds()
{
    QFETCH(qint64, productive_sec);
    QFETCH(QString, colour);
    for (const ColorTable *c : {&ThemeColors::DARK, &ThemeColors::LIGHT})
        QCOMPARE(dashboard_texts::heat_colour(productive_sec, c->bg_app),
                 colour == QLatin1String("bg_app") ? c->bg_app : colour);
}

void TestDashboardHeatmap::tooltip_texts_data()
{
    QTest::addColumn<QString>("date_line");
    QTest::addColumn<qint64>("productive_sec");
    QTest::addColumn<qint64>("total_sec");
    QTest::addColumn<QString>("tooltip");
    const QString hint = QStringLiteral("\nНажмите для просмотра журнала");
    QTest::newRow("2.5 of 3.5 h") << "2025-03-01" << qint64(9000) << qint64(12600)
                                  << "2025-03-01\nПродуктивно: 2ч 30м\nВсего: 3.5ч | КПД: 71%" + hint;
    QTest::newRow("nothing at all") << "Сегодня" << qint64(0) << qint64(0)
                                    << "Сегодня\nПродуктивно: 0ч 0м\nВсего: 0.0ч | КПД: 0%" + hint;
    QTest::newRow("359 s") << "2025-03-02" << qint64(359) << qint64(359)
                           << "2025-03-02\nПродуктивно: 0ч 5м\nВсего: 0.1ч | КПД: 100%" + hint;
    QTest::newRow("3599 s") << "2025-03-03" << qint64(3599) << qint64(7200)
                            << "2025-03-03\nПродуктивно: 0ч 59м\nВсего: 2.0ч | КПД: 50%" + hint;
    // Halves go to the even neighbour: 0.25 h shows as 0.2, 62.5 % as 62 %.
    QTest::newRow("halves") << "2025-03-04" << qint64(112) << qint64(900)
                            << "2025-03-04\nПродуктивно: 0ч 1м\nВсего: 0.2ч | КПД: 12%" + hint;
    QTest::newRow("5/8 is 62 %") << "2025-03-05" << qint64(5625) << qint64(9000)
                                 << "2025-03-05\nПродуктивно: 1ч 33м\nВсего: 2.5ч | КПД: 62%" + hint;
}

void TestDashboardHeatmap::tooltip_texts()
{
    QFETCH(QString, date_line);
    QFETCH(qint64, productive_sec);
    QFETCH(qint64, total_sec);
    QFETCH(QString, tooltip);
    QCOMPARE(dashboard_texts::heat_tooltip(date_line, productive_sec, total_sec), tooltip);
}

void TestDashboardHeatmap::seeded_days_cursor_and_today()
{
    for (bool dark : {true, false}) {
        HeatWindow w(dark);
        const ColorTable &c = dark ? ThemeColors::DARK : ThemeColors::LIGHT;
        // Day i (0 oldest) gets its own amount of productive time plus half
        // an hour of something else; days 3 and 4 stay empty.
        const std::int64_t productive[14] = {359, 360, 7199, 0, 0, 7200, 14400, 21600, 9000, 1, 3599, 14399, 21599, 5400};
        std::vector<StoredSession> sessions;
        for (int i = 0; i < 14; ++i) {
            if (i == 3 || i == 4)
                continue;
            const QDate day = kToday.addDays(i - 13);
            if (productive[i] > 0)
                sessions.push_back(productive_session(iso(day, 8), productive[i]));
            sessions.push_back(unproductive_session(iso(day, 20), 1800));
        }
        store_sessions(database_file(), sessions);
        w.page->update_heatmap();
        QVERIFY(w.sw.wait_for_jobs());

        for (int i = 0; i < 14; ++i) {
            HeatmapCell *cell = numbered<HeatmapCell>(w.page, QStringLiteral("heatmap_day_%1"), 14)[i];
            const QDate day = kToday.addDays(i - 13);
            const bool empty = i == 3 || i == 4;
            const std::int64_t prod = empty ? 0 : productive[i];
            const std::int64_t total = empty ? 0 : prod + 1800;
            QCOMPARE(w.colour(i), dashboard_texts::heat_colour(prod, c.bg_app));
            QCOMPARE(cell->styleSheet(), "background-color:" + dashboard_texts::heat_colour(prod, c.bg_app)
                                             + ";border-radius:4px;border:1px solid " + c.border + ";");
            const QString date_line = i == 13 ? QStringLiteral("Сегодня") : day.toString(Qt::ISODate);
            QCOMPARE(cell->toolTip(), dashboard_texts::heat_tooltip(date_line, prod, total));
            QCOMPARE(cell->cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(cell->target_date(), day.toString(Qt::ISODate));
        }
        QCOMPARE(w.colour(0), c.bg_app);
        QCOMPARE(w.colour(1), QStringLiteral("#064e3b"));
        QCOMPARE(w.colour(5), QStringLiteral("#047857"));
        QCOMPARE(w.colour(6), QStringLiteral("#10b981"));
        QCOMPARE(w.colour(7), QStringLiteral("#34d399"));
        QVERIFY(numbered<HeatmapCell>(w.page, QStringLiteral("heatmap_day_%1"), 14)[13]->toolTip().startsWith(
            QStringLiteral("Сегодня\nПродуктивно: 1ч 30м")));
        QVERIFY(numbered<HeatmapCell>(w.page, QStringLiteral("heatmap_day_%1"), 14)[12]->toolTip().startsWith(
            QStringLiteral("2025-03-09\n")));

        // The next day (the clock and storage move on): the map shifts left.
        w.sw.fakes.clock.advance(24 * 3600);
        w.sw.storage->set_reference_date(kToday.addDays(1));
        w.page->update_heatmap();
        QVERIFY(w.sw.wait_for_jobs());
        QVERIFY(numbered<HeatmapCell>(w.page, QStringLiteral("heatmap_day_%1"), 14)[12]->toolTip().startsWith(
            QStringLiteral("2025-03-10\nПродуктивно: 1ч 30м")));
        QVERIFY(numbered<HeatmapCell>(w.page, QStringLiteral("heatmap_day_%1"), 14)[13]->toolTip().startsWith(
            QStringLiteral("Сегодня\nПродуктивно: 0ч 0м")));
        QCOMPARE(w.colour(0), QStringLiteral("#064e3b"));
    }
}

void TestDashboardHeatmap::no_storage_leaves_the_cells_plain()
{
    ShellWindow sw;
    QVERIFY(!sw.context->storage());
    auto *page = sw.window->findChild<DashboardPage *>();
    const QString plain = numbered<HeatmapCell>(page, QStringLiteral("heatmap_day_%1"), 14)[0]->styleSheet();
    page->update_heatmap();
    for (HeatmapCell *cell : numbered<HeatmapCell>(page, QStringLiteral("heatmap_day_%1"), 14)) {
        QCOMPARE(cell->styleSheet(), plain);
        QVERIFY(cell->toolTip().isEmpty());
        QVERIFY(cell->target_date().isEmpty());
    }
    // A press on a plain cell opens nothing.
    QTest::mouseClick(numbered<HeatmapCell>(page, QStringLiteral("heatmap_day_%1"), 14)[5], Qt::LeftButton);
    QVERIFY(sw.log_lines().filter(QStringLiteral("Показан журнал")).isEmpty());
}

void TestDashboardHeatmap::one_drilldown_per_press_after_many_refreshes()
{
    HeatWindow w;
    for (int i = 0; i < 25; ++i)
        w.page->update_heatmap();
    QVERIFY(w.sw.wait_for_jobs());
    auto *stack = w.sw.window->findChild<QStackedWidget *>(QStringLiteral("pages"));
    QCOMPARE(stack->currentIndex(), 0);
    QTest::mouseClick(numbered<HeatmapCell>(w.page, QStringLiteral("heatmap_day_%1"), 14)[10], Qt::LeftButton);
    QCOMPARE(w.sw.log_lines().filter(QStringLiteral("📅 Показан журнал за ")),
             QStringList{QStringLiteral("📅 Показан журнал за 2025-03-07")});
    QCOMPARE(stack->currentIndex(), 1);
    // Any button presses; the binding follows the day a cell shows now.
    w.sw.fakes.clock.advance(24 * 3600);
    w.sw.storage->set_reference_date(kToday.addDays(1));
    w.page->update_heatmap();
    QVERIFY(w.sw.wait_for_jobs());
    QTest::mouseClick(numbered<HeatmapCell>(w.page, QStringLiteral("heatmap_day_%1"), 14)[10], Qt::RightButton);
    QCOMPARE(w.sw.log_lines().filter(QStringLiteral("📅 Показан журнал за ")),
             (QStringList{QStringLiteral("📅 Показан журнал за 2025-03-07"),
                          QStringLiteral("📅 Показан журнал за 2025-03-08")}));
}

void TestDashboardHeatmap::day_drilldown_shows_that_day()
{
    HeatWindow w;
    store_sessions(w.sw.storage->db_name(), {productive_session(iso(kToday, 9), 600),
                                             productive_session(iso(kToday.addDays(-3), 9), 600, "видео")});
    AnalyticsPage *analytics = w.sw.window->findChild<AnalyticsPage *>();
    analytics->load_journal();
    analytics->filter_cat_combo->setCurrentText(QStringLiteral("видео"));
    analytics->search_journal_input->setText(QStringLiteral("что-то"));
    w.page->update_heatmap();
    QVERIFY(w.sw.wait_for_jobs());
    const QStringList before = w.sw.log_lines();
    QTest::mouseClick(numbered<HeatmapCell>(w.page, QStringLiteral("heatmap_day_%1"), 14)[13], Qt::LeftButton);
    // The journal's own load line, then the drill-down's.
    QCOMPARE(w.sw.log_lines().mid(before.size()),
             (QStringList{"Журнал загружен: 1 записей за 2025-03-10 — 2025-03-10",
                          "📅 Показан журнал за 2025-03-10"}));
    auto *stack = w.sw.window->findChild<QStackedWidget *>(QStringLiteral("pages"));
    QCOMPARE(stack->currentIndex(), 1);
    QCOMPARE(w.sw.window->findChild<QLabel *>(QStringLiteral("page_title"))->text(), QStringLiteral("Аналитика"));
    QVERIFY(w.sw.menu_group()->button(1)->isChecked());
    // That one day, every category, no search.
    QCOMPARE(analytics->date_from->date(), kToday);
    QCOMPARE(analytics->date_to->date(), kToday);
    QCOMPARE(analytics->filter_cat_combo->currentIndex(), 0);
    QVERIFY(analytics->search_journal_input->text().isEmpty());
    QCOMPARE(analytics->lbl_log_count->text(), QStringLiteral("Показано: 1 из 1"));
}

void TestDashboardHeatmap::category_drilldown_range_follows_the_period_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("first");
    QTest::newRow("today") << 0 << "2025-03-10";
    QTest::newRow("week") << 1 << "2025-03-04";
    QTest::newRow("month") << 2 << "2025-02-09";
}

void TestDashboardHeatmap::category_drilldown_range_follows_the_period()
{
    QFETCH(int, period);
    QFETCH(QString, first);
    HeatWindow w;
    named<QButtonGroup>(w.page, "period_group")->button(period)->click();
    const QStringList before = w.sw.log_lines();
    w.page->_drilldown_category(QStringLiteral("соцсети"));
    QCOMPARE(w.sw.log_lines().mid(before.size()),
             (QStringList{"Журнал загружен: 0 записей за " + first + " — 2025-03-10",
                          "🔍 Показана категория «соцсети»"}));
    auto *stack = w.sw.window->findChild<QStackedWidget *>(QStringLiteral("pages"));
    QCOMPARE(stack->currentIndex(), 1);
    QVERIFY(w.sw.menu_group()->button(1)->isChecked());
    AnalyticsPage *analytics = w.sw.window->findChild<AnalyticsPage *>();
    QCOMPARE(analytics->date_from->date().toString(Qt::ISODate), first);
    QCOMPARE(analytics->date_to->date(), kToday);
}

void TestDashboardHeatmap::category_drilldown_filters_or_searches()
{
    HeatWindow w;
    store_sessions(w.sw.storage->db_name(), {productive_session(iso(kToday, 9), 600, "соцсети"),
                                             productive_session(iso(kToday, 10), 600, "разработка")});
    named<QButtonGroup>(w.page, "period_group")->button(0)->click();
    AnalyticsPage *analytics = w.sw.window->findChild<AnalyticsPage *>();

    // A category of the loaded rows is chosen in the filter; the search stays.
    w.page->_drilldown_category(QStringLiteral("соцсети"));
    QCOMPARE(analytics->filter_cat_combo->currentText(), QStringLiteral("соцсети"));
    QVERIFY(analytics->search_journal_input->text().isEmpty());
    QCOMPARE(analytics->lbl_log_count->text(), QStringLiteral("Показано: 1 из 2"));

    // One none of them has (case counts) goes into the search; the filter keeps its choice.
    w.page->_drilldown_category(QStringLiteral("Разработка"));
    QCOMPARE(analytics->search_journal_input->text(), QStringLiteral("Разработка"));
    QCOMPARE(analytics->filter_cat_combo->currentText(), QStringLiteral("соцсети"));
    QCOMPARE(analytics->lbl_log_count->text(), QStringLiteral("Показано: 0 из 2"));
}

void TestDashboardHeatmap::pie_slice_opens_the_category()
{
    HeatWindow w;
    store_sessions(w.sw.storage->db_name(), {productive_session(iso(kToday, 9), 600, "соцсети")});
    AnalyticsPage *analytics = w.sw.window->findChild<AnalyticsPage *>();
    analytics->load_journal();
    auto *pie = qobject_cast<QPieSeries *>(analytics->chart_pie_view->chart()->series().value(0));
    QVERIFY(pie && pie->count() == 1);
    Q_EMIT pie->slices()[0]->clicked();
    QCOMPARE(w.log_count(QStringLiteral("🔍 Показана категория «соцсети»")), 1);
    QCOMPARE(w.sw.window->findChild<QStackedWidget *>(QStringLiteral("pages"))->currentIndex(), 1);
    QCOMPARE(analytics->filter_cat_combo->currentText(), QStringLiteral("соцсети"));
}

void TestDashboardHeatmap::drilldowns_build_the_analytics_page_data()
{
    // Before the window was ever on screen the analytics page does not
    // exist: either drill-down builds it and shows it as it would a page
    // built before.
    QTest::addColumn<bool>("by_day");
    QTest::newRow("a day of the heat map") << true;
    QTest::newRow("a category") << false;
}

void TestDashboardHeatmap::drilldowns_build_the_analytics_page()
{
    QFETCH(bool, by_day);
    HeatWindow w(true, true);
    store_sessions(w.sw.storage->db_name(), {productive_session(iso(kToday, 9), 600, "соцсети"),
                                             productive_session(iso(kToday.addDays(-3), 9), 600, "видео")});
    QVERIFY(!w.sw.window->built_page(MainWindow::PAGE_ANALYTICS));
    w.page->update_heatmap();
    QVERIFY(w.sw.wait_for_jobs());
    if (!by_day) // the week: both sessions in the journal
        named<QButtonGroup>(w.page, "period_group")->button(1)->click();
    w.sw.window->log_msg(QStringLiteral("до журнала"));
    if (by_day)
        QTest::mouseClick(numbered<HeatmapCell>(w.page, QStringLiteral("heatmap_day_%1"), 14)[13], Qt::LeftButton);
    else
        w.page->_drilldown_category(QStringLiteral("соцсети"));

    auto *analytics = qobject_cast<AnalyticsPage *>(w.sw.window->built_page(MainWindow::PAGE_ANALYTICS));
    QVERIFY(analytics);
    QCOMPARE(analytics, w.sw.window->findChild<AnalyticsPage *>());
    // The line written before the page, the journal's load, the drill-down's.
    const QString range = by_day ? "2025-03-10 — 2025-03-10" : "2025-03-04 — 2025-03-10";
    // (The tracker thread's start line may come at any turn of the loop.)
    const QStringList lines = w.sw.log_lines().filter(QRegularExpression(QStringLiteral("^(?!🚀)")));
    QCOMPARE(lines,
             (QStringList{"до журнала", "Журнал загружен: " + QString::number(by_day ? 1 : 2) + " записей за " + range,
                          by_day ? "📅 Показан журнал за 2025-03-10" : "🔍 Показана категория «соцсети»"}));
    auto *stack = w.sw.window->findChild<QStackedWidget *>(QStringLiteral("pages"));
    QCOMPARE(stack->currentIndex(), 1);
    QCOMPARE(w.sw.window->findChild<QLabel *>(QStringLiteral("page_title"))->text(), QStringLiteral("Аналитика"));
    QVERIFY(w.sw.menu_group()->button(1)->isChecked());
    QCOMPARE(analytics->lbl_log_count->text(), by_day ? QStringLiteral("Показано: 1 из 1") : QStringLiteral("Показано: 1 из 2"));
    // The first load started with the page finds nothing to replace: what
    // the drill-down loaded stays.
    QVERIFY(w.sw.wait_for_jobs());
    QCoreApplication::processEvents();
    QCOMPARE(analytics->date_from->date().toString(Qt::ISODate), range.left(10));
    QCOMPARE(w.sw.log_lines().filter(QStringLiteral("Журнал загружен")).size(), 1);
}

QTEST_MAIN(TestDashboardHeatmap)
#include "test_dashboard_heatmap.moc"
