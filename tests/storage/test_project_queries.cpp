// Project details, the all-time deep-work total and the training data.
#include "core/data_manager.h"
#include "support/log_capture.h"
#include "support/query_fixture.h"
#include "support/temp_appdata.h"

#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(std::vector<StoredSession>)

namespace {

using Sessions = std::vector<StoredSession>;

StoredSession session_of(const QString &start, std::int64_t duration, const QString &category,
                         const std::optional<QString> &project, const QString &app = QStringLiteral("code.exe"))
{
    StoredSession s = productive_session(start, duration, category);
    s.project = project;
    s.app_name = app;
    return s;
}

StoredSession classified(StoredSession s, const QString &type, const QString &timestamp)
{
    s.classifier_type = type;
    s.timestamp = timestamp;
    return s;
}

} // namespace

class TestProjectQueries : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void project_details_data();
    void project_details();
    void project_top_apps();

    void deep_work_total_data();
    void deep_work_total();

    void training_rows();
    void corrections_count_data();
    void corrections_count();
    void journal_corrections_since_a_training_count_once();

    void dropped_table_gives_neutral_results();

private:
    std::unique_ptr<TempAppData> env_;
    std::unique_ptr<DataManager> dm_;
    QString db() const { return dm_->db_name(); }
};

void TestProjectQueries::init()
{
    env_ = std::make_unique<TempAppData>();
    dm_ = std::make_unique<DataManager>();
    dm_->set_reference_date(QDate(2024, 3, 31));
}

void TestProjectQueries::cleanup()
{
    dm_.reset();
    env_.reset();
}

void TestProjectQueries::project_details_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<int>("days");
    QTest::addColumn<qint64>("total");
    // Rows of "Сайт" on the 1st (30 days back), the 29th of February (31
    // days back), today and after today; an unproductive one; and look-alikes.
    QTest::newRow("thirty days back counts") << "Сайт" << 30 << qint64(100 + 20 + 3 + 4000);
    QTest::newRow("zero days: today and later") << "Сайт" << 0 << qint64(3 + 4000);
    QTest::newRow("thirty-one days") << "Сайт" << 31 << qint64(100 + 20 + 3 + 4000 + 1000);
    QTest::newRow("letter case differs") << "сайт" << 30 << qint64(0);
    QTest::newRow("trailing blank differs") << "Сайт " << 30 << qint64(0);
    QTest::newRow("no such project") << "Нет" << 30 << qint64(0);
}

void TestProjectQueries::project_details()
{
    QFETCH(QString, project);
    QFETCH(int, days);
    QFETCH(qint64, total);
    StoredSession unproductive = session_of("2024-03-01T11:00:00", 20, "соцсети", QStringLiteral("Сайт"));
    unproductive.productive = QStringLiteral("Нет");
    store_sessions(db(), {session_of("2024-03-01T10:00:00", 100, "разработка", QStringLiteral("Сайт")), unproductive,
                          session_of("2024-02-29T10:00:00", 1000, "разработка", QStringLiteral("Сайт")),
                          session_of("2024-03-31T10:00:00", 3, "разработка", QStringLiteral("Сайт")),
                          session_of("2024-04-02T10:00:00", 4000, "разработка", QStringLiteral("Сайт")),
                          session_of("2024-03-10T10:00:00", 777, "разработка", QStringLiteral("сайт ")),
                          session_of("2024-03-10T11:00:00", 888, "разработка", QStringLiteral(""))});
    const ProjectDetails d = dm_->get_project_details(project, days);
    QCOMPARE(qint64(d.total_sec), total);
    QCOMPARE(d.top_apps.empty(), total == 0);
}

void TestProjectQueries::project_top_apps()
{
    Sessions sessions;
    for (int i = 1; i <= 7; ++i)
        sessions.push_back(session_of(QStringLiteral("2024-03-2%1T10:00:00").arg(i), i * 10, "разработка",
                                      QStringLiteral("Сайт"), QStringLiteral("app%1.exe").arg(i)));
    sessions.push_back(session_of("2024-03-28T12:00:00", 5, "разработка", QStringLiteral("Сайт"), "app7.exe"));
    store_sessions(db(), sessions);
    const ProjectDetails d = dm_->get_project_details("Сайт");
    QCOMPARE(d.total_sec, 285);
    QCOMPARE(d.top_apps, (NamedTotals{{"app7.exe", 75}, {"app6.exe", 60}, {"app5.exe", 50}, {"app4.exe", 40},
                                      {"app3.exe", 30}}));
}

