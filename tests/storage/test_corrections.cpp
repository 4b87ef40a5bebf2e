#include "core/audit_user.h"
#include "core/data_manager.h"
#include "support/log_capture.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"
#include "support/storage_test_access.h"

#include <QtTest>

#include <functional>

// Corrections of stored sessions, the idle split and the audit log.
class TestCorrections : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void category_change_data();
    void category_change();
    void project_assignment();
    void missing_record_answers_false_data();
    void missing_record_answers_false();
    void task_binding();
    void split_cases_data();
    void split_cases();
    void split_break_row_in_full();
    void split_touches_only_the_idle_row();
    void split_of_unknown_session_writes_nothing_data();
    void split_of_unknown_session_writes_nothing();
    void failed_split_keeps_both_parts_out();
    void rename_category();
    void hand_corrections_count_after_a_training_data();
    void hand_corrections_count_after_a_training();
    void audit_username_fallbacks_data();
    void audit_username_fallbacks();
    void failed_audit_write_keeps_the_correction();
};

namespace {

struct Row
{
    QString category, productive, classifier_type, project, app_name, window_title, start_time, end_time, date_str,
        time_str, session_id;
    std::int64_t duration = 0;
    std::optional<std::int64_t> task_id;
};

Row read_row(DataManager &dm, std::int64_t id)
{
    db::Connection conn = raw_connection(dm);
    db::Statement st = conn.prepare("SELECT * FROM activities WHERE id = ?");
    st.bind(1, id);
    if (!st.step())
        return {};
    return Row{st.text("category"),   st.text("productive"), st.text("classifier_type"), st.text("project"),
               st.text("app_name"),   st.text("window_title"), st.text("start_time"),    st.text("end_time"),
               st.text("date_str"),   st.text("time_str"),   st.text("session_id"),      st.int64("duration"),
               st.opt_int64("task_id")};
}

// action_type | details of every audit event, oldest first.
QStringList audit(DataManager &dm)
{
    QStringList out;
    db::Connection conn = raw_connection(dm);
    db::Statement st = conn.prepare("SELECT action_type, details, username, timestamp FROM audit_log ORDER BY id");
    while (st.step()) {
        out << st.text(0) + " | " + st.text(1);
        if (st.text(2) != audit_username() || !LocalDateTime::parse(st.text(3)))
            out << "bad user or time: " + st.text(2) + " " + st.text(3);
    }
    return out;
}

std::int64_t store(DataManager &dm, const SessionRecord &r)
{
    dm.add_session_data(r);
    dm.flush();
    db::Connection conn = raw_connection(dm);
    return *conn.query_int("SELECT max(id) FROM activities");
}

SessionRecord idle_record(const QString &start, const QString &end, const QString &session_id)
{
    const auto s = *LocalDateTime::parse(start);
    const auto e = *LocalDateTime::parse(end);
    SessionRecord r = make_session_record(end, static_cast<std::int64_t>(s.secs_to(e)), QStringLiteral("бездействие"),
                                          session_id);
    r.start_time = s.to_iso();
    r.app_name = QStringLiteral("System Idle");
    r.window_title = QStringLiteral("Бездействие");
    r.productive = QStringLiteral("Нет");
    r.classifier_type = QStringLiteral("Система");
    r.window_id = QStringLiteral("idle_session");
    return r;
}

} // namespace

void TestCorrections::category_change_data()
{
    QTest::addColumn<bool>("productive");
    QTest::addColumn<QString>("mark");
    QTest::newRow("productive") << true << "Да";
    QTest::newRow("unproductive") << false << "Нет";
}

void TestCorrections::category_change()
{
    QFETCH(bool, productive);
    QFETCH(QString, mark);
    TempAppData env;
    DataManager dm;
    const auto id = store(dm, make_session_record("2024-03-01T10:00:00"));
    QVERIFY(dm.update_session_category(id, QStringLiteral("учёба"), productive));
    const Row row = read_row(dm, id);
    QCOMPARE(row.category, QStringLiteral("учёба"));
    QCOMPARE(row.productive, mark);
    QCOMPARE(row.classifier_type, QStringLiteral("Ручная коррекция"));
    QCOMPARE(audit(dm), QStringList{QStringLiteral("MANUAL_CATEGORY_CHANGE | Record ID %1 changed to 'учёба' "
                                                   "(Productive: %2)").arg(id).arg(mark)});
}

