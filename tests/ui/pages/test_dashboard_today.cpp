// Today's rings, metrics and insights, the checks and the tray line of the
// live pass, and the week and month view, on a real window over a seeded
// database, the real rules and real settings.
#include "core/current_stats.h"
#include "core/data_manager.h"
#include "support/query_fixture.h"
#include "support/shell_window.h"
#include "support/widget_lookup.h"
#include "ui/pages/dashboard/insights_card.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/pages/dashboard/focus_card.h"
#include "ui/pages/dashboard_page.h"
#include "ui/pages/dashboard_texts.h"
#include "ui/theme.h"
#include "ui/tray_manager.h"
#include "ui/widgets/circular_progress.h"
#include "utils/config_manager.h"

#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace dt = dashboard_texts;

namespace {

using json = ConfigManager::json;

// Monday 10 March 2025, 15:00 (goals 8, 8, 8, 8, 8, 0, 0 by default).
const QDate kMonday(2025, 3, 10);

QString iso(const QDate &date, int hour, int minute = 0)
{
    return LocalDateTime(date, QTime(hour, minute), 0).to_iso();
}

struct Dash
{
    explicit Dash(std::function<void(DataManager &)> seed = {}, std::function<void(ConfigManager &)> configure = {},
                  const LocalDateTime &now = LocalDateTime(kMonday, QTime(15, 0), 0))
        : sw([&] {
              ShellWindow::Options o;
              o.real_storage = true;
              o.real_classifier = true;
              o.configure = std::move(configure);
              if (seed)
                  o.seed = std::move(seed);
              return o;
          }())
    {
        page = sw.window->findChild<DashboardPage *>();
        sw.context->set_clock(&sw.fakes.clock);
        sw.fakes.clock.advance(sw.fakes.clock.now().secs_to(now));
        // The pass changes the page's widgets only while it is on screen.
        sw.window->show();
    }
    ~Dash() { sw.context->set_clock(nullptr); }

    // A pass and the storage reads it started (they redraw when done).
    void pass(const CurrentStats &stats)
    {
        sw.window->update_dashboard(stats);
        QVERIFY(sw.wait_for_jobs());
    }
    const ColorTable &c() const { return sw.context->colors(); }
    QString insights() const { return named<QLabel>(page, "lbl_insights")->text(); }
    // The insight text inside its one outer span.
    QString insight_lines() const
    {
        const QString prefix = "<span style='color:" + c().text_main + ";'>";
        const QString text = insights();
        if (!text.startsWith(prefix) || !text.endsWith("</span>"))
            return "not wrapped: " + text;
        return text.mid(prefix.size(), text.size() - prefix.size() - 7);
    }

    ShellWindow sw;
    DashboardPage *page = nullptr;
};

CurrentStats day(double prod, double unprod = 0, double efficiency = 0, double yesterday = 0)
{
    CurrentStats s;
    s.productive_time = prod;
    s.unproductive_time = unprod;
    s.efficiency = efficiency;
    s.yesterday_productive_sec = yesterday;
    return s;
}

} // namespace

class TestDashboardToday : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void period_goal_sec_data();
    void period_goal_sec();
    void shared_rules_at_their_bounds();
    void rings_and_goal_texts_data();
    void rings_and_goal_texts();
    void figures_from_storage_and_tooltips();
    void insights_data();
    void insights();
    void planning_and_lead_time_insights();
    void tray_line_and_checks();
    void week_keeps_the_today_widgets();
    void period_ranges_data();
    void period_ranges();
    void week_and_month_views();
    void today_without_a_record_and_with_one();
};

void TestDashboardToday::period_goal_sec_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<qint64>("goal");
    QTest::newRow("Monday to Sunday") << kMonday << kMonday.addDays(6) << qint64(144000);
    QTest::newRow("one Saturday") << kMonday.addDays(5) << kMonday.addDays(5) << qint64(0);
    QTest::newRow("start after the end") << kMonday.addDays(1) << kMonday << qint64(0);
    QTest::newRow("today alone") << kMonday << kMonday << qint64(28800);
    QTest::newRow("30 days up to a Monday") << kMonday.addDays(-29) << kMonday << qint64(21 * 28800);
    QTest::newRow("over a month end") << QDate(2025, 2, 27) << QDate(2025, 3, 3) << qint64(3 * 28800);
}

void TestDashboardToday::period_goal_sec()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    Dash d;
    QTEST(qint64(d.page->_calculate_period_goal_sec(start, end)), "goal");
}

