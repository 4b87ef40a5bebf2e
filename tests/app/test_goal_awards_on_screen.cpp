// The real program under Xvfb and openbox on a database whose day already
// meets its goal, tracking from the start with a fixture window in front:
// the first live passes with Today shown award the goal's badges and carry
// the streak on, and config.json holds them.
#include "core/data_manager.h"
#include "support/fixture_windows.h"
#include "support/query_fixture.h"
#include "support/running_program.h"
#include "support/temp_appdata.h"
#include "support/xvfb_session.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <nlohmann/json.hpp>

class TestGoalAwardsOnScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void first_passes_award_the_goal_and_the_streak();

private:
    std::unique_ptr<XvfbSession> x_;
};

void TestGoalAwardsOnScreen::initTestCase()
{
    x_ = std::make_unique<XvfbSession>();
    XVFB_SESSION_OR_SKIP(*x_);
}

void TestGoalAwardsOnScreen::first_passes_award_the_goal_and_the_streak()
{
    TempAppData env;
    QDir().mkpath(env.data_dir());
    const QDateTime now = QDateTime::currentDateTime();
    const std::int64_t since_midnight = QTime(0, 0).secsTo(now.time());
    // A one-hour goal every day, met by a stored session that ended a minute ago.
    if (since_midnight < 3600 + 300)
        QSKIP("too close to midnight for a stored hour of today");
    const QString db = QDir(env.data_dir()).filePath("activity_data.db");
    {
        { DataManager schema; }
        store_sessions(db, {productive_session(now.addSecs(-3600 - 120).toString("yyyy-MM-ddTHH:mm:ss"), 3660)});
    }
    const QString yesterday = now.date().addDays(-1).toString("yyyy-MM-dd");
    {
        QFile config(QDir(env.data_dir()).filePath("config.json"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(("{\n  \"auto_start_enabled\": true,\n  \"daily_goals\": [1, 1, 1, 1, 1, 1, 1],\n"
                      "  \"current_streak\": 4,\n  \"last_goal_date\": \"" + yesterday.toStdString() + "\",\n"
                      "  \"achievements\": {}\n}\n").c_str());
    }

    RunningProgram program(*x_, env, TEMPOVIA_BINARY);
    QVERIFY2(XvfbSession::wait_for(
                 [&] { return !x_->visible_windows_named(QStringLiteral("^Tempovia$")).isEmpty(); }, 30000),
             "the main window did not appear");
    FixtureWindows fixture;
    QVERIFY(fixture.start_titled(*x_, QStringLiteral(FIXTURE_WINDOW), {QStringLiteral("Quarterly plan fixture")}));
    x_->run({"xdotool", "windowactivate", "--sync", QString::number(fixture.id(0))});

    nlohmann::ordered_json stored;
    const auto read_config = [&] {
        QFile file(QDir(env.data_dir()).filePath("config.json"));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        try {
            stored = nlohmann::ordered_json::parse(file.readAll().toStdString());
        } catch (const std::exception &) {
            return false;
        }
        return true;
    };
    const QString today = now.date().toString("yyyy-MM-dd");
    const bool awarded = XvfbSession::wait_for(
        [&] {
            return read_config() && stored.value("last_goal_date", std::string()) == today.toStdString();
        },
        30000);
    QVERIFY2(awarded, qPrintable(QString::fromUtf8(program.log_text().right(2000))));
    QCOMPARE(stored.at("current_streak").get<int>(), 5);
    const auto &achievements = stored.at("achievements");
    QVERIFY(achievements.value("sniper", false));
    QVERIFY(achievements.value("iron_will", false));
    // The goals were only read.
    QCOMPARE(QString::fromStdString(stored.at("daily_goals").dump()), QString("[1,1,1,1,1,1,1]"));
}

QTEST_MAIN(TestGoalAwardsOnScreen)
#include "test_goal_awards_on_screen.moc"