void TestCorrections::project_assignment()
{
    TempAppData env;
    DataManager dm;
    const auto id = store(dm, make_session_record("2024-03-01T10:00:00"));
    QVERIFY(dm.update_session_project(id, QStringLiteral("Tempovia %1")));
    QCOMPARE(read_row(dm, id).project, QStringLiteral("Tempovia %1"));
    QVERIFY(dm.update_session_project(id, QString()));
    const Row row = read_row(dm, id);
    QCOMPARE(row.project, QStringLiteral(""));
    QCOMPARE(row.classifier_type, QStringLiteral("Правила")); // a project is no category correction
    QCOMPARE(audit(dm), (QStringList{
                            QStringLiteral("MANUAL_PROJECT_ASSIGN | Record ID %1 assigned to project 'Tempovia %2'")
                                .arg(id)
                                .arg(QStringLiteral("%1")),
                            QStringLiteral("MANUAL_PROJECT_ASSIGN | Record ID %1 assigned to project ''").arg(id)}));
}

void TestCorrections::missing_record_answers_false_data()
{
    QTest::addColumn<std::function<bool(DataManager &)>>("operation");
    QTest::addColumn<QString>("message");
    QTest::newRow("category") << std::function<bool(DataManager &)>(
        [](DataManager &dm) { return dm.update_session_category(999, "учёба", true); })
                              << "ERROR | Ошибка обновления категории в БД: ";
    QTest::newRow("project") << std::function<bool(DataManager &)>(
        [](DataManager &dm) { return dm.update_session_project(999, "P"); })
                             << "ERROR | Ошибка обновления проекта в БД: ";
    QTest::newRow("task") << std::function<bool(DataManager &)>(
        [](DataManager &dm) { return dm.update_session_task_and_productivity(999, 1); })
                          << "ERROR | Ошибка привязки задачи: ";
    QTest::newRow("idle resolution") << std::function<bool(DataManager &)>(
        [](DataManager &dm) { return dm.update_session_by_session_id("sess_404", "учёба", true); })
                                     << "ERROR | Ошибка обновления сессии простоя: ";
}

void TestCorrections::missing_record_answers_false()
{
    QFETCH(std::function<bool(DataManager &)>, operation);
    QFETCH(QString, message);
    TempAppData env;
    LogCapture log;
    DataManager dm;
    const auto id = store(dm, make_session_record("2024-03-01T10:00:00"));
    QVERIFY(!operation(dm));
    QCOMPARE(audit(dm), QStringList());
    QCOMPARE(log.matching(message).size(), 1);
    const Row row = read_row(dm, id);
    QCOMPARE(row.category, QStringLiteral("разработка"));
    QCOMPARE(row.classifier_type, QStringLiteral("Правила"));
}

void TestCorrections::task_binding()
{
    TempAppData env;
    DataManager dm;
    SessionRecord r = make_session_record("2024-03-01T10:00:00");
    r.productive = QStringLiteral("Нет");
    const auto id = store(dm, r);
    QVERIFY(dm.update_session_task_and_productivity(id, 5));
    Row row = read_row(dm, id);
    QCOMPARE(row.task_id, std::optional<std::int64_t>(5));
    QCOMPARE(row.productive, QStringLiteral("Да"));
    QCOMPARE(row.category, QStringLiteral("разработка"));
    QCOMPARE(row.classifier_type, QStringLiteral("Правила"));
    // Unbinding keeps the productive mark the binding set.
    QVERIFY(dm.update_session_task_and_productivity(id, std::nullopt));
    row = read_row(dm, id);
    QVERIFY(!row.task_id);
    QCOMPARE(row.productive, QStringLiteral("Да"));
    QCOMPARE(audit(dm), QStringList());
}

QString row_text(const Row &r)
{
    return QStringList{r.category,   r.productive, r.classifier_type, r.project,  r.app_name,
                       r.window_title, QString::number(r.duration), r.start_time, r.end_time, r.date_str,
                       r.time_str,   r.session_id}
        .join(QLatin1Char('|'));
}

