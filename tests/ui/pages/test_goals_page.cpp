// The goals page on a real window: the goals and limits written to the real
// settings (config.json read back, key order included), the table, the
// editor, the alerts re-armed, and what a hand-edited file shows.
#include "core/category_rename.h"
#include "core/classifier.h"
#include "core/current_stats.h"
#include "core/rule_table.h"
#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "support/test_files.h"
#include "support/widget_lookup.h"
#include "ui/app_context.h"
#include "ui/category_limit_alerts.h"
#include "ui/main_window.h"
#include "ui/pages/dashboard_page.h"
#include "ui/pages/goals_page.h"
#include "ui/widgets/circular_progress.h"
#include "utils/config_manager.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QtTest>

namespace {

using json = ConfigManager::json;

struct GoalsFixture
{
    explicit GoalsFixture(std::function<void(ConfigManager &)> configure = {})
        : w([&] {
              ShellWindow::Options o;
              o.configure = std::move(configure);
              o.real_classifier = true;
              return o;
          }())
    {
        page = w.window->findChild<GoalsPage *>();
        dashboard = w.window->findChild<DashboardPage *>();
        w.context->set_clock(&w.fakes.clock);
        w.script();
        // The lines of the start (the tracker thread's comes queued) are not the page's.
        QTest::qWaitFor([this] { return w.log_lines().contains(QStringLiteral("🚀 Фоновый поток трекера запущен")); });
        start_lines_ = w.log_lines().size();
    }
    // The log pane's lines since the start.
    QStringList lines() const { return w.log_lines().mid(start_lines_); }
    ~GoalsFixture() { w.context->set_clock(nullptr); }

    void set_now(const LocalDateTime &t) { w.fakes.clock.advance(w.fakes.clock.now().secs_to(t)); }

    QByteArray file() const { return read_bytes(w.config->config_path()); }
    json stored(const char *key) const { return json::parse(file().toStdString()).at(key); }
    QStringList row(int r) const { return table_row(page->limits_table, r, 4); }
    QPushButton *button(const QString &text) const { return button_with_text(page, text); }
    void click_row(int r)
    {
        QTableWidget *t = page->limits_table;
        t->show();
        const QRect cell = t->visualRect(t->model()->index(r, 0));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void set_days(const QList<int> &days)
    {
        for (int d = 0; d < 7; ++d)
            page->day_checkboxes[d]->setChecked(days.contains(d));
    }
    // How many times config.json was rewritten since the last call.
    int writes()
    {
        const QByteArray now = file();
        const int changed = now != last_ ? 1 : 0;
        last_ = now;
        return changed;
    }

    ShellWindow w;
    GoalsPage *page = nullptr;
    DashboardPage *dashboard = nullptr;
    QByteArray last_;
    qsizetype start_lines_ = 0;
};

json limits_three()
{
    return json::parse(R"({
        "игры": {"limit_min": 30, "days": [5, 6], "all_day": true, "start_time": "09:00", "end_time": "18:00"},
        "соцсети": {"limit_min": 45, "days": [0, 1, 2, 3, 4], "all_day": false, "start_time": "10:00", "end_time": "17:30"},
        "видео": {"limit_min": 60}
    })");
}

} // namespace

class TestGoalsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void building_shows_the_goals_and_writes_nothing();
    void each_change_writes_all_seven_goals_and_redraws_the_period();
    void hand_edited_goals_show_sensible_values();
    void limits_table_from_odd_records();
    void loading_a_row();
    void loading_a_row_of_a_category_missing_from_the_combo();
    void save_limit_data();
    void save_limit();
    void save_refused_data();
    void save_refused();
    void save_rearms_the_alerts();
    void delete_limit();
    void renamed_category_shows_and_saves_under_its_new_name();
};