void TestDashboardToday::shared_rules_at_their_bounds()
{
    ColorTable c;
    c.success = "S";
    c.error = "E";
    c.warning = "W";
    c.accent = "A";
    c.text_dim = "D";
    c.text_main = "M";
    for (auto [eff, colour] : std::vector<std::pair<int, QString>>{{74, "A"}, {75, "S"}, {39, "E"}, {40, "A"}})
        QCOMPARE(dt::efficiency_colour(eff, c), colour);
    for (auto [sw, colour] : std::vector<std::pair<int, QString>>{{20, "S"}, {21, "W"}, {50, "W"}, {51, "E"}})
        QCOMPARE(dt::unproductive_time(3725, sw, c),
                 (dt::Styled{"1ч 2м (" + QString::number(sw) + " раз)", "color:" + colour + ";font-size:24px;"}));
    for (auto [m, colour] : std::vector<std::pair<int, QString>>{{9, "E"}, {10, "A"}, {24, "A"}, {25, "S"}})
        QCOMPARE(dt::average_focus(m, c), (dt::Styled{QString::number(m) + " мин", "color:" + colour + ";font-size:26px;"}));
    QCOMPARE(dt::trend(5400, 3600, "|e", "n", c), (dt::Styled{"▲ +50.0|e", "color:S; font-size: 12px;"}));
    QCOMPARE(dt::trend(3600, 5400, "|e", "n", c), (dt::Styled{"▼ -33.3|e", "color:E; font-size: 12px;"}));
    QCOMPARE(dt::trend(3600, 3600, "|e", "n", c), (dt::Styled{"▼ 0.0|e", "color:E; font-size: 12px;"}));
    QCOMPARE(dt::trend(9999, 0, "|e", "n", c), (dt::Styled{"n", "color:D; font-size: 12px;"}));
    QCOMPARE(dt::trend(7, 8, "|e", "n", c).text, QString("▼ -12.5|e"));
    QCOMPARE(dt::one_decimal(0.25), QString("0.2"));
    QCOMPARE(dt::one_decimal(0.35), QString("0.3")); // 0.35 is just below a half
    // Top three, stable on ties; names escaped.
    const dt::Totals cats{{"a<b>", 60}, {"b", 7200}, {"c", 60}, {"d", 60}};
    QCOMPARE(dt::top_three_tooltip("T", cats), QString("<b>T</b><br>• b: 2ч 0м<br>• a&lt;b&gt;: 0ч 1м<br>• c: 0ч 1м<br>"));
    const dt::TopProject tp = dt::top_project({{"Первый & проект двадцать", 3700}, {"второй", 3700}}, "L: ");
    QCOMPARE(tp.text, QString("Первый & проект"));
    QCOMPARE(tp.tooltip, QString("<b>Первый &amp; проект двадцать</b><br>L: 1ч 1м"));
    QCOMPARE(dt::top_project({}, "L: ").text, QString("Нет данных"));
}

void TestDashboardToday::rings_and_goal_texts_data()
{
    QTest::addColumn<int>("day_offset"); // from Monday
    QTest::addColumn<double>("prod");
    QTest::addColumn<double>("efficiency");
    QTest::addColumn<int>("eff_value");
    QTest::addColumn<QString>("eff_colour"); // colour key or literal
    QTest::addColumn<int>("goal_value");
    QTest::addColumn<QString>("goal_colour");
    QTest::addColumn<QString>("to_goal");
    QTest::addColumn<QString>("to_goal_style");

    QTest::newRow("74.9 accent, half the goal") << 0 << 14400.0 << 74.9 << 74 << "accent" << 50 << "success"
                                                << "4ч 0м" << "color:{text_main};font-size:20px;";
    QTest::newRow("75.0 success, 99 % cut") << 0 << 28799.0 << 75.0 << 75 << "success" << 99 << "success"
                                            << "0ч 0м" << "color:{text_main};font-size:20px;";
    QTest::newRow("39.9 error, goal met") << 0 << 28800.0 << 39.9 << 39 << "error" << 100 << "#f59e0b"
                                          << "Цель достигнута! 🎉" << "color:{success};font-size:16px;";
    QTest::newRow("40 accent, 9 h 40 min") << 0 << 34800.0 << 40.0 << 40 << "accent" << 100 << "#f59e0b"
                                           << "Цель достигнута! 🎉" << "color:{success};font-size:16px;";
    QTest::newRow("Saturday, nothing yet") << 5 << 0.0 << 0.0 << 0 << "error" << 0 << "success"
                                           << "Выходной! 🌴" << "color:{success};font-size:18px;";
    QTest::newRow("Saturday, one second") << 5 << 1.0 << 100.0 << 100 << "success" << 100 << "#f59e0b"
                                          << "Выходной! 🌴" << "color:{success};font-size:18px;";
}