void TestCorrections::split_cases_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("productive");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("work");
    QTest::addColumn<int>("brk");
    // "category|productive|classifier|project|app|title|duration|start|end|date|time|session" per row, in id order.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("audit_lines");

    QTest::newRow("work and break")
        << "2024-03-01T10:00:00" << "2024-03-01T11:00:00" << "встреча" << true << "Tempovia" << "Созвон" << 1200
        << 2400
        << QStringList{"встреча|Да|Ручная коррекция|Tempovia|Офлайн активность|Созвон|1200|2024-03-01T10:00:00|"
                       "2024-03-01T10:20:00|2024-03-01|10:20:00|sess_100",
                       "бездействие|Нет|Система||System Idle|Перерыв / Обед|2400|2024-03-01T10:20:00|"
                       "2024-03-01T11:00:00|2024-03-01|11:00:00|sess_100_split"}
        << QStringList{"IDLE_SPLIT | Session sess_100 split: 1200s work, 2400s break"};
    QTest::newRow("across midnight: each part on its own day")
        << "2024-03-01T23:40:00" << "2024-03-02T00:20:00" << "чтение" << true << "" << "Книга" << 600 << 1800
        << QStringList{"чтение|Да|Ручная коррекция||Офлайн активность|Книга|600|2024-03-01T23:40:00|"
                       "2024-03-01T23:50:00|2024-03-01|23:50:00|sess_100",
                       "бездействие|Нет|Система||System Idle|Перерыв / Обед|1800|2024-03-01T23:50:00|"
                       "2024-03-02T00:20:00|2024-03-02|00:20:00|sess_100_split"}
        << QStringList{"IDLE_SPLIT | Session sess_100 split: 600s work, 1800s break"};
    QTest::newRow("no break: the whole row is resolved")
        << "2024-03-01T10:00:00" << "2024-03-01T11:00:00" << "встреча" << true << "P" << "Планёрка" << 3600 << 0
        << QStringList{"встреча|Да|Ручная коррекция|P|Офлайн активность|Планёрка|3600|2024-03-01T10:00:00|"
                       "2024-03-01T11:00:00|2024-03-01|11:00:00|sess_100"}
        << QStringList{"IDLE_RESOLVED | Session sess_100 resolved as 'встреча' (Project: P)"};
    // Without a title, the window stays as it was.
    QTest::newRow("negative break, no title")
        << "2024-03-01T12:00:00" << "2024-03-01T12:30:00" << "чтение" << false << "" << "" << 1800 << -5
        << QStringList{"чтение|Нет|Ручная коррекция||System Idle|Бездействие|1800|2024-03-01T12:00:00|"
                       "2024-03-01T12:30:00|2024-03-01|12:30:00|sess_100"}
        << QStringList{"IDLE_RESOLVED | Session sess_100 resolved as 'чтение' (Project: )"};
    QTest::newRow("no work: the whole row is a break")
        << "2024-03-01T10:00:00" << "2024-03-01T11:00:00" << "встреча" << true << "P" << "Планёрка" << 0 << 3600
        << QStringList{"бездействие|Нет|Ручная коррекция||Офлайн активность|Перерыв / Обед|3600|"
                       "2024-03-01T10:00:00|2024-03-01T11:00:00|2024-03-01|11:00:00|sess_100"}
        << QStringList{"IDLE_RESOLVED | Session sess_100 resolved as 'бездействие' (Project: )"};
}

void TestCorrections::split_cases()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, category);
    QFETCH(bool, productive);
    QFETCH(QString, project);
    QFETCH(QString, title);
    QFETCH(int, work);
    QFETCH(int, brk);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, audit_lines);
    TempAppData env;
    DataManager dm;
    const auto id = store(dm, idle_record(start, end, "sess_100"));
    QVERIFY(dm.split_and_update_idle_session("sess_100", category, productive, project, title, work, brk));
    QStringList got;
    for (int k = 0; k < expected.size(); ++k)
        got << row_text(read_row(dm, id + k));
    QCOMPARE(got, expected);
    QCOMPARE(rows_of(dm, "activities"), std::int64_t(expected.size()));
    QCOMPARE(audit(dm), audit_lines);
    // Each part is listed on the day it ends.
    QMap<QString, std::size_t> per_day;
    for (const QString &row : expected)
        ++per_day[row.section(QLatin1Char('|'), 9, 9)];
    for (auto it = per_day.cbegin(); it != per_day.cend(); ++it)
        QCOMPARE(dm._sessions_for_date(it.key()).size(), it.value());
}