void TestGoalsPage::building_shows_the_goals_and_writes_nothing()
{
    GoalsFixture g([](ConfigManager &c) { c.set_daily_goals(json::array({6, 0, 8, 30, 8, 0, 2})); });
    const QList<bool> checked{true, false, true, true, true, false, true};
    const QList<int> hours{6, 8, 8, 24, 8, 8, 2};
    for (int d = 0; d < 7; ++d) {
        QCOMPARE(g.page->goal_day_chks[d]->isChecked(), checked[d]);
        QCOMPARE(g.page->goal_day_spins[d]->value(), hours[d]);
        QCOMPARE(g.page->goal_day_spins[d]->isEnabled(), checked[d]);
        QCOMPARE(g.page->goal_day_chks[d]->text(), GoalsPage::DAY_NAMES[d]);
    }
    // A second page built over the same settings writes nothing either.
    const QByteArray before = g.file();
    GoalsPage again(*g.w.context);
    QCOMPARE(g.file(), before);
    QCOMPARE(g.stored("daily_goals"), json::parse("[6,0,8,30,8,0,2]"));
    // The editor's fresh state.
    QVERIFY(g.page->chk_all_day->isChecked());
    QVERIFY(!g.page->time_start->isEnabled());
    QCOMPARE(g.page->time_start->time(), QTime(9, 0));
    QCOMPARE(g.page->time_end->time(), QTime(18, 0));
    QCOMPARE(g.page->spin_limit_min->value(), 1);
    QCOMPARE(g.page->combo_limit_cat->currentText(), g.w.classifier->category_patterns()->names().first());
}

void TestGoalsPage::each_change_writes_all_seven_goals_and_redraws_the_period()
{
    GoalsFixture g; // defaults 8, 8, 8, 8, 8, 0, 0
    g.set_now(LocalDateTime(QDate(2025, 3, 15), QTime(12, 0))); // a Saturday
    // The week is shown: the goal gauge follows the goals at once.
    named<QButtonGroup>(g.dashboard, "period_group")->button(1)->click();
    QCOMPARE(named<QLabel>(g.dashboard, "lbl_time_to_goal")->text(), QString("40ч 0м"));
    g.writes();

    // Checking Saturday enables its box before the goals are written.
    QObject::connect(g.page->goal_day_chks[5], &QCheckBox::toggled, [&] {
        QVERIFY(g.page->goal_day_spins[5]->isEnabled());
    });
    g.page->goal_day_chks[5]->setChecked(true);
    QCOMPARE(g.writes(), 1);
    QCOMPARE(g.stored("daily_goals"), json::parse("[8,8,8,8,8,8,0]"));
    QTRY_COMPARE(named<QLabel>(g.dashboard, "lbl_time_to_goal")->text(), QString("48ч 0м"));
    QCOMPARE(named<CircularProgress>(g.dashboard, "goal_progress_circle")->title(), QString("ЦЕЛЬ НЕДЕЛИ"));

    g.page->goal_day_spins[5]->setValue(3);
    QCOMPARE(g.writes(), 1);
    QCOMPARE(g.stored("daily_goals"), json::parse("[8,8,8,8,8,3,0]"));

    // Unchecking stores 0, keeps the number and disables the box; checking
    // again stores the number again.
    g.page->goal_day_chks[0]->setChecked(false);
    QCOMPARE(g.stored("daily_goals"), json::parse("[0,8,8,8,8,3,0]"));
    QCOMPARE(g.page->goal_day_spins[0]->value(), 8);
    QVERIFY(!g.page->goal_day_spins[0]->isEnabled());
    g.page->goal_day_chks[0]->setChecked(true);
    QCOMPARE(g.stored("daily_goals"), json::parse("[8,8,8,8,8,3,0]"));
    QTRY_COMPARE(named<QLabel>(g.dashboard, "lbl_time_to_goal")->text(), QString("43ч 0м"));
}