void TestDashboardToday::rings_and_goal_texts()
{
    QFETCH(int, day_offset);
    QFETCH(double, prod);
    QFETCH(double, efficiency);
    QFETCH(QString, eff_colour);
    QFETCH(QString, goal_colour);
    QFETCH(QString, to_goal_style);
    Dash d({}, {}, LocalDateTime(kMonday.addDays(day_offset), QTime(15, 0), 0));
    const auto colour = [&](QString key) {
        return key.startsWith('#') ? key : d.c().value(key.toStdString());
    };
    for (const char *key : {"text_main", "success"})
        to_goal_style.replace(QString("{%1}").arg(key), d.c().value(key));
    d.pass(day(prod, 0, efficiency));
    QTEST(int(named<CircularProgress>(d.page, "circular_progress")->value()), "eff_value");
    QCOMPARE(named<CircularProgress>(d.page, "circular_progress")->progress_color(), QColor(colour(eff_colour)));
    QTEST(int(named<CircularProgress>(d.page, "goal_progress_circle")->value()), "goal_value");
    QCOMPARE(named<CircularProgress>(d.page, "goal_progress_circle")->progress_color(), QColor(colour(goal_colour)));
    QCOMPARE(named<CircularProgress>(d.page, "goal_progress_circle")->title(), QString("ЦЕЛЬ ДНЯ"));
    QTEST(named<QLabel>(d.page, "lbl_time_to_goal")->text(), "to_goal");
    QCOMPARE(named<QLabel>(d.page, "lbl_time_to_goal")->styleSheet(), to_goal_style);
    QCOMPARE(named<QLabel>(d.page->findChild<InsightsCard *>(), "card_title")->text(), QString("💡 ИНСАЙТЫ ДНЯ"));
}

void TestDashboardToday::figures_from_storage_and_tooltips()
{
    // Today: 25 min of deep work, then a switch to social media and back.
    Dash d(
        [](DataManager &dm) {
            store_sessions(dm.db_name(), {productive_session(iso(kMonday, 9), 1500),
                                          unproductive_session(iso(kMonday, 10), 600),
                                          productive_session(iso(kMonday, 11), 1500)});
        },
        [](ConfigManager &c) {
            c.set_deep_work_categories(json::array({"разработка"}));
            c.set_deep_work_projects(json::array({"<Сайт>"}));
        });
    CurrentStats s = day(3000, 600, 83.3, 0);
    s.category_stats.add("разработка", 3000);
    s.category_stats.add("соцсети", 600);
    s.category_stats.add("бездействие", 9000);
    s.project_stats.add("<b>Сайт</b> клиента", 1800);
    d.pass(s);
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_time")->text(), QString("0ч 50м"));
    QCOMPARE(named<QLabel>(d.page, "lbl_unprod_time")->text(), QString("0ч 10м (1 раз)"));
    QCOMPARE(named<QLabel>(d.page, "lbl_unprod_time")->styleSheet(), "color:" + d.c().success + ";font-size:24px;");
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_time")->toolTip(),
             QString("<b>Топ продуктивных дел:</b><br>• разработка: 0ч 50м<br>"));
    QCOMPARE(named<QLabel>(d.page, "lbl_unprod_time")->toolTip(),
             QString("<b>Главные похитители времени:</b><br>• соцсети: 0ч 10м<br>"));
    QCOMPARE(named<QLabel>(d.page, "lbl_top_project")->text(), QString("<b>Сайт</b> кли"));
    QCOMPARE(named<QLabel>(d.page, "lbl_top_project")->textFormat(), Qt::PlainText);
    QCOMPARE(named<QLabel>(d.page, "lbl_top_project")->toolTip(),
             QString("<b>&lt;b&gt;Сайт&lt;/b&gt; клиента</b><br>Потрачено сегодня: 0ч 30м"));
    QCOMPARE(named<QLabel>(d.page, "lbl_avg_focus")->text(), QString("25 мин"));
    QCOMPARE(named<QLabel>(d.page, "lbl_avg_focus")->styleSheet(), "color:" + d.c().success + ";font-size:26px;");
    QCOMPARE(named<QLabel>(d.page, "lbl_longest_focus")->text(), QString("0ч 50м"));
    QCOMPARE(d.page->findChild<FocusCard *>()->toolTip(),
             QString("<b>Настройки Глубокой работы:</b><br>📂 Категории: разработка<br>🚀 Проекты: &lt;Сайт&gt;"));
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_trend")->text(), QString("Нет данных за вчера"));
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_trend")->styleSheet(), "color:" + d.c().text_dim + "; font-size: 12px;");

    // Empty lists keep the tooltips; no project empties the card's.
    CurrentStats idle = day(0, 0, 0, 3000);
    idle.category_stats.add("бездействие", 600);
    d.pass(idle);
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_time")->toolTip(),
             QString("<b>Топ продуктивных дел:</b><br>• разработка: 0ч 50м<br>"));
    QCOMPARE(named<QLabel>(d.page, "lbl_unprod_time")->toolTip(),
             QString("<b>Главные похитители времени:</b><br>• соцсети: 0ч 10м<br>"));
    QCOMPARE(named<QLabel>(d.page, "lbl_top_project")->text(), QString("Нет данных"));
    QCOMPARE(named<QLabel>(d.page, "lbl_top_project")->toolTip(), QString());
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_trend")->text(), QString("▼ -100.0% ко вчерашнему дню"));
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_trend")->styleSheet(), "color:" + d.c().error + "; font-size: 12px;");
}