void TestCorrections::split_break_row_in_full()
{
    TempAppData env;
    DataManager dm;
    const auto id = store(dm, idle_record("2024-03-01T10:00:00", "2024-03-01T11:00:00", "sess_100"));
    const LocalDateTime before = LocalDateTime::now();
    QVERIFY(dm.split_and_update_idle_session("sess_100", "встреча", true, "Tempovia", "Созвон", 1200, 2400));

    db::Connection conn = raw_connection(dm);
    db::Statement st = conn.prepare(
        "SELECT timestamp, date_str, time_str, app_name, window_title, app_path, duration, category, productive, "
        "start_time, end_time, session_id, window_id, confidence, classifier_type, project, "
        "task_hint IS NULL AND task_id IS NULL FROM activities WHERE id > ?");
    st.bind(1, id);
    QVERIFY(st.step());
    const auto stamp = LocalDateTime::parse(st.text(0));
    QVERIFY(stamp && *stamp >= before.add_secs(-1));
    const QStringList expected = {"2024-03-01", "11:00:00", "System Idle", "Перерыв / Обед", "", "2400",
                                  "бездействие", "Нет", "2024-03-01T10:20:00", "2024-03-01T11:00:00",
                                  "sess_100_split", "idle_session", "1.0", "Система", "", "1"};
    for (int c = 0; c < expected.size(); ++c)
        QCOMPARE(st.text(c + 1), expected[c]);
    QVERIFY(!st.step());
}

void TestCorrections::split_touches_only_the_idle_row()
{
    TempAppData env;
    DataManager dm;
    // A window session begun in the same second shares the idle session's id.
    SessionRecord other = make_session_record("2024-03-01T10:00:01", 1, "разработка", "sess_500");
    const auto other_id = store(dm, other);
    const auto idle_id = store(dm, idle_record("2024-03-01T10:00:00", "2024-03-01T11:00:00", "sess_500"));
    QVERIFY(dm.split_and_update_idle_session("sess_500", "встреча", true, "", "Созвон", 1200, 2400));
    QCOMPARE(read_row(dm, idle_id).duration, 1200);
    const Row untouched = read_row(dm, other_id);
    QCOMPARE(untouched.category, QStringLiteral("разработка"));
    QCOMPARE(untouched.duration, 1);
    QCOMPARE(untouched.end_time, QStringLiteral("2024-03-01T10:00:01"));
    QCOMPARE(untouched.classifier_type, QStringLiteral("Правила"));

    QVERIFY(dm.update_session_by_session_id("sess_500", "учёба", true));
    QCOMPARE(read_row(dm, other_id).category, QStringLiteral("разработка"));
    QCOMPARE(read_row(dm, idle_id).category, QStringLiteral("учёба"));
}

void TestCorrections::split_of_unknown_session_writes_nothing_data()
{
    QTest::addColumn<int>("work");
    QTest::addColumn<int>("brk");
    QTest::newRow("both parts") << 1200 << 2400;
    QTest::newRow("no break") << 3600 << 0;
    QTest::newRow("no work") << 0 << 3600;
}

void TestCorrections::split_of_unknown_session_writes_nothing()
{
    QFETCH(int, work);
    QFETCH(int, brk);
    TempAppData env;
    DataManager dm;
    store(dm, idle_record("2024-03-01T10:00:00", "2024-03-01T11:00:00", "sess_600"));
    QVERIFY(!dm.split_and_update_idle_session("sess_404", "встреча", true, "", "Созвон", work, brk));
    QCOMPARE(rows_of(dm, "activities"), 1);
    QCOMPARE(read_row(dm, 1).category, QStringLiteral("бездействие"));
    QCOMPARE(audit(dm), QStringList());
}

void TestCorrections::failed_split_keeps_both_parts_out()
{
    TempAppData env;
    LogCapture log;
    DataManager dm;
    SessionRecord broken = idle_record("2024-03-01T10:00:00", "2024-03-01T11:00:00", "sess_700");
    broken.start_time = QStringLiteral("garbage");
    const auto id = store(dm, broken);
    QVERIFY(!dm.split_and_update_idle_session("sess_700", "встреча", true, "", "Созвон", 1200, 2400));
    QCOMPARE(log.matching("ERROR | Ошибка разделения сессии простоя: ").size(), 1);
    QCOMPARE(rows_of(dm, "activities"), 1);
    QCOMPARE(read_row(dm, id).category, QStringLiteral("бездействие"));
    QCOMPARE(audit(dm), QStringList());
}

void TestCorrections::hand_corrections_count_after_a_training_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("counts");
    QTest::newRow("category changed in the journal") << "category" << true;
    QTest::newRow("category of several journal rows") << "categories" << true;
    QTest::newRow("idle time resolved") << "idle" << true;
    QTest::newRow("idle time split") << "split" << true;
    QTest::newRow("project assigned") << "project" << false;
    QTest::newRow("task bound") << "task" << false;
}

