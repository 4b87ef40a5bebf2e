// The game layer: the five achievements and the streak over the settings
// file, the badge strip of the dashboard and the rank line of the sidebar, on
// a real window over real settings (and real storage for the rank).
#include "../utils/config_test_util.h"
#include "core/current_stats.h"
#include "core/data_manager.h"
#include "core/idle_category.h"
#include "support/shell_window.h"
#include "support/storage_support.h"
#include "support/storage_test_access.h"
#include "support/widget_lookup.h"
#include "ui/achievements.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/pages/dashboard_page.h"
#include "ui/theme.h"
#include "utils/assets_b64.h"
#include "utils/config_manager.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QtTest>

#include <memory>

using json = nlohmann::ordered_json;

namespace {

LocalDateTime at(const QString &iso) { return *LocalDateTime::parse(iso); }

// A window whose context reads the time from a clock of the test's own.
struct Game
{
    explicit Game(const QString &now_iso, const ShellWindow::Options &options = {})
        : clock(at(now_iso)), w(options)
    {
        w.context->set_clock(&clock);
        achievements = w.window->findChild<Achievements *>();
        dashboard = w.window->findChild<DashboardPage *>();
        rank = w.window->findChild<QLabel *>(QStringLiteral("app_subtitle"));
        w.balloons.clear();
    }

    json file() const { return read_json(w.config->config_path()); }

    // The strip's badges in layout order: their titles and tooltips.
    QList<QFrame *> badges() const
    {
        QList<QFrame *> list;
        QLayout *layout = named<QWidget>(dashboard, "achievements_container")->layout();
        for (int i = 0; i < layout->count(); ++i)
            if (auto *frame = qobject_cast<QFrame *>(layout->itemAt(i)->widget()))
                list << frame;
        return list;
    }
    QStringList titles() const
    {
        QStringList list;
        for (QFrame *badge : badges())
            list << badge->findChild<QLabel *>(QStringLiteral("badge_title"))->text();
        return list;
    }

    QStringList balloon_lines() const
    {
        QStringList lines;
        for (const auto &b : w.balloons)
            lines << b.title + QStringLiteral(" | ") + b.text;
        return lines;
    }

    FakeClock clock; // outlives the window
    ShellWindow w;
    Achievements *achievements = nullptr;
    DashboardPage *dashboard = nullptr;
    QLabel *rank = nullptr;
};

// Statistics of a pass: the running session ("none", "work", "distraction",
// "idle") and today's figures.
CurrentStats stats(const QString &session, double longest_focus = 0, double productive_sec = 0,
                   int distractions = 0)
{
    CurrentStats s;
    if (session != QLatin1String("none")) {
        RunningSession r;
        r.category = session == QLatin1String("idle") ? kIdleCategory : QStringLiteral("разработка");
        r.productive = session == QLatin1String("work");
        r.is_idle_period = session == QLatin1String("idle");
        s.current_session = r;
    }
    s.longest_focus = longest_focus;
    s.productive_time = productive_sec;
    s.distractions = distractions;
    return s;
}

QStringList earned_in(const json &file)
{
    QStringList ids;
    for (auto it = file["achievements"].begin(); it != file["achievements"].end(); ++it)
        if (it.value() == true)
            ids << QString::fromStdString(it.key());
    return ids;
}

QString award_line(const char *id)
{
    for (const auto &d : Achievements::definitions())
        if (qstrcmp(d.id, id) == 0)
            return QStringLiteral("🏆 Достижение! | ") + QString::fromUtf8(d.award);
    return {};
}

QString streak_line(int days)
{
    return QStringLiteral("🔥 Отличная работа! | Цель дня достигнута! Стрик: ") + QString::number(days)
           + QStringLiteral(" дн.");
}

ShellWindow::Options with_settings(std::function<void(ConfigManager &)> configure)
{
    ShellWindow::Options o;
    o.configure = std::move(configure);
    return o;
}

} // namespace

class TestAchievements : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void time_and_focus_awards_data();
    void time_and_focus_awards();
    void sniper_needs_the_goal_and_few_distractions_data();
    void sniper_needs_the_goal_and_few_distractions();
    void sniper_on_a_later_pass_of_the_day();
    void one_pass_awards_in_order_and_rebuilds_the_strip();
    void streak_data();
    void streak();
    void only_changes_write_the_settings();
    void a_pass_follows_the_settings_changed_since_the_last_data();
    void a_pass_follows_the_settings_changed_since_the_last();

    void strip_data();
    void strip();
    void badge_picture_data();
    void badge_picture();
    void hundred_rebuilds_leave_no_frame_behind();
    void gamification_switch_hides_and_restores();
    void strip_and_rank_in_both_looks();

    void rank_data();
    void rank();
    void rank_follows_a_deletion_and_the_look();
};