void TestGoalsPage::hand_edited_goals_show_sensible_values()
{
    GoalsFixture g([](ConfigManager &c) { c.set("daily_goals", json::parse(R"([5, "x", -2, 7.9])")); });
    const QList<bool> checked{true, false, false, true, false, false, false};
    const QList<int> hours{5, 8, 8, 7, 8, 8, 8};
    for (int d = 0; d < 7; ++d) {
        QCOMPARE(g.page->goal_day_chks[d]->isChecked(), checked[d]);
        QCOMPARE(g.page->goal_day_spins[d]->value(), hours[d]);
    }
    QCOMPARE(g.stored("daily_goals"), json::parse(R"([5, "x", -2, 7.9])"));
    // The first edit writes the seven goals shown.
    g.page->goal_day_chks[6]->setChecked(true);
    QCOMPARE(g.stored("daily_goals"), json::parse("[5,0,0,7,0,0,8]"));
}

void TestGoalsPage::limits_table_from_odd_records()
{
    GoalsFixture g([](ConfigManager &c) {
        json limits = limits_three();
        limits["чтение"] = json::parse(R"({"limit_min": 20, "days": [9, 2, -1, 0], "all_day": false,
                                           "start_time": "8", "end_time": "21:15"})");
        limits["почта"] = json::parse(R"({"all_day": false})");
        c.set_category_limits(limits);
    });
    QCOMPARE(g.page->limits_table->rowCount(), 5);
    QCOMPARE(g.row(0), (QStringList{"игры", "30", "Сб, Вс", "Весь день"}));
    QCOMPARE(g.row(1), (QStringList{"соцсети", "45", "Пн, Вт, Ср, Чт, Пт", "10:00 - 17:30"}));
    QCOMPARE(g.row(2), (QStringList{"видео", "60", "Пн, Вт, Ср, Чт, Пт, Сб, Вс", "Весь день"}));
    QCOMPARE(g.row(3), (QStringList{"чтение", "20", "Ср, Пн", "00:00 - 21:15"}));
    QCOMPARE(g.row(4), (QStringList{"почта", "0", "Пн, Вт, Ср, Чт, Пт, Сб, Вс", "00:00 - 23:59"}));

    GoalsFixture empty([](ConfigManager &c) { c.set_category_limits(json::object()); });
    QCOMPARE(empty.page->limits_table->rowCount(), 0);
}

void TestGoalsPage::loading_a_row()
{
    GoalsFixture g([](ConfigManager &c) { c.set_category_limits(limits_three()); });
    const QByteArray before = g.file();
    g.click_row(1);
    QCOMPARE(g.page->combo_limit_cat->currentText(), QString("соцсети"));
    QCOMPARE(g.page->spin_limit_min->value(), 45);
    for (int d = 0; d < 7; ++d)
        QCOMPARE(g.page->day_checkboxes[d]->isChecked(), d < 5);
    QVERIFY(!g.page->chk_all_day->isChecked());
    QVERIFY(g.page->time_start->isEnabled());
    QCOMPARE(g.page->time_start->time(), QTime(10, 0));
    QCOMPARE(g.page->time_end->time(), QTime(17, 30));

    // An all-day row leaves the times as they were.
    g.click_row(0);
    QCOMPARE(g.page->combo_limit_cat->currentText(), QString("игры"));
    QVERIFY(g.page->chk_all_day->isChecked());
    QVERIFY(!g.page->time_end->isEnabled());
    QCOMPARE(g.page->time_end->time(), QTime(17, 30));
    for (int d = 0; d < 7; ++d)
        QCOMPARE(g.page->day_checkboxes[d]->isChecked(), d >= 5);
    QCOMPARE(g.file(), before);
}

void TestGoalsPage::loading_a_row_of_a_category_missing_from_the_combo()
{
    // A limit of a category renamed in the rules editor after the page was built.
    GoalsFixture g([](ConfigManager &c) {
        json limits = limits_three();
        limits["переименована"] = json::parse(R"({"limit_min": 15, "days": [1], "all_day": true,
                                                  "start_time": "09:00", "end_time": "18:00"})");
        c.set_category_limits(limits);
    });
    QVERIFY(g.page->combo_limit_cat->findText("переименована") < 0);
    g.click_row(0);
    g.click_row(3);
    QCOMPARE(g.page->combo_limit_cat->currentText(), QString("переименована"));
    // "Удалить" removes the clicked row's limit, not the one loaded before.
    g.button("Удалить")->click();
    const json stored = g.stored("category_limits");
    QVERIFY(!stored.contains("переименована"));
    QVERIFY(stored.contains("игры"));
    QCOMPARE(g.lines(), QStringList{"Лимит для 'переименована' удален."});
}