void TestCorrections::hand_corrections_count_after_a_training()
{
    QFETCH(QString, kind);
    QFETCH(bool, counts);
    TempAppData env;
    DataManager dm;
    // Saved on the 1st of March, the training on the 2nd, the correction now.
    const auto id = store(dm, idle_record("2024-03-01T10:00:00", "2024-03-01T11:00:00", "sess_100"));
    const QString trained = QStringLiteral("2024-03-02T00:00:00");
    QCOMPARE(dm.get_new_corrections_count(trained), 0);
    if (kind == QLatin1String("category"))
        QVERIFY(dm.update_session_category(id, QStringLiteral("встреча"), true));
    else if (kind == QLatin1String("categories"))
        QCOMPARE(dm.update_sessions_category({id, id + 100}, QStringLiteral("встреча"), true),
                 std::vector<std::int64_t>{id});
    else if (kind == QLatin1String("idle"))
        QVERIFY(dm.update_session_by_session_id(QStringLiteral("sess_100"), QStringLiteral("встреча"), true));
    else if (kind == QLatin1String("split"))
        QVERIFY(dm.split_and_update_idle_session(QStringLiteral("sess_100"), QStringLiteral("встреча"), true,
                                                 QString(), QStringLiteral("Созвон"), 1200, 2400));
    else if (kind == QLatin1String("project"))
        QVERIFY(dm.update_session_project(id, QStringLiteral("Сайт")));
    else
        QVERIFY(dm.update_session_task_and_productivity(id, 7));
    QCOMPARE(dm.get_new_corrections_count(trained), counts ? 1 : 0);
}

void TestCorrections::rename_category()
{
    TempAppData env;
    LogCapture log;
    DataManager dm;
    store(dm, make_session_record("2024-03-01T10:00:00", 60, "старое"));
    store(dm, make_session_record("2024-03-01T11:00:00", 60, "другое"));
    // Waiting in the write buffer: renamed with the stored ones.
    dm.add_session_data(make_session_record("2024-03-01T12:00:00", 60, "старое"));
    dm.rename_category_in_db("старое", "новое");
    QCOMPARE(dm.buffered_count(), std::size_t(0));
    QCOMPARE(read_row(dm, 3).category, QStringLiteral("новое"));
    dm.rename_category_in_db("нет такой", "всё равно");
    QCOMPARE(read_row(dm, 1).category, QStringLiteral("новое"));
    QCOMPARE(read_row(dm, 2).category, QStringLiteral("другое"));
    QCOMPARE(log.matching("БД: Категория"),
             (QStringList{"INFO | БД: Категория 'старое' переименована в 'новое'",
                          "INFO | БД: Категория 'нет такой' переименована в 'всё равно'"}));
    QCOMPARE(audit(dm), QStringList());
}

void TestCorrections::audit_username_fallbacks_data()
{
    QTest::addColumn<QString>("os_login");
    QTest::addColumn<QString>("username_env");
    QTest::addColumn<QString>("user_env");
    QTest::addColumn<QString>("expected");
    QTest::newRow("system login") << "alice" << "bob" << "carol" << "alice";
    QTest::newRow("USERNAME") << "" << "bob" << "carol" << "bob";
    QTest::newRow("USER when USERNAME is empty") << "" << "" << "carol" << "carol";
    QTest::newRow("nobody") << "" << "" << "" << "Unknown";
}

void TestCorrections::audit_username_fallbacks()
{
    QFETCH(QString, os_login);
    QFETCH(QString, username_env);
    QFETCH(QString, user_env);
    QFETCH(QString, expected);
    const QByteArray old_username = qgetenv("USERNAME"), old_user = qgetenv("USER");
    qputenv("USERNAME", username_env.toUtf8());
    qputenv("USER", user_env.toUtf8());
    const QString got = resolve_audit_username(os_login.isEmpty() ? std::nullopt : std::optional<QString>(os_login));
    qputenv("USERNAME", old_username);
    qputenv("USER", old_user);
    QCOMPARE(got, expected);
    QVERIFY(!audit_username().isEmpty());
}

void TestCorrections::failed_audit_write_keeps_the_correction()
{
    TempAppData env;
    LogCapture log;
    DataManager dm;
    const auto id = store(dm, make_session_record("2024-03-01T10:00:00"));
    {
        db::Connection conn = raw_connection(dm);
        conn.exec("DROP TABLE audit_log");
    }
    QVERIFY(dm.update_session_category(id, "учёба", true));
    QCOMPARE(read_row(dm, id).category, QStringLiteral("учёба"));
    QCOMPARE(log.matching("Ошибка"),
             QStringList{"ERROR | Ошибка записи в audit_log: no such table: audit_log"});
}

QTEST_GUILESS_MAIN(TestCorrections)
#include "test_corrections.moc"