// --- Awards -------------------------------------------------------------------

void TestAchievements::time_and_focus_awards_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("session");
    QTest::addColumn<double>("longest_focus");
    QTest::addColumn<QStringList>("earned");

    const QStringList none;
    QTest::newRow("04:59 work") << "04:59:59" << "work" << 0.0 << none;
    QTest::newRow("05:00 work: early bird") << "05:00:00" << "work" << 0.0 << QStringList{"early_bird"};
    QTest::newRow("07:59 work: early bird") << "07:59:59" << "work" << 0.0 << QStringList{"early_bird"};
    QTest::newRow("08:00 work") << "08:00:00" << "work" << 0.0 << none;
    QTest::newRow("00:00 work: night owl") << "00:00:00" << "work" << 0.0 << QStringList{"night_owl"};
    QTest::newRow("03:59 work: night owl") << "03:59:59" << "work" << 0.0 << QStringList{"night_owl"};
    QTest::newRow("04:00 work") << "04:00:00" << "work" << 0.0 << none;
    QTest::newRow("06:00 distraction") << "06:00:00" << "distraction" << 0.0 << none;
    QTest::newRow("02:00 idle") << "02:00:00" << "idle" << 0.0 << none;
    QTest::newRow("06:00 no session") << "06:00:00" << "none" << 0.0 << none;
    QTest::newRow("focus 7199 s") << "12:00:00" << "work" << 7199.0 << none;
    QTest::newRow("focus 7200 s: deep diver") << "12:00:00" << "none" << 7200.0 << QStringList{"deep_diver"};
}

void TestAchievements::time_and_focus_awards()
{
    QFETCH(QString, time);
    QFETCH(QString, session);
    QFETCH(double, longest_focus);
    QFETCH(QStringList, earned);

    // A Monday without its goal met: only the awards of the row can come.
    Game g(QStringLiteral("2025-03-10T") + time);
    g.achievements->_check_achievements(stats(session, longest_focus));

    QStringList expected_lines;
    for (const QString &id : earned)
        expected_lines << award_line(id.toUtf8().constData());
    QCOMPARE(g.balloon_lines(), expected_lines);
    for (const auto &b : g.w.balloons) {
        QCOMPARE(b.icon, QSystemTrayIcon::Information);
        QCOMPARE(b.msecs, 5000);
    }
    QCOMPARE(earned_in(g.file()), earned);
    // The award shows in the strip at once.
    QCOMPARE(g.titles().size(), earned.size());

    // Each achievement comes once.
    g.w.balloons.clear();
    g.achievements->_check_achievements(stats(session, longest_focus));
    QVERIFY(g.w.balloons.empty());
}

void TestAchievements::sniper_needs_the_goal_and_few_distractions_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<double>("productive_sec");
    QTest::addColumn<int>("distractions");
    QTest::addColumn<bool>("sniper");
    QTest::addColumn<bool>("streak_moves");

    QTest::newRow("goal met, 5 distractions") << "2025-03-10" << 8 * 3600.0 << 5 << true << true;
    QTest::newRow("goal met, 6 distractions") << "2025-03-10" << 8 * 3600.0 << 6 << false << true;
    QTest::newRow("a second short of the goal") << "2025-03-10" << 8 * 3600.0 - 1 << 0 << false << false;
    QTest::newRow("goal-free Saturday") << "2025-03-15" << 12 * 3600.0 << 0 << false << false;
}

void TestAchievements::sniper_needs_the_goal_and_few_distractions()
{
    QFETCH(QString, day);
    QFETCH(double, productive_sec);
    QFETCH(int, distractions);
    QFETCH(bool, sniper);
    QFETCH(bool, streak_moves);

    Game g(day + QStringLiteral("T18:00:00"));
    g.achievements->_check_achievements(stats("none", 0, productive_sec, distractions));

    QStringList expected;
    if (sniper)
        expected << award_line("sniper");
    if (streak_moves)
        expected << streak_line(1);
    QCOMPARE(g.balloon_lines(), expected);
    const json file = g.file();
    QCOMPARE(file["achievements"]["sniper"] == true, sniper);
    QCOMPARE(file["current_streak"], json(streak_moves ? 1 : 0));
    QCOMPARE(file["last_goal_date"], json(streak_moves ? day.toStdString() : std::string()));
}