void TestDashboardToday::insights_data()
{
    QTest::addColumn<CurrentStats>("stats");
    QTest::addColumn<int>("seeded_focus_sec"); // one productive session today
    QTest::addColumn<QString>("lines");        // {error}, {warning} stand for the colours

    QTest::newRow("nothing: the fall-back text") << day(0) << 0 << "Соберите больше данных для появления инсайтов.";
    QTest::newRow("59 s of focus: no line") << day(0) << 59 << "Соберите больше данных для появления инсайтов.";
    QTest::newRow("2 min of focus: both lines")
        << day(0) << 120
        << "🎯 Среднее время фокуса: <b>2 мин</b>.<br>⚠️ <b style='color:{error}'>Высокий расфокус:</b> Вы "
           "слишком часто переключаетесь!<br>";
    QTest::newRow("3 min of focus: no distraction") << day(0) << 180 << "🎯 Среднее время фокуса: <b>3 мин</b>.<br>";
    CurrentStats peak = day(0);
    peak.peak_hour = 0;
    peak.top_time_eater = "<evil>.exe";
    QTest::newRow("peak hour 0, escaped eater")
        << peak << 0 << "🔥 Пик продуктивности: <b>0:00 - 1:00</b>.<br>👾 Главный похититель времени: <b>&lt;Evil&gt;</b>.<br>";
    CurrentStats late = day(0);
    late.peak_hour = 23;
    late.top_time_eater = "";
    QTest::newRow("peak hour 23, empty eater") << late << 0 << "🔥 Пик продуктивности: <b>23:00 - 24:00</b>.<br>";
    QTest::newRow("9 h 36 min is no overwork") << day(34560, 0, 0, 34560) << 0
                                               << "📊 До вчерашнего рекорда осталось: <b>0ч 0м</b>.<br>";
    QTest::newRow("one second more is")
        << day(34561, 0, 0, 40000) << 0
        << "⚠️ <b style='color:{error}'>Переработка:</b> Вы превысили норму на 20%. Пора отдыхать!<br>📊 До "
           "вчерашнего рекорда осталось: <b>1ч 30м</b>.<br>";
    QTest::newRow("yesterday beaten") << day(3601, 0, 0, 3600) << 0
                                      << "📈 Вы уже побили вчерашний результат! Отличная работа.<br>";

    // No breaks: the entries of the last three hours (now 15:00).
    const auto entry = [](int h, int m, int end_h, int end_m, const QString &cat, std::optional<double> dur) {
        TimelineEntry e;
        e.start_time = LocalDateTime(kMonday, QTime(h, m), 0);
        e.end_time = LocalDateTime(kMonday, QTime(end_h, end_m), 0);
        e.category = cat;
        e.duration = dur;
        return e;
    };
    const QString no_break = "☕ <b style='color:{warning}'>Нет перерывов:</b> Вы работаете >3 часов без пауз. "
                             "Сделайте перерыв!<br>";
    CurrentStats busy = day(10801);
    busy.today_sessions = {entry(8, 0, 12, 0, "разработка", 14400), entry(12, 0, 14, 0, "разработка", 7200)};
    QTest::newRow("no break in three hours") << busy << 0 << no_break;
    CurrentStats just = busy;
    just.productive_time = 10800;
    QTest::newRow("exactly three hours of work") << just << 0 << "Соберите больше данных для появления инсайтов.";
    CurrentStats rested = busy;
    rested.today_sessions.push_back(entry(14, 0, 14, 5, "бездействие", 300));
    QTest::newRow("a break of 300 s") << rested << 0 << "Соберите больше данных для появления инсайтов.";
    CurrentStats short_idle = busy;
    short_idle.today_sessions.push_back(entry(14, 0, 14, 4, "бездействие", 299));
    QTest::newRow("299 s is no break") << short_idle << 0 << no_break;
    CurrentStats running_idle = busy;
    running_idle.today_sessions.push_back(entry(14, 0, 15, 0, "бездействие", std::nullopt));
    QTest::newRow("running idle without a duration") << running_idle << 0 << no_break;
    CurrentStats old = busy;
    old.today_sessions = {entry(8, 0, 12, 0, "разработка", 14400)};
    QTest::newRow("nothing ended in the last three hours") << old << 0
                                                           << "Соберите больше данных для появления инсайтов.";
}

