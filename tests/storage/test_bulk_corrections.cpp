#include "core/audit_user.h"
#include "core/data_manager.h"
#include "support/log_capture.h"
#include "support/query_fixture.h"
#include "support/temp_appdata.h"
#include "support/storage_test_access.h"

#include <QtTest>

#include <functional>

// The journal's corrections of many rows at once: the same row changes and
// audit events as the one-row operations, in one transaction.
class TestBulkCorrections : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void same_changes_as_one_row_at_a_time_data();
    void same_changes_as_one_row_at_a_time();
    void missing_and_repeated_ids();
    void a_failure_changes_nothing_data();
    void a_failure_changes_nothing();
    void announces_once_per_call();
};

namespace {

using Single = std::function<void(DataManager &, std::int64_t)>;
using Bulk = std::function<std::vector<std::int64_t>(DataManager &, const std::vector<std::int64_t> &)>;

// Every column a correction may touch, of one row.
QString row_state(DataManager &dm, std::int64_t id)
{
    db::Connection conn = raw_connection(dm);
    db::Statement st = conn.prepare(
        "SELECT category, productive, classifier_type, project, task_id, confidence, window_title "
        "FROM activities WHERE id = ?");
    st.bind(1, id);
    if (!st.step())
        return QStringLiteral("(none)");
    QStringList cells;
    for (int c = 0; c < 7; ++c)
        cells << (st.is_null(c) ? QStringLiteral("NULL") : st.text(c));
    return cells.join(QLatin1Char('|'));
}

// The audit events with the row's id written as "#".
QStringList audit_of(DataManager &dm, std::int64_t id)
{
    QStringList out;
    db::Connection conn = raw_connection(dm);
    db::Statement st = conn.prepare(
        "SELECT action_type, details, username, timestamp FROM audit_log WHERE details LIKE ? ORDER BY id");
    st.bind(1, QStringLiteral("Record ID %1 %").arg(id));
    while (st.step()) {
        out << st.text(0) + " | " + st.text(1).replace(QStringLiteral("ID %1 ").arg(id), QStringLiteral("ID # "));
        if (st.text(2) != audit_username() || !LocalDateTime::parse(st.text(3)))
            out << "bad user or time: " + st.text(2) + " " + st.text(3);
    }
    return out;
}

// Totals of the period as the summaries keep them (they follow every update).
QString period_totals(DataManager &dm)
{
    const PeriodStats p = dm.get_period_stats(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-01"));
    QStringList out{QString::number(p.productive_sec), QString::number(p.total_sec)};
    for (const auto &[name, sec] : p.category_stats)
        out << name + "=" + QString::number(sec);
    return out.join(QLatin1Char(' '));
}

QString category_of(DataManager &dm, std::int64_t id)
{
    db::Connection conn = raw_connection(dm);
    db::Statement st = conn.prepare("SELECT category FROM activities WHERE id = ?");
    st.bind(1, id);
    return st.step() ? st.text(0) : QString();
}

// The rows as the journal shows them: each with its stored category.
std::vector<CorrectionStore::ShownCategory> shown(DataManager &dm, const std::vector<std::int64_t> &ids)
{
    std::vector<CorrectionStore::ShownCategory> rows;
    for (const std::int64_t id : ids)
        rows.push_back({id, category_of(dm, id)});
    return rows;
}

std::vector<StoredSession> three_sessions(int hour)
{
    StoredSession ml = unproductive_session(QStringLiteral("2024-03-01T%1:00:00").arg(hour), 600, "соцсети");
    ml.classifier_type = QStringLiteral("ML");
    StoredSession rules = productive_session(QStringLiteral("2024-03-01T%1:20:00").arg(hour), 300);
    rules.project = QStringLiteral("Сайт");
    StoredSession unmarked = unproductive_session(QStringLiteral("2024-03-01T%1:40:00").arg(hour), 120, "видео");
    unmarked.productive = std::nullopt;
    unmarked.project = std::nullopt;
    return {ml, rules, unmarked};
}

} // namespace

void TestBulkCorrections::same_changes_as_one_row_at_a_time_data()
{
    QTest::addColumn<Single>("single");
    QTest::addColumn<Bulk>("bulk");
    QTest::newRow("category, productive") << Single([](DataManager &dm, std::int64_t id) {
        dm.update_session_category(id, "учёба", true);
    }) << Bulk([](DataManager &dm, const std::vector<std::int64_t> &ids) {
        return dm.update_sessions_category(ids, "учёба", true);
    });
    QTest::newRow("category, unproductive") << Single([](DataManager &dm, std::int64_t id) {
        dm.update_session_category(id, "соцсети", false);
    }) << Bulk([](DataManager &dm, const std::vector<std::int64_t> &ids) {
        return dm.update_sessions_category(ids, "соцсети", false);
    });
    // A real project: the project, and the row's own category given again
    // by hand (productive, a correction), each with its audit event.
    QTest::newRow("real project") << Single([](DataManager &dm, std::int64_t id) {
        const QString category = category_of(dm, id);
        dm.update_session_project(id, "Клиент 'A'");
        dm.update_session_category(id, category, true);
    }) << Bulk([](DataManager &dm, const std::vector<std::int64_t> &ids) {
        return dm.bind_sessions_to_project(shown(dm, ids), "Клиент 'A'");
    });
    // The bare project write with the productive mark (nothing else).
    QTest::newRow("project and mark") << Single([](DataManager &dm, std::int64_t id) {
        dm.update_session_project(id, "Клиент 'A'");
        db::Connection conn = raw_connection(dm);
        conn.run("UPDATE activities SET productive = 'Да' WHERE id = ?", id);
    }) << Bulk([](DataManager &dm, const std::vector<std::int64_t> &ids) {
        return dm.update_sessions_project(ids, "Клиент 'A'", true);
    });
    QTest::newRow("no project") << Single([](DataManager &dm, std::int64_t id) {
        dm.update_session_project(id, QString());
    }) << Bulk([](DataManager &dm, const std::vector<std::int64_t> &ids) {
        return dm.update_sessions_project(ids, QString(), false);
    });
    QTest::newRow("task") << Single([](DataManager &dm, std::int64_t id) {
        dm.update_session_task_and_productivity(id, 7);
    }) << Bulk([](DataManager &dm, const std::vector<std::int64_t> &ids) { return dm.update_sessions_task(ids, 7); });
    QTest::newRow("unlink") << Single([](DataManager &dm, std::int64_t id) {
        dm.update_session_task_and_productivity(id, 7);
        dm.update_session_task_and_productivity(id, std::nullopt);
    }) << Bulk([](DataManager &dm, const std::vector<std::int64_t> &ids) {
        dm.update_sessions_task(ids, 7);
        return dm.update_sessions_task(ids, std::nullopt);
    });
}

void TestBulkCorrections::same_changes_as_one_row_at_a_time()
{
    QFETCH(Single, single);
    QFETCH(Bulk, bulk);
    // Two databases with the same rows: one corrected row by row, the other at once.
    std::vector<QString> states[2];
    std::vector<QStringList> audits[2];
    QString totals[2];
    for (int side = 0; side < 2; ++side) {
        TempAppData env;
        DataManager dm;
        const std::vector<std::int64_t> ids = store_sessions(dm.db_name(), three_sessions(10));
        if (side == 0) {
            for (const std::int64_t id : ids)
                single(dm, id);
        } else {
            QCOMPARE(bulk(dm, ids), ids);
        }
        for (const std::int64_t id : ids) {
            states[side].push_back(row_state(dm, id));
            audits[side].push_back(audit_of(dm, id));
        }
        totals[side] = period_totals(dm);
    }
    QCOMPARE(states[1], states[0]);
    QCOMPARE(audits[1], audits[0]);
    QCOMPARE(totals[1], totals[0]);
}

void TestBulkCorrections::missing_and_repeated_ids()
{
    TempAppData env;
    DataManager dm;
    const std::vector<std::int64_t> ids = store_sessions(dm.db_name(), three_sessions(10));
    const std::vector<std::int64_t> asked = {ids[2], 999, ids[0], ids[2], 0};
    QCOMPARE(dm.update_sessions_category(asked, "учёба", true), (std::vector<std::int64_t>{ids[2], ids[0]}));
    QCOMPARE(audit_of(dm, ids[2]).size(), 1);
    QCOMPARE(audit_of(dm, 999), QStringList());
    QVERIFY(row_state(dm, ids[1]).startsWith(QStringLiteral("разработка|Да|Правила|Сайт")));
    QCOMPARE(dm.update_sessions_project({}, "Сайт", true), std::vector<std::int64_t>());
    QCOMPARE(dm.bind_sessions_to_project({{ids[1], "чтение"}, {999, "чтение"}, {ids[1], "игры"}}, "Сайт"),
             std::vector<std::int64_t>{ids[1]});
    QCOMPARE(audit_of(dm, ids[1]).size(), 2);
    QVERIFY(row_state(dm, ids[1]).startsWith(QStringLiteral("чтение|Да|Ручная коррекция|Сайт")));
    QCOMPARE(dm.bind_sessions_to_project({}, "Сайт"), std::vector<std::int64_t>());
}

void TestBulkCorrections::a_failure_changes_nothing_data()
{
    QTest::addColumn<Bulk>("bulk");
    QTest::addColumn<QString>("message");
    QTest::newRow("category") << Bulk([](DataManager &dm, const std::vector<std::int64_t> &ids) {
        return dm.update_sessions_category(ids, "учёба", true);
    }) << "ERROR | Ошибка обновления категории в БД: ";
    QTest::newRow("project") << Bulk([](DataManager &dm, const std::vector<std::int64_t> &ids) {
        return dm.update_sessions_project(ids, "Сайт", true);
    }) << "ERROR | Ошибка обновления проекта в БД: ";
    QTest::newRow("task") << Bulk([](DataManager &dm, const std::vector<std::int64_t> &ids) {
        return dm.update_sessions_task(ids, 3);
    }) << "ERROR | Ошибка привязки задачи: ";
    QTest::newRow("real project") << Bulk([](DataManager &dm, const std::vector<std::int64_t> &ids) {
        return dm.bind_sessions_to_project(shown(dm, ids), "Сайт");
    }) << "ERROR | Ошибка обновления проекта в БД: ";
}

void TestBulkCorrections::a_failure_changes_nothing()
{
    QFETCH(Bulk, bulk);
    QFETCH(QString, message);
    TempAppData env;
    LogCapture log;
    DataManager dm;
    const std::vector<std::int64_t> ids = store_sessions(dm.db_name(), three_sessions(10));
    std::vector<QString> before;
    for (const std::int64_t id : ids)
        before.push_back(row_state(dm, id));
    // The last row refuses every change: the rows before it are rolled back too.
    exec_sql(dm.db_name(), QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON activities WHEN OLD.id = %1 "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                               .arg(ids.back()));
    QCOMPARE(bulk(dm, ids), std::vector<std::int64_t>());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        QCOMPARE(row_state(dm, ids[i]), before[i]);
        QCOMPARE(audit_of(dm, ids[i]), QStringList());
    }
    QCOMPARE(log.matching(message).size(), 1);
}

void TestBulkCorrections::announces_once_per_call()
{
    TempAppData env;
    DataManager dm;
    const std::vector<std::int64_t> ids = store_sessions(dm.db_name(), three_sessions(10));
    std::vector<StorageChange> heard;
    auto subscription = dm.change_listeners().subscribe([&](StorageChange change) { heard.push_back(change); });
    dm.update_sessions_category(ids, "учёба", true);
    dm.update_sessions_project(ids, "Сайт", true);
    dm.update_sessions_task(ids, 1);
    dm.bind_sessions_to_project(shown(dm, ids), "Сайт");
    dm.update_sessions_task({999}, 1); // nothing changed: nothing to tell
    dm.bind_sessions_to_project({{999, "игры"}}, "Сайт");
    QCOMPARE(heard, std::vector<StorageChange>(4, StorageChange::sessions_corrected));
}

QTEST_GUILESS_MAIN(TestBulkCorrections)
#include "test_bulk_corrections.moc"