void TestAchievements::sniper_on_a_later_pass_of_the_day()
{
    Game g(QStringLiteral("2025-03-11T17:00:00"));
    g.achievements->_check_achievements(stats("work", 0, 8 * 3600.0, 6));
    QCOMPARE(g.balloon_lines(), QStringList{streak_line(1)});

    // The distractions are counted again on every goal-met pass, not only on
    // the one that moved the streak.
    g.w.balloons.clear();
    g.clock.advance(60);
    g.achievements->_check_achievements(stats("work", 0, 8 * 3600.0 + 60, 5));
    QCOMPARE(g.balloon_lines(), QStringList{award_line("sniper")});
    QCOMPARE(g.file()["current_streak"], json(1));
    QCOMPARE(g.titles(), (QStringList{"Снайпер", "1 ДНЕЙ"}));
}

void TestAchievements::one_pass_awards_in_order_and_rebuilds_the_strip()
{
    // Earlier achievements and an old streak stay as they are stored.
    Game g(QStringLiteral("2025-03-10T06:30:00"), with_settings([](ConfigManager &c) {
               c.set_achievements(json{{"early_bird", false},
                                       {"night_owl", true},
                                       {"deep_diver", false},
                                       {"sniper", false},
                                       {"iron_will", false},
                                       {"legacy", true}});
           }));
    QCOMPARE(g.titles(), QStringList{"Сова"});

    g.achievements->_check_achievements(stats("work", 7200, 8 * 3600.0, 0));
    QCOMPARE(g.balloon_lines(), (QStringList{award_line("early_bird"), award_line("deep_diver"),
                                             award_line("sniper"), streak_line(1)}));
    const json file = g.file();
    QCOMPARE(file["achievements"], (json{{"early_bird", true},
                                         {"night_owl", true},
                                         {"deep_diver", true},
                                         {"sniper", true},
                                         {"iron_will", false},
                                         {"legacy", true}}));
    // The strip was rebuilt after the award; it shows the new streak too.
    QCOMPARE(g.titles(), (QStringList{"Жаворонок", "Сова", "Погружение", "Снайпер", "1 ДНЕЙ"}));
}

void TestAchievements::streak_data()
{
    QTest::addColumn<QString>("stored_date");
    QTest::addColumn<int>("stored_streak");
    QTest::addColumn<bool>("iron_will_before");
    QTest::addColumn<QString>("today");
    QTest::addColumn<double>("productive_hours");
    QTest::addColumn<bool>("gamification");
    QTest::addColumn<int>("streak");
    QTest::addColumn<QString>("last_date");
    QTest::addColumn<QStringList>("messages");

    // 2025-03-10 is a Monday; the goals are 8 h from Monday to Friday, none at the weekend.
    QTest::newRow("first goal-met day") << "" << 0 << false << "2025-03-10" << 8.0 << true << 1 << "2025-03-10"
                                        << QStringList{streak_line(1)};
    QTest::newRow("the next day") << "2025-03-10" << 1 << false << "2025-03-11" << 8.5 << true << 2 << "2025-03-11"
                                  << QStringList{streak_line(2)};
    QTest::newRow("a gap") << "2025-03-10" << 2 << false << "2025-03-12" << 9.0 << true << 1 << "2025-03-12"
                           << QStringList{streak_line(1)};
    QTest::newRow("a goal-free weekend between") << "2025-03-14" << 5 << true << "2025-03-17" << 8.0 << true << 1
                                                 << "2025-03-17" << QStringList{streak_line(1)};
    QTest::newRow("work on a goal-free day") << "2025-03-14" << 5 << true << "2025-03-15" << 10.0 << true << 5
                                             << "2025-03-14" << QStringList{};
    QTest::newRow("not a date") << "14.03.2025" << 3 << false << "2025-03-11" << 8.0 << true << 1 << "2025-03-11"
                                << QStringList{streak_line(1)};
    QTest::newRow("a date in the future") << "2025-03-20" << 3 << false << "2025-03-12" << 8.0 << true << 1
                                          << "2025-03-12" << QStringList{streak_line(1)};
    QTest::newRow("already moved today") << "2025-03-12" << 3 << false << "2025-03-12" << 9.0 << true << 3
                                         << "2025-03-12" << QStringList{};
    QTest::newRow("goal not met") << "2025-03-10" << 1 << false << "2025-03-11" << 7.99 << true << 1 << "2025-03-10"
                                  << QStringList{};
    QTest::newRow("fifth day: iron will instead of the message")
        << "2025-03-13" << 4 << false << "2025-03-14" << 8.0 << true << 5 << "2025-03-14"
        << QStringList{award_line("iron_will")};
    QTest::newRow("sixth day: the message") << "2025-03-13" << 5 << true << "2025-03-14" << 8.0 << true << 6
                                            << "2025-03-14" << QStringList{streak_line(6)};
    QTest::newRow("gamification off") << "2025-03-10" << 1 << false << "2025-03-11" << 8.0 << false << 1
                                      << "2025-03-10" << QStringList{};
}