void TestDashboardToday::insights()
{
    QFETCH(CurrentStats, stats);
    QFETCH(int, seeded_focus_sec);
    QFETCH(QString, lines);
    Dash d([&](DataManager &dm) {
        if (seeded_focus_sec > 0)
            store_sessions(dm.db_name(), {productive_session(iso(kMonday, 9), seeded_focus_sec)});
    });
    lines.replace("{error}", d.c().error).replace("{warning}", d.c().warning);
    d.pass(stats);
    QCOMPARE(d.insight_lines(), lines);
    QCOMPARE(d.insights().count("<span"), 1);
}

void TestDashboardToday::planning_and_lead_time_insights()
{
    // Three finished tasks, two of them over their estimates; the last one
    // finished sat on the board for 10 days with 2 h of work.
    Dash d([](DataManager &dm) {
        const auto task = [&](const QString &title, const QString &kw, std::int64_t est, std::int64_t spent,
                              const QString &done_at) {
            StoredTask t;
            t.title = title;
            t.keyword = kw;
            t.status = "done";
            t.estimate_sec = est;
            t.created_at = "2025-02-20T09:00:00";
            t.completed_at = done_at;
            store_task(dm.db_name(), t);
            StoredSession s = productive_session(iso(QDate(2025, 2, 25), 9), spent);
            s.task_hint = kw;
            store_sessions(dm.db_name(), {s});
        };
        task("Первая", "one", 3600, 7200, "2025-02-25T10:00:00");
        task("Вторая", "two", 3600, 7200, "2025-02-26T10:00:00");
        task("<Отчёт> за квартал", "three", 9000, 7200, "2025-03-02T10:00:00");
    });
    d.pass(day(0));
    QCOMPARE(d.insight_lines(),
             "⏱️ <b style='color:" + d.c().warning
                 + "'>Ошибка планирования:</b> Вы недооцениваете время в 66% задач. Закладывайте больше времени!<br>"
                   "🐢 <b style='color:"
                 + d.c().text_main
                 + "'>Иллюзия занятости:</b> Задача «&lt;Отчёт&gt; за квар...» висела на доске 10 дней, но чистого "
                   "времени вы потратили всего 2.0ч. Не откладывайте на потом!<br>");
}

