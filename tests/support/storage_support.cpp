#include "support/storage_support.h"

#include "core/data_manager.h"
#include "core/db/sqlite_api.h"
#include "utils/paths.h"
#include "utils/local_time.h"
#include "support/storage_test_access.h"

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
    db::Connection conn = raw_connection(dm);
    return *conn.query_int(std::string("SELECT count(*) FROM ") + table);
}

namespace {

quint32 be(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

} // namespace

TablePages table_pages(const QString &path, const QString &table)
{
    TablePages pages;
    {
        db::Connection conn = open_database(path);
        pages.root = static_cast<int>(
            conn.query_int("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?", table).value_or(0));
    }
    const QByteArray file = read_bytes(path);
    if (file.size() < 100 || pages.root == 0)
        return pages;
    const quint32 size = be(file, 16, 2);
    pages.page_size = size == 1 ? 65536 : static_cast<int>(size);
    QList<int> todo{pages.root};
    while (!todo.isEmpty()) {
        const int page = todo.takeFirst();
        const qsizetype base = static_cast<qsizetype>(page - 1) * pages.page_size;
        const qsizetype hdr = base + (page == 1 ? 100 : 0);
        if (hdr + 12 > file.size())
            break;
        const auto type = static_cast<unsigned char>(file[hdr]);
        if (type == 0x0D) {
            pages.leaves << page;
        } else if (type == 0x05) {
            pages.interior << page;
            const int cells = static_cast<int>(be(file, hdr + 3, 2));
            for (int i = 0; i < cells; ++i) {
                const qsizetype cell = base + be(file, hdr + 12 + 2 * i, 2);
                todo << static_cast<int>(be(file, cell, 4));
            }
            todo << static_cast<int>(be(file, hdr + 8, 4));
        }
    }
    return pages;
}

bool damage_page(const QString &path, int page_size, int page)
{
    QFile f(path);
    if (page_size <= 0 || page < 2 || !f.open(QIODevice::ReadWrite)
        || !f.seek(static_cast<qint64>(page - 1) * page_size))
        return false;
    QByteArray junk(page_size, '\0');
    for (int i = 0; i < page_size; ++i)
        junk[i] = static_cast<char>((i * 131 + 7) & 0xff);
    return f.write(junk) == page_size;
}

bool damage_database(const QString &path, Damage damage)
{
    const TablePages pages = table_pages(path, QStringLiteral("activities"));
    switch (damage) {
    case Damage::InteriorPages:
        if (pages.interior.isEmpty())
            return false;
        for (const int page : pages.interior) {
            if (!damage_page(path, pages.page_size, page))
                return false;
        }
        return true;
    case Damage::LeafPage:
        return pages.leaves.size() > 2 && damage_page(path, pages.page_size, pages.leaves[pages.leaves.size() / 2]);
    case Damage::Empty:
        return QFile::resize(path, 0);
    case Damage::CutShort:
        return pages.page_size > 0 && QFile::resize(path, static_cast<qint64>(pages.page_size) * 4);
    }
    return false;
}
