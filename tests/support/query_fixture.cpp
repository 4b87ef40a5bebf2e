#include "support/query_fixture.h"

#include "support/storage_support.h"
#include "utils/local_time.h"

#include <stdexcept>

StoredSession productive_session(const QString &start, std::int64_t duration, const QString &category)
{
    StoredSession s;
    s.start = start;
    s.duration = duration;
    s.category = category;
    return s;
}

StoredSession unproductive_session(const QString &start, std::int64_t duration, const QString &category)
{
    StoredSession s = productive_session(start, duration, category);
    s.productive = QStringLiteral("Нет");
    s.app_name = QStringLiteral("telegram.exe");
    return s;
}

StoredSession idle_session(const QString &start, std::int64_t duration)
{
    StoredSession s = productive_session(start, duration, QStringLiteral("бездействие"));
    s.productive = QStringLiteral("Нет");
    s.app_name = QStringLiteral("System Idle");
    s.classifier_type = QStringLiteral("Система");
    return s;
}

std::vector<std::int64_t> store_sessions(const QString &db_path, const std::vector<StoredSession> &sessions)
{
    std::vector<std::int64_t> ids;
    db::Connection conn = open_database(db_path);
    db::Transaction tx(conn);
    db::Statement st = conn.prepare(
        "INSERT INTO activities (timestamp, date_str, time_str, app_name, window_title, app_path, duration, "
        "category, productive, start_time, end_time, session_id, window_id, confidence, classifier_type, project, "
        "task_hint, task_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const StoredSession &s : sessions) {
        const auto start = LocalDateTime::parse(s.start);
        if (!start)
            throw std::invalid_argument("bad start " + s.start.toStdString());
        const LocalDateTime end = start->add_secs(static_cast<double>(s.duration));
        st.bind_all(s.timestamp.value_or(end.to_iso()), s.date_str.value_or(end.date_str()), end.time_str(),
                    s.app_name, s.title, QStringLiteral("C:\\Apps\\") + s.app_name, s.duration, s.category,
                    s.productive, s.raw_start_time ? *s.raw_start_time : std::optional<QString>(start->to_iso()),
                    end.to_iso(), QStringLiteral("sess_%1").arg(start->usecs() / 1'000'000),
                    s.app_name + QStringLiteral("|") + s.title, QStringLiteral("0.900"), s.classifier_type, s.project,
                    s.task_hint, s.task_id);
        st.run();
        st.reset();
        ids.push_back(conn.last_insert_rowid());
    }
    st = db::Statement();
    tx.commit();
    return ids;
}

std::int64_t store_task(const QString &db_path, const StoredTask &task)
{
    db::Connection conn = open_database(db_path);
    conn.run("INSERT INTO tasks (title, project, keyword, status, estimate_sec, created_at, completed_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)",
             task.title, task.project, task.keyword, task.status, task.estimate_sec, task.created_at,
             task.completed_at);
    return conn.last_insert_rowid();
}

void exec_sql(const QString &db_path, const QString &sql)
{
    db::Connection conn = open_database(db_path);
    conn.exec(sql.toStdString());
}