void TestDashboardToday::tray_line_and_checks()
{
    Dash d({}, [](ConfigManager &c) {
        c.set_category_limits(json::parse(R"({"соцсети": {"limit_min": 10, "days": [0,1,2,3,4,5,6],
                                               "all_day": true, "start_time": "09:00", "end_time": "18:00"}})"));
    });
    CurrentStats s = day(7500, 0, 78.9);
    TimelineEntry e;
    e.start_time = LocalDateTime(kMonday, QTime(14, 0), 0);
    e.end_time = LocalDateTime(kMonday, QTime(14, 20), 0);
    e.duration = 1200;
    e.category = "соцсети";
    s.today_sessions = {e};
    d.pass(s);
    QCOMPARE(d.sw.tray_manager()->stat_action()->text(), QString("Продуктивно: 2ч 5м | КПД: 78%"));
    QCOMPARE(d.sw.tray_manager()->tray()->toolTip(), QString("Tempovia\nПродуктивно: 2ч 5м | КПД: 78%"));
    bool limit_alert = false;
    for (const auto &b : d.sw.balloons)
        limit_alert = limit_alert || b.text.contains("соцсети");
    QVERIFY(limit_alert);

    // With the week shown, neither the tray line nor the checks run.
    named<QButtonGroup>(d.page, "period_group")->button(1)->click();
    d.sw.balloons.clear();
    d.pass(day(9000, 0, 50));
    QCOMPARE(d.sw.tray_manager()->stat_action()->text(), QString("Продуктивно: 2ч 5м | КПД: 78%"));
    QVERIFY(d.sw.balloons.empty());
}

void TestDashboardToday::week_keeps_the_today_widgets()
{
    Dash d([](DataManager &dm) {
        store_sessions(dm.db_name(), {productive_session(iso(kMonday.addDays(-2), 9), 7200)});
    });
    d.pass(day(3600, 0, 90));
    named<QButtonGroup>(d.page, "period_group")->button(1)->click();
    // The figures the week shows where Today shows the day's.
    const auto shown = [&] {
        return QStringList{named<QLabel>(d.page, "lbl_prod_time")->text(),
                           named<QLabel>(d.page, "lbl_time_to_goal")->text(),
                           named<QLabel>(d.page, "lbl_insights")->text(),
                           named<QLabel>(d.page, "lbl_prod_trend")->text(),
                           named<CircularProgress>(d.page, "goal_progress_circle")->title(),
                           QString::number(named<CircularProgress>(d.page, "circular_progress")->value())};
    };
    const QStringList before = shown();
    QCOMPARE(before.at(0), QString("2ч 0м"));
    CurrentStats s = day(20000, 100, 10, 50);
    s.project_stats.add("Другой", 100);
    d.pass(s);
    QCOMPARE(shown(), before);
}

void TestDashboardToday::period_ranges_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("prev_start");
    QTest::addColumn<QDate>("prev_end");
    QTest::newRow("today") << 0 << kMonday << kMonday.addDays(-1) << kMonday.addDays(-1);
    QTest::newRow("week") << 1 << kMonday.addDays(-6) << kMonday.addDays(-13) << kMonday.addDays(-7);
    QTest::newRow("month") << 2 << kMonday.addDays(-29) << kMonday.addDays(-59) << kMonday.addDays(-30);
}

void TestDashboardToday::period_ranges()
{
    QFETCH(int, id);
    const auto r = DashboardPage::period_ranges(id, kMonday);
    QTEST(r.start, "start");
    QCOMPARE(r.end, kMonday);
    QTEST(r.prev_start, "prev_start");
    QTEST(r.prev_end, "prev_end");
}