void TestAchievements::streak()
{
    QFETCH(QString, stored_date);
    QFETCH(int, stored_streak);
    QFETCH(bool, iron_will_before);
    QFETCH(QString, today);
    QFETCH(double, productive_hours);
    QFETCH(bool, gamification);
    QFETCH(int, streak);
    QFETCH(QString, last_date);
    QFETCH(QStringList, messages);

    Game g(today + QStringLiteral("T19:00:00"), with_settings([&](ConfigManager &c) {
               c.set_last_goal_date(stored_date);
               c.set_current_streak(stored_streak);
               // The sniper is already earned: the row's messages are the streak's own.
               c.set_achievements(json{{"sniper", true}, {"iron_will", iron_will_before}});
               c.set_gamification_enabled(gamification);
           }));
    g.achievements->_check_achievements(stats("work", 0, productive_hours * 3600, 0));

    QCOMPARE(g.balloon_lines(), messages);
    const json file = g.file();
    QCOMPARE(file["current_streak"], json(streak));
    QCOMPARE(file["last_goal_date"], json(last_date.toStdString()));
    QCOMPARE(file["achievements"]["iron_will"] == true, iron_will_before || streak >= 5);
}

void TestAchievements::only_changes_write_the_settings()
{
    Game g(QStringLiteral("2025-03-10T12:00:00"));
    const QString path = g.w.config->config_path();
    QVERIFY(QFile::remove(path));

    // Nothing met: no file.
    g.achievements->_check_achievements(stats("work", 100, 3600, 0));
    QVERIFY(!QFile::exists(path));

    // The goal met: the streak pair is written once that day.
    g.achievements->_check_achievements(stats("work", 100, 8 * 3600.0, 9));
    QVERIFY(QFile::exists(path));
    QCOMPARE(read_json(path)["current_streak"], json(1));
    QVERIFY(QFile::remove(path));
    g.clock.advance(3600);
    g.achievements->_check_achievements(stats("work", 100, 9 * 3600.0, 9));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(g.balloon_lines(), QStringList{streak_line(1)});

    // With gamification off, a pass that would meet every condition writes nothing.
    Game off(QStringLiteral("2025-03-10T06:00:00"),
             with_settings([](ConfigManager &c) { c.set_gamification_enabled(false); }));
    const QString off_path = off.w.config->config_path();
    QVERIFY(QFile::remove(off_path));
    off.achievements->_check_achievements(stats("work", 7200, 8 * 3600.0, 0));
    QVERIFY(!QFile::exists(off_path));
    QVERIFY(off.w.balloons.empty());
}

void TestAchievements::a_pass_follows_the_settings_changed_since_the_last_data()
{
    // Monday 06:00 (the early bird's hours, goal 8 h), the same record on
    // both passes; between them another part of the program changes a setting.
    QTest::addColumn<bool>("enabled_first");
    QTest::addColumn<QString>("session");
    QTest::addColumn<double>("productive_sec");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("second_pass");

    QTest::newRow("gamification switched on") << false << "work" << 0.0 << "on" << QStringList{award_line("early_bird")};
    QTest::newRow("earned badges reset") << true << "work" << 0.0 << "reset" << QStringList{award_line("early_bird")};
    QTest::newRow("goal lowered to an hour")
        << true << "distraction" << 3600.0 << "goal" << QStringList{award_line("sniper"), streak_line(1)};
    QTest::newRow("streak moved today elsewhere") << true << "distraction" << 3600.0 << "goal+moved" << QStringList{award_line("sniper")};
    QTest::newRow("gamification switched off") << true << "work" << 0.0 << "off+reset" << QStringList{};
}