void TestProjectQueries::deep_work_total_data()
{
    QTest::addColumn<QStringList>("cats");
    QTest::addColumn<QStringList>("projs");
    QTest::addColumn<qint64>("archived");
    QTest::addColumn<qint64>("total");
    // разработка/Сайт 1000, разработка/none 200, документы/Сайт 30, соцсети/Сайт 4, бездействие 5000.
    QTest::newRow("both lists empty ignore the archive") << QStringList{} << QStringList{} << qint64(36000) << qint64(0);
    QTest::newRow("categories only") << QStringList{"разработка"} << QStringList{} << qint64(0) << qint64(1200);
    QTest::newRow("projects only") << QStringList{} << QStringList{"Сайт"} << qint64(0) << qint64(1034);
    QTest::newRow("a row deep both ways counts once") << QStringList{"разработка"} << QStringList{"Сайт"} << qint64(0)
                                                      << qint64(1234);
    QTest::newRow("idle only when listed") << QStringList{"бездействие"} << QStringList{} << qint64(0) << qint64(5000);
    QTest::newRow("archive added") << QStringList{"разработка", "документы"} << QStringList{} << qint64(36000)
                                   << qint64(36000 + 1230);
    QTest::newRow("exact names") << QStringList{"Разработка"} << QStringList{"сайт"} << qint64(0) << qint64(0);
}

void TestProjectQueries::deep_work_total()
{
    QFETCH(QStringList, cats);
    QFETCH(QStringList, projs);
    QFETCH(qint64, archived);
    StoredSession social = session_of("2024-03-02T10:00:00", 4, "соцсети", QStringLiteral("Сайт"));
    social.productive = QStringLiteral("Нет");
    store_sessions(db(), {session_of("2023-01-01T10:00:00", 1000, "разработка", QStringLiteral("Сайт")),
                          session_of("2024-03-01T10:00:00", 200, "разработка", std::nullopt),
                          session_of("2024-03-01T11:00:00", 30, "документы", QStringLiteral("Сайт")), social,
                          idle_session("2024-03-03T10:00:00", 5000)});
    exec_sql(db(), QStringLiteral("UPDATE archived_stats SET total_deep_work_sec = %1 WHERE id = 1").arg(archived));
    QTEST(qint64(dm_->get_all_time_deep_work_sec(cats, projs)), "total");
}

void TestProjectQueries::training_rows()
{
    StoredSession no_category = session_of("2024-03-01T10:00:00", 60, "", std::nullopt);
    StoredSession null_category = session_of("2024-03-01T10:00:00", 60, "", std::nullopt);
    store_sessions(db(), {classified(session_of("2024-03-01T09:00:00", 60, "разработка", std::nullopt), "Правила",
                                     "2024-03-01T09:01:00"),
                          classified(session_of("2024-03-01T10:00:00", 60, "соцсети", std::nullopt), "ML",
                                     "2024-03-01T10:01:00"),
                          classified(idle_session("2024-03-01T11:00:00", 60), "Ручная коррекция", "2024-03-01T11:01:00"),
                          classified(session_of("2024-03-01T12:00:00", 60, "видео", std::nullopt), "Local API",
                                     "2024-03-01T12:01:00"),
                          classified(idle_session("2024-03-01T13:00:00", 60), "Система", "2024-03-01T13:01:00"),
                          classified(no_category, "Правила", "2024-03-01T14:01:00"),
                          classified(session_of("2024-03-01T15:00:00", 60, "документы", std::nullopt),
                                     "Ручная коррекция", "2024-03-01T15:01:00")});
    exec_sql(db(), "UPDATE activities SET category = NULL WHERE timestamp = '2024-03-01T14:01:00'");
    store_sessions(db(), {classified(null_category, "Правила", "2024-03-01T16:01:00")});

    const auto rows = dm_->get_all_data_for_ml();
    QCOMPARE(rows.size(), std::size_t(3));
    QCOMPARE(rows[0].category, std::optional<QString>("документы"));
    QCOMPARE(rows[0].timestamp, std::optional<QString>("2024-03-01T15:01:00"));
    QCOMPARE(rows[0].app_name, std::optional<QString>("code.exe"));
    QCOMPARE(rows[0].window_title, std::optional<QString>("main.cpp — Tempovia"));
    QCOMPARE(rows[1].category, std::optional<QString>("бездействие")); // an idle session resolved by hand
    QCOMPARE(rows[2].category, std::optional<QString>("разработка"));

    QCOMPARE(dm_->get_all_data_for_ml(2).size(), std::size_t(2));
    QVERIFY(dm_->get_all_data_for_ml(0).empty());
}

