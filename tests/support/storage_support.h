#pragma once

#include "core/db/connection.h"
#include "core/session_record.h"
#include "support/test_files.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class DataManager;

// Helpers for tests against real database files.

// The activity database in the test's data folder.
QString database_file();

// No password for the empty text, else the text itself.
std::optional<QString> password_or_none(const QString &text);

// Stores `n` one-minute sessions named `prefix`0, `prefix`1, ... and flushes them.
void add_sessions(DataManager &dm, int n, const QString &prefix = QStringLiteral("s"));

// Rows of `table` through the storage object's own (cached-key) connection.
std::int64_t rows_of(DataManager &dm, const char *table);

// A complete session record ending at `end` (ISO text) after `duration` s.
SessionRecord make_session_record(const QString &end_iso, std::int64_t duration = 60,
                                  const QString &category = QStringLiteral("разработка"),
                                  const QString &session_id = QString());

// Opens `path` directly with the engine, keyed with `password` as a passphrase
// (kdf_iter 256000) when it is set. Throws db::Error when the file refuses.
db::Connection open_database(const QString &path, const std::optional<QString> &password = std::nullopt);

// Rows of `table` read through open_database; throws like it.
std::int64_t count_rows(const QString &path, const QString &table,
                        const std::optional<QString> &password = std::nullopt);

// True when the file begins with the plain SQLite header.
bool has_plain_header(const QString &path);

// The pages of a table's b-tree in a plain database file, read from the file
// itself: the root, the interior pages and the leaves (page numbers from 1).
struct TablePages
{
    int page_size = 0;
    int root = 0;
    QList<int> interior;
    QList<int> leaves;
};
TablePages table_pages(const QString &path, const QString &table);

// Overwrites page `page` of the file with bytes that are no b-tree page.
bool damage_page(const QString &path, int page_size, int page);

// The three ways a plain database file is found damaged at start.
enum class Damage {
    InteriorPages, // the interior pages of `activities`
    LeafPage,      // one leaf page of `activities`
    Empty,         // 0 bytes
    CutShort,      // only its first pages are left
};
// Damages the (closed) database file at `path` as `damage` says.
bool damage_database(const QString &path, Damage damage);