void TestAchievements::a_pass_follows_the_settings_changed_since_the_last()
{
    QFETCH(bool, enabled_first);
    QFETCH(QString, session);
    QFETCH(double, productive_sec);
    QFETCH(QString, change);
    QFETCH(QStringList, second_pass);
    Game g(QStringLiteral("2025-03-10T06:00:00"),
           with_settings([enabled_first](ConfigManager &c) { c.set_gamification_enabled(enabled_first); }));
    g.achievements->_check_achievements(stats(session, 0, productive_sec, 0));
    g.w.balloons.clear();

    ConfigManager &config = *g.w.config;
    if (change == QLatin1String("on"))
        config.set_gamification_enabled(true);
    if (change.contains(QLatin1String("off")))
        config.set_gamification_enabled(false);
    if (change.contains(QLatin1String("reset")))
        config.set_achievements(json::object());
    if (change.contains(QLatin1String("goal")))
        config.set_daily_goals(json::array({1, 1, 1, 1, 1, 1, 1}));
    if (change.contains(QLatin1String("moved"))) {
        config.set_last_goal_date(QStringLiteral("2025-03-10"));
        config.set_current_streak(4);
    }
    g.clock.advance(1);
    g.achievements->_check_achievements(stats(session, 0, productive_sec, 0));
    QCOMPARE(g.balloon_lines(), second_pass);
    // What it stored is read back by the pass after: nothing is awarded twice.
    g.w.balloons.clear();
    g.clock.advance(1);
    g.achievements->_check_achievements(stats(session, 0, productive_sec, 0));
    QCOMPARE(g.balloon_lines(), QStringList{});
}

// --- The strip ----------------------------------------------------------------

void TestAchievements::strip_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("streak");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("nothing earned") << "{}" << 0 << QStringList{};
    QTest::newRow("table order, whatever the stored order")
        << R"({"iron_will": true, "early_bird": true, "sniper": true, "night_owl": false})" << 0
        << QStringList{"Жаворонок", "Снайпер", "Воля"};
    QTest::newRow("all five and the streak")
        << R"({"early_bird": true, "night_owl": true, "deep_diver": true, "sniper": true, "iron_will": true})" << 7
        << QStringList{"Жаворонок", "Сова", "Погружение", "Снайпер", "Воля", "7 ДНЕЙ"};
    QTest::newRow("the streak alone") << "{}" << 1 << QStringList{"1 ДНЕЙ"};
    QTest::newRow("unknown ids and false values")
        << R"({"bogus": true, "deep_diver": 1, "sniper": "", "early_bird": false})" << 0
        << QStringList{"Погружение"};
}

void TestAchievements::strip()
{
    QFETCH(QString, stored);
    QFETCH(int, streak);
    QFETCH(QStringList, titles);

    Game g(QStringLiteral("2025-03-10T12:00:00"), with_settings([&](ConfigManager &c) {
               c.set_achievements(json::parse(stored.toStdString()));
               c.set_current_streak(streak);
           }));
    // Built with the window.
    QCOMPARE(g.titles(), titles);
    QVERIFY(!named<QWidget>(g.dashboard, "achievements_container")->isHidden());

    const QList<QFrame *> badges = g.badges();
    for (int i = 0; i < badges.size(); ++i) {
        QFrame *badge = badges[i];
        QString tooltip;
        if (titles[i].endsWith(QStringLiteral(" ДНЕЙ"))) {
            tooltip = QStringLiteral("<b>Стрик</b><br>Достигаете цели ") + QString::number(streak)
                      + QStringLiteral(" дней подряд!");
        } else {
            for (const auto &d : Achievements::definitions())
                if (QString::fromUtf8(d.title) == titles[i])
                    tooltip = QString::fromUtf8(d.tooltip);
        }
        QCOMPARE(badge->toolTip(), tooltip);
        QCOMPARE(badge->parentWidget(), named<QWidget>(g.dashboard, "achievements_container"));
        // Every picture is drawn at 25 x 25 at most, its longer side 25.
        const QPixmap picture = badge->findChild<QLabel *>(QStringLiteral("badge_icon"))->pixmap();
        QVERIFY2(!picture.isNull(), qPrintable(titles[i]));
        const QSizeF drawn = picture.deviceIndependentSize();
        QCOMPARE(std::max(drawn.width(), drawn.height()), 25.0);
        QVERIFY(badge->styleSheet().contains(QStringLiteral("border: 1px solid ") + g.w.context->colors().warning));
    }
}

