#include "support/storage_support.h"

#include "core/data_manager.h"
#include "core/db/sqlite_api.h"
#include "utils/paths.h"
#include "utils/local_time.h"

#include <QFile>

SessionRecord make_session_record(const QString &end_iso, std::int64_t duration, const QString &category,
                                  const QString &session_id)
{
    const LocalDateTime end = *LocalDateTime::parse(end_iso);
    const LocalDateTime start = end.add_secs(-static_cast<double>(duration));
    SessionRecord r;
    r.timestamp = end.to_iso();
    r.date_str = end.date_str();
    r.time_str = end.time_str();
    r.app_name = QStringLiteral("code.exe");
    r.window_title = QStringLiteral("main.cpp — Tempovia");
    r.app_path = QStringLiteral("C:\\Users\\***\\code.exe");
    r.duration = duration;
    r.category = category;
    r.productive = QStringLiteral("Да");
    r.start_time = start.to_iso();
    r.end_time = end.to_iso();
    r.session_id = session_id.isEmpty() ? QStringLiteral("sess_%1").arg(start.usecs() / 1'000'000) : session_id;
    r.window_id = QStringLiteral("code.exe|main.cpp|42");
    r.confidence = QStringLiteral("0.850");
    r.classifier_type = QStringLiteral("Правила");
    r.project = QStringLiteral("");
    return r;
}

db::Connection open_database(const QString &path, const std::optional<QString> &password)
{
    db::Connection conn = db::Connection::open(path, std::chrono::seconds(10));
    if (password && !password->isEmpty()) {
#if TEMPOVIA_HAS_SQLCIPHER
        const QByteArray key = password->toUtf8();
        db::check(conn.handle(), sqlite3_key_v2(conn.handle(), "main", key.constData(), static_cast<int>(key.size())));
        conn.exec("PRAGMA kdf_iter = 256000");
#else
        throw db::Error(SQLITE_MISUSE, SQLITE_MISUSE, "no cipher support");
#endif
    }
    conn.query_int("SELECT count(*) FROM sqlite_master");
    return conn;
}

std::int64_t count_rows(const QString &path, const QString &table, const std::optional<QString> &password)
{
    db::Connection conn = open_database(path, password);
    return *conn.query_int("SELECT count(*) FROM " + table.toStdString());
}

bool has_plain_header(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

QString database_file()
{
    return get_config_path(QStringLiteral("activity_data.db"));
}

std::optional<QString> password_or_none(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

void add_sessions(DataManager &dm, int n, const QString &prefix)
{
    for (int i = 0; i < n; ++i)
        dm.add_session_data(make_session_record(QStringLiteral("2024-03-01T10:00:00"), 60, QStringLiteral("x"),
                                                prefix + QString::number(i)));
    dm.flush();
}

std::int64_t rows_of(DataManager &dm, const char *table)
{
    db::Connection conn = dm._connect();
    return *conn.query_int(std::string("SELECT count(*) FROM ") + table);
}