void TestProjectQueries::corrections_count_data()
{
    QTest::addColumn<QString>("since");
    QTest::addColumn<qint64>("count");
    QTest::newRow("empty: every correction") << "" << qint64(3);
    QTest::newRow("saved at the same moment is not new") << "2024-03-01T10:00:00" << qint64(2);
    QTest::newRow("just before") << "2024-03-01T09:59:59.999999" << qint64(3);
    QTest::newRow("after all") << "2024-03-02T00:00:00" << qint64(0);
}

void TestProjectQueries::corrections_count()
{
    QFETCH(QString, since);
    const auto manual = [](const QString &ts) {
        return classified(productive_session("2024-03-01T08:00:00", 60), "Ручная коррекция", ts);
    };
    store_sessions(db(), {manual("2024-03-01T10:00:00"), manual("2024-03-01T10:00:00.500000"),
                          manual("2024-03-01T18:00:00"),
                          classified(productive_session("2024-03-01T08:00:00", 60), "Правила", "2024-03-01T19:00:00")});
    QTEST(qint64(dm_->get_new_corrections_count(since)), "count");
}

void TestProjectQueries::journal_corrections_since_a_training_count_once()
{
    const QString trained = QStringLiteral("2024-03-01T13:00:00");
    const auto saved = [](const char *type, const char *ts) {
        return classified(productive_session("2024-03-01T08:00:00", 60), type, ts);
    };
    const auto ids = store_sessions(db(), {saved("Правила", "2024-03-01T10:00:00"),
                                           saved("Ручная коррекция", "2024-03-01T11:00:00"),
                                           saved("Ручная коррекция", "2024-03-01T12:00:00"),
                                           saved("Ручная коррекция", "2024-03-01T15:00:00"),
                                           saved("Правила", "2024-03-01T16:00:00")});
    QCOMPARE(dm_->get_new_corrections_count(trained), 1);

    // Corrected in the journal after the training (at the present time): a
    // session stored before it, one corrected twice, one stored after it and
    // corrected too; a project change is no correction.
    QVERIFY(dm_->update_session_category(ids[0], QStringLiteral("чтение"), true));
    QVERIFY(dm_->update_session_category(ids[1], QStringLiteral("чтение"), true));
    QVERIFY(dm_->update_session_category(ids[1], QStringLiteral("разработка"), true));
    QVERIFY(dm_->update_session_category(ids[3], QStringLiteral("чтение"), true));
    QVERIFY(dm_->update_session_project(ids[4], QStringLiteral("Сайт")));
    // A correction made before the training.
    exec_sql(db(), QStringLiteral("UPDATE activities SET corrected_at = '2024-03-01T12:30:00' WHERE id = %1").arg(ids[2]));
    QCOMPARE(dm_->get_new_corrections_count(trained), 3);
    QCOMPARE(dm_->get_new_corrections_count(QString()), 4);
    // A session deleted since no longer counts.
    exec_sql(db(), QStringLiteral("DELETE FROM activities WHERE id = %1").arg(ids[0]));
    QCOMPARE(dm_->get_new_corrections_count(trained), 2);
}

void TestProjectQueries::dropped_table_gives_neutral_results()
{
    store_sessions(db(), {session_of("2024-03-30T10:00:00", 100, "разработка", QStringLiteral("Сайт"))});
    QCOMPARE(dm_->get_project_details("Сайт").total_sec, 100);
    exec_sql(db(), "DROP TABLE activities; DROP TABLE stats_category_project");
    LogCapture log;
    const ProjectDetails d = dm_->get_project_details("Сайт");
    QCOMPARE(d.total_sec, 0);
    QVERIFY(d.top_apps.empty());
    QCOMPARE(log.matching("INFO | ⚠️ Ошибка get_project_details: ").size(), 1);
    QCOMPARE(dm_->get_all_time_deep_work_sec({"разработка"}, {}), 0);
    QCOMPARE(log.matching("ERROR | Ошибка get_all_time_deep_work_sec: ").size(), 1);
    QVERIFY(dm_->get_all_data_for_ml().empty());
    QCOMPARE(log.matching("ERROR | Ошибка выгрузки данных для ML: ").size(), 1);
    QCOMPARE(dm_->get_new_corrections_count(""), 0);
    QCOMPARE(log.matching("ERROR | Ошибка подсчета новых правок: ").size(), 1);
}

QTEST_GUILESS_MAIN(TestProjectQueries)
#include "test_project_queries.moc"