void TestAchievements::badge_picture_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<bool>("given");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("picture");

    QTest::newRow("an embedded image") << QByteArray(SNIPER_B64) << true << "" << true;
    QTest::newRow("no image: the emoji") << QByteArray() << false << "🔥" << false;
    QTest::newRow("an empty image: the emoji") << QByteArray() << true << "🔥" << false;
    QTest::newRow("an image that does not load: empty") << QByteArray("bm90IGEgcGljdHVyZQ==") << true << "" << false;
}

void TestAchievements::badge_picture()
{
    QFETCH(QByteArray, image);
    QFETCH(bool, given);
    QFETCH(QString, text);
    QFETCH(bool, picture);

    Game g(QStringLiteral("2025-03-10T12:00:00"));
    std::unique_ptr<QFrame> badge(g.achievements->_create_achievement_badge(
        QStringLiteral("<b>Титул</b>"), QStringLiteral("подсказка"), given ? image.constData() : nullptr,
        QStringLiteral("🔥")));
    QVERIFY(!badge->parent());
    auto *icon = badge->findChild<QLabel *>(QStringLiteral("badge_icon"));
    QCOMPARE(icon->text(), text);
    QCOMPARE(!icon->pixmap().isNull(), picture);
    // A title is shown as it is, never as markup.
    auto *title = badge->findChild<QLabel *>(QStringLiteral("badge_title"));
    QCOMPARE(title->textFormat(), Qt::PlainText);
    QCOMPARE(title->text(), QStringLiteral("<b>Титул</b>"));
}

void TestAchievements::hundred_rebuilds_leave_no_frame_behind()
{
    Game g(QStringLiteral("2025-03-10T12:00:00"), with_settings([](ConfigManager &c) {
               c.set_achievements(json{{"early_bird", true}, {"sniper", true}});
               c.set_current_streak(3);
           }));
    auto badges_alive = [] {
        int n = 0;
        for (QWidget *widget : QApplication::allWidgets())
            n += widget->objectName() == QLatin1String("achievement_badge");
        return n;
    };
    for (int i = 0; i < 100; ++i)
        g.dashboard->update_achievements_ui();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(g.titles(), (QStringList{"Жаворонок", "Снайпер", "3 ДНЕЙ"}));
    QCOMPARE(badges_alive(), 3);
    // No badge of an earlier build became a window of its own.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(widget->objectName() != QLatin1String("achievement_badge"));
}

void TestAchievements::gamification_switch_hides_and_restores()
{
    Game g(QStringLiteral("2025-03-10T12:00:00"), with_settings([](ConfigManager &c) {
               c.set_achievements(json{{"night_owl", true}});
               c.set_current_streak(2);
           }));
    QWidget *container = named<QWidget>(g.dashboard, "achievements_container");
    const QString rank_text = g.rank->text();
    const QString rank_tooltip = g.rank->toolTip();
    QVERIFY(rank_text.contains(QStringLiteral("НОВИЧОК ФОКУСА")));

    // The settings card only stores the flag; the strip and the rank follow it.
    g.w.config->set_gamification_enabled(false);
    QTRY_VERIFY(container->isHidden());
    QCOMPARE(g.titles(), QStringList{});
    QCOMPARE(g.rank->text(), QStringLiteral("<span style='color:#94a3b8;font-weight:bold'>ENTERPRISE</span>"));
    QCOMPARE(g.rank->toolTip(), rank_tooltip);
    // Nothing stored is lost.
    QCOMPARE(g.file()["achievements"]["night_owl"], json(true));

    g.w.config->set_gamification_enabled(true);
    QTRY_VERIFY(!container->isHidden());
    QCOMPARE(g.titles(), (QStringList{"Сова", "2 ДНЕЙ"}));
    QCOMPARE(g.rank->text(), rank_text);
}