void TestGoalsPage::save_limit_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("all_day");
    QTest::addColumn<QString>("record"); // as config.json holds it
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("rows");
    QTest::newRow("an existing limit is replaced in place")
        << "соцсети" << true
        << R"({"limit_min":90,"days":[0,2,6],"all_day":true,"start_time":"09:00","end_time":"18:00"})" << 1 << 3;
    QTest::newRow("a new category is appended, window of the day, end before start kept")
        << "разработка" << false
        << R"({"limit_min":90,"days":[0,2,6],"all_day":false,"start_time":"22:30","end_time":"06:15"})" << 3 << 4;
}

void TestGoalsPage::save_limit()
{
    QFETCH(QString, category);
    QFETCH(bool, all_day);
    QFETCH(QString, record);
    QFETCH(int, row);
    QFETCH(int, rows);
    GoalsFixture g([](ConfigManager &c) { c.set_category_limits(limits_three()); });
    g.page->combo_limit_cat->setCurrentText(category);
    QCOMPARE(g.page->combo_limit_cat->currentText(), category);
    g.page->spin_limit_min->setValue(90);
    g.set_days({6, 0, 2});
    g.page->chk_all_day->setChecked(all_day);
    if (!all_day) {
        g.page->time_start->setTime(QTime(22, 30));
        g.page->time_end->setTime(QTime(6, 15));
    }
    g.writes();
    g.button("Сохранить лимит")->click();
    QCOMPARE(g.writes(), 1);

    const json stored = g.stored("category_limits");
    QStringList keys;
    for (const auto &item : stored.items())
        keys << QString::fromStdString(item.key());
    QCOMPARE(keys.size(), rows);
    QCOMPARE(keys.at(row), category);
    // The record's own keys in their order.
    QCOMPARE(QString::fromStdString(stored.at(category.toStdString()).dump()), record);
    // The table follows the setting's change.
    QTRY_COMPARE(g.page->limits_table->rowCount(), rows);
    QCOMPARE(g.row(row).first(), category);
    QCOMPARE(g.lines(), QStringList{"Установлен лимит для '" + category + "': 90 мин."});
    QCOMPARE(g.w.script().asked.size(), std::size_t(0));
}

void TestGoalsPage::save_refused_data()
{
    QTest::addColumn<bool>("no_rules");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no weekday") << false << "Выберите хотя бы один день недели!";
    QTest::newRow("no category") << true << "Нет категории для лимита: добавьте правило на странице правил.";
}

void TestGoalsPage::save_refused()
{
    QFETCH(bool, no_rules);
    QFETCH(QString, warning);
    GoalsFixture g([](ConfigManager &c) { c.set_category_limits(limits_three()); });
    if (no_rules)
        g.page->combo_limit_cat->clear();
    else
        g.set_days({});
    g.page->spin_limit_min->setValue(77);
    g.writes();
    g.button("Сохранить лимит")->click();
    QCOMPARE(g.writes(), 0);
    const auto asked = g.w.script().asked_of("warning");
    QCOMPARE(asked.size(), std::size_t(1));
    QCOMPARE(asked[0].title, QString("Ошибка"));
    QCOMPARE(asked[0].text, warning);
    QCOMPARE(g.lines(), QStringList());
    QCOMPARE(g.page->spin_limit_min->value(), 77);
    QCOMPARE(g.page->limits_table->rowCount(), 3);
}