void TestDashboardToday::week_and_month_views()
{
    // This week: 10 h of development (two projects), 1 h of social media
    // and idle time; the week before: 5 h. The month before: nothing.
    Dash d([](DataManager &dm) {
        std::vector<StoredSession> s;
        for (int i = 0; i < 5; ++i) {
            StoredSession p = productive_session(iso(kMonday.addDays(-i), 9), 7200);
            p.project = i < 3 ? "Альфа & Co" : "Бета";
            p.app_name = "code.exe";
            s.push_back(p);
        }
        s.push_back(unproductive_session(iso(kMonday.addDays(-1), 14), 3600));
        s.push_back(idle_session(iso(kMonday.addDays(-1), 16), 600));
        s.push_back(productive_session(iso(kMonday.addDays(-8), 9), 18000));
        dm.flush();
        store_sessions(dm.db_name(), s);
    });
    const ColorTable &c = d.c();

    named<QButtonGroup>(d.page, "period_group")->button(1)->click();
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_time")->text(), QString("10ч 0м"));
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_trend")->text(), QString("▲ +100.0% к прошлому периоду"));
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_trend")->styleSheet(), "color:" + c.success + "; font-size: 12px;");
    QCOMPARE(named<QLabel>(d.page, "lbl_time_to_goal")->text(), QString("30ч 0м"));
    QCOMPARE(named<CircularProgress>(d.page, "goal_progress_circle")->title(), QString("ЦЕЛЬ НЕДЕЛИ"));
    QCOMPARE(int(named<CircularProgress>(d.page, "goal_progress_circle")->value()), 25);
    QCOMPARE(named<CircularProgress>(d.page, "goal_progress_circle")->progress_color(), QColor(c.success));
    QCOMPARE(int(named<CircularProgress>(d.page, "circular_progress")->value()), 89); // 36000 of 40200
    QCOMPARE(named<CircularProgress>(d.page, "circular_progress")->progress_color(), QColor(c.success));
    QCOMPARE(named<QLabel>(d.page, "lbl_top_project")->text(), QString("Альфа & Co"));
    QCOMPARE(named<QLabel>(d.page, "lbl_top_project")->toolTip(),
             QString("<b>Альфа &amp; Co</b><br>Потрачено за период: 6ч 0м"));
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_time")->toolTip(),
             QString("<b>Топ продуктивных дел:</b><br>• разработка: 10ч 0м<br>"));
    QCOMPARE(named<QLabel>(d.page, "lbl_unprod_time")->toolTip(),
             QString("<b>Главные похитители времени:</b><br>• соцсети: 1ч 0м<br>"));
    QCOMPARE(named<QLabel>(d.page->findChild<InsightsCard *>(), "card_title")->text(), QString("💡 ИНСАЙТЫ НЕДЕЛИ"));
    QVERIFY2(d.insight_lines().startsWith("⚖️ В среднем <b>1.4ч</b> продуктивности в день.<br>"
                                          "🚀 Главный проект: <b>Альфа &amp; Co</b> (6ч).<br>"
                                          "💻 Главный инструмент: <b>"),
             qPrintable(d.insight_lines()));
    QVERIFY(d.page->findChild<FocusCard *>()->isVisibleTo(d.page));

    named<QButtonGroup>(d.page, "period_group")->button(2)->click();
    QCOMPARE(named<CircularProgress>(d.page, "goal_progress_circle")->title(), QString("ЦЕЛЬ МЕСЯЦА"));
    QCOMPARE(named<QLabel>(d.page->findChild<InsightsCard *>(), "card_title")->text(), QString("💡 ИНСАЙТЫ МЕСЯЦА"));
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_trend")->text(), QString("Нет данных для сравнения"));
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_time")->text(), QString("15ч 0м"));
    QCOMPARE(d.insight_lines(), QString("🏃 Марафон: <b>15 часов</b> сфокусированной работы!<br>"
                                        "⭐ Отличная дисциплина! Средний КПД: <b>92%</b>.<br>"
                                        "📂 Основной фокус месяца: <b>разработка</b>.<br>"));
    QCOMPARE(d.insights().count("<span"), 1);
}

void TestDashboardToday::today_without_a_record_and_with_one()
{
    Dash d([](DataManager &dm) {
        store_sessions(dm.db_name(), {productive_session(iso(kMonday, 9), 3600),
                                      productive_session(iso(kMonday.addDays(-1), 9), 7200)});
    });
    // No record yet: today against yesterday from storage, in the period's wording.
    named<QButtonGroup>(d.page, "period_group")->button(1)->click();
    named<QButtonGroup>(d.page, "period_group")->button(0)->click();
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_time")->text(), QString("1ч 0м"));
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_trend")->text(), QString("▼ -50.0% к прошлому периоду"));
    QCOMPARE(named<CircularProgress>(d.page, "goal_progress_circle")->title(), QString("ЦЕЛЬ ДНЯ"));
    QCOMPARE(named<QLabel>(d.page->findChild<InsightsCard *>(), "card_title")->text(), QString("💡 ИНСАЙТЫ ДНЯ"));
    QCOMPARE(d.insight_lines(), QString("Недостаточно данных за этот период."));

    // With a record: the live pass draws the day again in its own wording.
    d.pass(day(1800, 0, 50, 3600));
    named<QButtonGroup>(d.page, "period_group")->button(1)->click();
    named<QButtonGroup>(d.page, "period_group")->button(0)->click();
    QCoreApplication::processEvents();
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_time")->text(), QString("0ч 30м"));
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_trend")->text(), QString("▼ -50.0% ко вчерашнему дню"));
    QCOMPARE(named<QLabel>(d.page, "lbl_time_to_goal")->text(), QString("7ч 30м"));
}

QTEST_MAIN(TestDashboardToday)
#include "test_dashboard_today.moc"