void TestAchievements::strip_and_rank_in_both_looks()
{
    ShellWindow::Options options;
    options.real_storage = true;
    options.configure = [](ConfigManager &c) {
        c.set_achievements(
            json{{"early_bird", true}, {"night_owl", true}, {"deep_diver", true}, {"sniper", true}, {"iron_will", true}});
        c.set_current_streak(7);
        c.set_deep_work_categories(json::array({"разработка"}));
    };
    Game g(QStringLiteral("2025-03-10T12:00:00"), options);
    g.w.window->resize(1400, 850);
    g.w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(g.w.window.get()));
    const QString shots = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    QWidget *sidebar = g.w.window->findChild<QWidget *>(QStringLiteral("sidebar"));
    auto settle = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };
    // The rank line shows all of its text, on one line or two.
    auto rank_fits = [&] {
        const int needed = g.rank->heightForWidth(g.rank->width());
        return needed > 0 ? g.rank->height() >= needed : g.rank->width() >= g.rank->sizeHint().width();
    };

    for (const bool dark : {true, false}) {
        g.w.context->set_theme(dark);
        settle();
        QWidget *bar = named<QWidget>(g.dashboard, "achievements_container")->parentWidget();
        // The whole strip fits the period bar: every badge inside it, no title clipped.
        QCOMPARE(g.badges().size(), 6);
        for (QFrame *badge : g.badges()) {
            const QRect in_bar(badge->mapTo(bar, QPoint(0, 0)), badge->size());
            QVERIFY(bar->rect().contains(in_bar));
            auto *title = badge->findChild<QLabel *>(QStringLiteral("badge_title"));
            QVERIFY(title->width() >= title->sizeHint().width());
        }
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        if (!shots.isEmpty()) {
            QVERIFY(bar->grab().save(shots + QStringLiteral("/badge_strip_") + look + QStringLiteral(".png")));
            QVERIFY(g.w.window->grab().save(shots + QStringLiteral("/window_") + look + QStringLiteral(".png")));
        }

        // Every rank, from none to the top, and the neutral line.
        g.w.storage->delete_data_range(QStringLiteral("2000-01-01"), QStringLiteral("2100-01-01"));
        const char *ranks[] = {"novice", "specialist", "master", "architect"};
        const int hours_added[] = {0, 60, 150, 300};
        for (int i = 0; i < 4; ++i) {
            if (hours_added[i] > 0) {
                g.w.storage->add_session_data(make_session_record(QStringLiteral("2025-03-0%1T20:00:00").arg(i + 1),
                                                                  hours_added[i] * 3600));
                g.w.storage->flush();
            }
            g.dashboard->update_user_rank();
            settle();
            QVERIFY2(rank_fits(), ranks[i]);
            if (!shots.isEmpty())
                QVERIFY(sidebar->grab(QRect(0, 0, sidebar->width(), 120))
                            .save(shots + QStringLiteral("/rank_%1_%2.png").arg(QString::fromLatin1(ranks[i]), look)));
        }
        QVERIFY(g.rank->text().contains(QStringLiteral("АРХИТЕКТОР ВРЕМЕНИ")));
    }
}

// --- The rank -------------------------------------------------------------------

void TestAchievements::rank_data()
{
    QTest::addColumn<qint64>("deep_sec");
    QTest::addColumn<qint64>("archived_sec");
    QTest::addColumn<bool>("by_project");
    QTest::addColumn<bool>("lists");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tooltip");

    const ColorTable &c = ThemeColors::DARK;
    const QString novice = QStringLiteral("<span style='color:") + c.text_dim + QStringLiteral("'>🔹 НОВИЧОК ФОКУСА</span>");
    const QString specialist =
        QStringLiteral("<span style='color:") + c.success + QStringLiteral(";font-weight:bold'>⚡ СПЕЦИАЛИСТ</span>");
    const QString master = QStringLiteral("<span style='color:#8b5cf6;font-weight:900;letter-spacing:1px'>💎 МАСТЕР ПОТОКА</span>");
    const QString architect =
        QStringLiteral("<span style='color:#f59e0b;font-weight:900;letter-spacing:2px'>👑 АРХИТЕКТОР ВРЕМЕНИ</span>");
    auto tip = [](const char *name, int hours, int left) {
        return QStringLiteral("<b>") + QString::fromUtf8(name) + QStringLiteral("</b><br>Deep Work: ")
               + QString::number(hours) + QStringLiteral(" ч.<br>До следующего ранга: ") + QString::number(left)
               + QStringLiteral(" ч.");
    };

    QTest::newRow("no deep-work lists") << qint64(900 * 3600) << qint64(0) << false << false << novice
                                        << tip("Новичок фокуса", 0, 50);
    QTest::newRow("nothing stored") << qint64(0) << qint64(0) << false << true << novice << tip("Новичок фокуса", 0, 50);
    QTest::newRow("49.99 h") << qint64(179964) << qint64(0) << false << true << novice << tip("Новичок фокуса", 49, 0);
    QTest::newRow("50 h") << qint64(180000) << qint64(0) << false << true << specialist << tip("Специалист", 50, 150);
    QTest::newRow("199.99 h") << qint64(719964) << qint64(0) << false << true << specialist << tip("Специалист", 199, 0);
    QTest::newRow("200 h") << qint64(720000) << qint64(0) << false << true << master << tip("Мастер потока", 200, 300);
    QTest::newRow("499.99 h") << qint64(1799964) << qint64(0) << false << true << master << tip("Мастер потока", 499, 0);
    QTest::newRow("500 h") << qint64(1800000) << qint64(0) << false << true << architect
                           << QStringLiteral("<b>Архитектор времени</b><br>Deep Work: 500 ч.<br>Вершина!");
    QTest::newRow("the archived total counts") << qint64(100 * 3600) << qint64(100 * 3600) << false << true << master
                                               << tip("Мастер потока", 200, 300);
    QTest::newRow("the archive alone") << qint64(0) << qint64(50 * 3600 + 1800) << false << true << specialist
                                       << tip("Специалист", 50, 149);
    QTest::newRow("a deep-work project") << qint64(60 * 3600) << qint64(0) << true << true << specialist
                                         << tip("Специалист", 60, 140);
}