void TestGoalsPage::save_rearms_the_alerts()
{
    GoalsFixture g([](ConfigManager &c) {
        c.set_category_limits(json::parse(R"({"игры": {"limit_min": 10, "days": [0,1,2,3,4,5,6], "all_day": true,
                                              "start_time": "09:00", "end_time": "18:00"}})"));
    });
    g.set_now(LocalDateTime(QDate(2025, 3, 10), QTime(12, 0)));
    auto *alerts = g.w.window->findChild<CategoryLimitAlerts *>();
    QVERIFY(alerts);
    TimelineEntry e;
    e.start_time = LocalDateTime(QDate(2025, 3, 10), QTime(10, 0));
    e.end_time = LocalDateTime(QDate(2025, 3, 10), QTime(10, 15));
    e.duration = 900;
    e.category = "игры";
    alerts->_check_category_limits(std::vector<TimelineEntry>{e});
    QVERIFY(alerts->notified_limits().contains("игры"));

    g.page->combo_limit_cat->setCurrentText("игры");
    g.page->spin_limit_min->setValue(60);
    g.button("Сохранить лимит")->click();
    QVERIFY(alerts->notified_limits().isEmpty());

    // Deleting re-arms nothing.
    alerts->_check_category_limits(std::vector<TimelineEntry>{e});
    g.page->spin_limit_min->setValue(10);
    g.button("Сохранить лимит")->click();
    alerts->_check_category_limits(std::vector<TimelineEntry>{e});
    QVERIFY(alerts->notified_limits().contains("игры"));
    g.button("Удалить")->click();
    QVERIFY(alerts->notified_limits().contains("игры"));
}

void TestGoalsPage::delete_limit()
{
    GoalsFixture g([](ConfigManager &c) { c.set_category_limits(limits_three()); });
    // A category without a limit: nothing at all.
    g.page->combo_limit_cat->addItem("без лимита");
    g.page->combo_limit_cat->setCurrentText("без лимита");
    g.writes();
    g.button("Удалить")->click();
    QCOMPARE(g.writes(), 0);
    QCOMPARE(g.lines(), QStringList());

    // The combo's category, whichever row is selected; no question.
    g.click_row(2);
    g.page->combo_limit_cat->setCurrentText("соцсети");
    g.button("Удалить")->click();
    QCOMPARE(g.writes(), 1);
    QCOMPARE(QString::fromStdString(g.stored("category_limits").dump()),
             QString::fromStdString([] {
                 json l = limits_three();
                 l.erase("соцсети");
                 return l.dump();
             }()));
    QTRY_COMPARE(g.page->limits_table->rowCount(), 2);
    QCOMPARE(g.row(1).first(), QString("видео"));
    QCOMPARE(g.lines(), QStringList{"Лимит для 'соцсети' удален."});
    QCOMPARE(g.w.script().asked.size(), std::size_t(0));
}

void TestGoalsPage::renamed_category_shows_and_saves_under_its_new_name()
{
    GoalsFixture g([](ConfigManager &c) { c.set_category_limits(limits_three()); });
    // The rules editor renames a category: storage and every setting that
    // names it, the limits included.
    rename_category_everywhere(nullptr, *g.w.config, "соцсети", "сети");
    // The renamed record goes to the end.
    QTRY_COMPARE(g.row(2).first(), QString("сети"));
    QCOMPARE(g.page->limits_table->rowCount(), 3);

    // The row loads the renamed limit, and saving it writes no second one.
    g.click_row(2);
    QCOMPARE(g.page->combo_limit_cat->currentText(), QString("сети"));
    QCOMPARE(g.page->spin_limit_min->value(), 45);
    g.page->spin_limit_min->setValue(50);
    g.button("Сохранить лимит")->click();
    QStringList keys;
    const json limits = g.stored("category_limits");
    for (const auto &item : limits.items())
        keys << QString::fromStdString(item.key());
    QCOMPARE(keys, (QStringList{"игры", "видео", "сети"}));
    QCOMPARE(g.stored("category_limits").at("сети").at("limit_min").get<int>(), 50);
    QTRY_COMPARE(g.row(2), (QStringList{"сети", "50", "Пн, Вт, Ср, Чт, Пт", "10:00 - 17:30"}));
}

QTEST_MAIN(TestGoalsPage)
#include "test_goals_page.moc"