void TestAchievements::rank()
{
    QFETCH(qint64, deep_sec);
    QFETCH(qint64, archived_sec);
    QFETCH(bool, by_project);
    QFETCH(bool, lists);
    QFETCH(QString, text);
    QFETCH(QString, tooltip);

    ShellWindow::Options options;
    options.real_storage = true;
    options.configure = [&](ConfigManager &c) {
        if (!lists)
            return;
        c.set_deep_work_categories(json::array({"разработка", "дизайн"}));
        c.set_deep_work_projects(json::array({"Tempovia"}));
    };
    options.seed = [&](DataManager &dm) {
        if (deep_sec > 0) {
            SessionRecord deep = make_session_record(QStringLiteral("2025-03-09T20:00:00"), deep_sec,
                                                     by_project ? QStringLiteral("почта") : QStringLiteral("разработка"));
            if (by_project)
                deep.project = QStringLiteral("Tempovia");
            dm.add_session_data(deep);
        }
        // Time of other categories and projects never counts.
        SessionRecord other = make_session_record(QStringLiteral("2025-03-09T21:00:00"), 400 * 3600,
                                                  QStringLiteral("видео"), QStringLiteral("other"));
        other.project = QStringLiteral("Отдых");
        dm.add_session_data(other);
        dm.flush();
        db::Connection conn = raw_connection(dm);
        conn.run("UPDATE archived_stats SET total_deep_work_sec = ? WHERE id = 1", std::int64_t(archived_sec));
    };
    Game g(QStringLiteral("2025-03-10T12:00:00"), options);
    // Computed as the window is built.
    QCOMPARE(g.rank->text(), text);
    QCOMPARE(g.rank->toolTip(), tooltip);
    QCOMPARE(g.rank->textFormat(), Qt::RichText);
}

void TestAchievements::rank_follows_a_deletion_and_the_look()
{
    ShellWindow::Options options;
    options.real_storage = true;
    options.configure = [](ConfigManager &c) {
        c.set_deep_work_categories(json::array({"разработка"}));
        c.set_achievements(json{{"sniper", true}});
    };
    options.seed = [](DataManager &dm) {
        dm.add_session_data(make_session_record(QStringLiteral("2025-03-05T20:00:00"), 60 * 3600));
        dm.flush();
    };
    Game g(QStringLiteral("2025-03-10T12:00:00"), options);
    QVERIFY(g.rank->text().contains(QStringLiteral("СПЕЦИАЛИСТ")));

    // A manual deletion of history: the page's hook recomputes the rank.
    QVERIFY(g.w.storage->delete_data_range(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-09")).first);
    g.dashboard->update_user_rank();
    QCOMPARE(g.rank->text(), QStringLiteral("<span style='color:") + ThemeColors::DARK.text_dim
                                 + QStringLiteral("'>🔹 НОВИЧОК ФОКУСА</span>"));

    // The other look: the rank and the badges take its colours.
    g.w.context->set_theme(false);
    QTRY_COMPARE(g.rank->text(), QStringLiteral("<span style='color:") + ThemeColors::LIGHT.text_dim
                                     + QStringLiteral("'>🔹 НОВИЧОК ФОКУСА</span>"));
    QCOMPARE(g.titles(), QStringList{"Снайпер"});
    QVERIFY(g.badges().first()->styleSheet().contains(ThemeColors::LIGHT.warning));
}

QTEST_MAIN(TestAchievements)
#include "test_achievements.moc"
