// Database: the start-up copy into "backups" (checked, taken with the
// engine's online backup, rotated) and the damage of the database file.
#include "core/storage/database.h"
#include "core/storage/summary_tables.h"

#include "core/db/sqlite_api.h"
#include "platform/file_io.h"

#include <spdlog/spdlog.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using namespace std::chrono_literals;

constexpr const char *kBackupPrefix = "activity_data_";
constexpr std::size_t kKeptCopies = 3;

std::string native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

std::string utf8_path(const QString &path)
{
    return QDir::cleanPath(path).toUtf8().toStdString();
}

// The problems PRAGMA quick_check reports; empty when the file is whole.
QStringList quick_check(db::Connection &conn)
{
    QStringList problems;
    db::Statement st = conn.prepare("PRAGMA quick_check");
    while (st.step()) {
        const QString line = st.text(0);
        if (line != QLatin1String("ok"))
            problems << line;
    }
    return problems;
}

// A connection to a copy, keyed with the passphrase when the copy is
// encrypted (every copy has a salt of its own, so the slow derivation runs).
db::Connection open_copy(const QString &path, const std::optional<QString> &password)
{
    db::Connection conn = db::Connection::open(path, 10s);
#if TEMPOVIA_HAS_SQLCIPHER
    if (password && !password->isEmpty()) {
        const QByteArray key = password->toUtf8();
        db::check(conn.handle(), sqlite3_key_v2(conn.handle(), "main", key.constData(), static_cast<int>(key.size())));
        conn.exec("PRAGMA kdf_iter = 256000");
    }
#else
    (void)password;
#endif
    return conn;
}

// Bits per byte of the sample: about 8 for ciphertext, far less for the pages
// of a plain file (zeros, text, page headers).
double entropy(const QByteArray &sample)
{
    std::array<std::size_t, 256> counts{};
    for (const char c : sample)
        ++counts[static_cast<unsigned char>(c)];
    double bits = 0;
    for (const std::size_t n : counts) {
        if (n == 0)
            continue;
        const double p = static_cast<double>(n) / static_cast<double>(sample.size());
        bits -= p * std::log2(p);
    }
    return bits;
}

} // namespace

// ------------------------------------------------------------ start-up copy

Database::BackupOutcome Database::run_startup_backup()
{
    if (!backup_due_.exchange(false))
        return BackupOutcome::not_needed;
    return _backup_database();
}

bool Database::verify_summary_tables()
{
    bool refilled = false;
    try {
        db::Connection conn = _connect();
        refilled = summary_tables::verify_all(conn);
    } catch (const std::exception &e) {
        spdlog::error("❌ Проверка сводных таблиц статистики не удалась: {}", e.what());
        return false;
    }
    if (refilled)
        listeners_.notify(StorageChange::summaries_refilled);
    return refilled;
}

Database::BackupOutcome Database::_backup_database()
{
    const QDir backups(QDir(data_dir_).filePath(QStringLiteral("backups")));
    QString part;
    try {
        // Its own connection: the engine's lock of this read lets the writers
        // go on (WAL), and the gate keeps a change of encryption waiting.
        db::Connection source = _connect();
        const QStringList problems = quick_check(source);
        if (!problems.isEmpty()) {
            _note_damage(DamageKind::damaged, problems.mid(0, 3).join(QStringLiteral("; ")));
            return BackupOutcome::damaged;
        }
        // A database made anew (after an empty or missing file) never
        // displaces the copies of the one before it.
        if (!_backup_copies().isEmpty()
            && source.query_int("SELECT (SELECT COUNT(*) FROM activities) + (SELECT COUNT(*) FROM tasks)")
                   .value_or(0)
                   == 0) {
            spdlog::info("💾 База данных пуста: резервная копия не создаётся, прежние копии сохранены");
            return BackupOutcome::not_needed;
        }

        const QString target = backups.filePath(
            QString::fromLatin1(kBackupPrefix)
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".db"));
        // Written under a name outside the rotation, and renamed once whole.
        part = backups.filePath(QStringLiteral(".") + QFileInfo(target).fileName() + QStringLiteral(".part"));
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
        std::string why;
        if (!platform::create_owner_only_file(utf8_path(part), &why))
            throw std::runtime_error(why);
        {
            db::Connection copy = open_copy(part, is_encrypted() ? db_password_ : std::nullopt);
            sqlite3_backup *backup = sqlite3_backup_init(copy.handle(), "main", source.handle(), "main");
            if (!backup)
                db::check(copy.handle(), sqlite3_errcode(copy.handle()));
            // One step: the whole file from one read snapshot.
            const int rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE)
                db::check(copy.handle(), rc);
            // A copy in the rollback journal mode: checking or reading it
            // later leaves no -wal or -shm beside it.
            copy.exec("PRAGMA journal_mode = DELETE");
            copy.close();
        }
        if (!platform::sync_file(utf8_path(part), &why))
            throw std::runtime_error(why);
        QFile::remove(target); // a copy of the same second is replaced
        if (!QFile::rename(part, target))
            throw std::runtime_error("cannot rename the copy to " + native(target));
        part.clear();
        if (!platform::sync_folder(utf8_path(backups.path()), &why))
            throw std::runtime_error(why);
        const QFileInfo info(db_name_);
        QFile stamped(target);
        if (stamped.open(QIODevice::ReadWrite)) {
            stamped.setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
            stamped.setFileTime(info.lastRead(), QFileDevice::FileAccessTime);
        }
        _rotate_backups();
        // The gate is held until the copy has its name: a change of
        // encryption, which rewrites the named copies, waits for it.
        source.close();
        return BackupOutcome::copied;
    } catch (const std::exception &e) {
        const auto *engine_error = dynamic_cast<const db::Error *>(&e);
        const bool damaged = engine_error && db::is_damage(*engine_error) && damage_found();
        if (!part.isEmpty()) {
            QFile::remove(part);
            QFile::remove(part + QStringLiteral("-journal"));
        }
        if (damaged)
            return BackupOutcome::damaged; // logged as damage already
        spdlog::error("⚠️ Ошибка резервного копирования: {}", e.what());
        return BackupOutcome::failed;
    }
}

QStringList Database::_backup_copies() const
{
    const QDir backups(QDir(data_dir_).filePath(QStringLiteral("backups")));
    QStringList names = backups.entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString &n) { return !n.startsWith(QLatin1String(kBackupPrefix)); }),
                names.end());
    std::sort(names.begin(), names.end());
    return names;
}

void Database::_rotate_backups()
{
    const QDir backups(QDir(data_dir_).filePath(QStringLiteral("backups")));
    const QStringList names = _backup_copies();
    for (qsizetype i = 0; i + static_cast<qsizetype>(kKeptCopies) < names.size(); ++i) {
        if (!QFile::remove(backups.filePath(names[i])))
            throw std::runtime_error("cannot remove " + native(backups.filePath(names[i])));
    }
}

// ------------------------------------------------------------------ damage

void Database::_note_damage(DamageKind kind, const QString &detail)
{
    std::function<void()> listener;
    {
        std::lock_guard guard(damage_mutex_);
        if (damage_kind_ != DamageKind::none)
            return;
        damage_kind_ = kind;
        damage_detail_ = detail.simplified();
        if (damage_listener_ && !listener_told_) {
            listener_told_ = true;
            listener = damage_listener_;
        }
    }
    switch (kind) {
    case DamageKind::empty:
        spdlog::error("❌ Файл базы данных пуст, создаётся новая база (копии в backups сохранены): {}",
                      native(db_name_));
        break;
    case DamageKind::missing:
        spdlog::error("❌ Файл базы данных не найден, создаётся новая база (копии в backups сохранены): {}",
                      native(db_name_));
        break;
    default:
        spdlog::error("❌ База данных повреждена: {} ({}). Файл оставлен как есть, резервные копии не тронуты",
                      native(db_name_), detail.simplified().toStdString());
        break;
    }
    if (listener)
        listener();
}

void Database::set_damage_listener(std::function<void()> listener)
{
    std::function<void()> call;
    {
        std::lock_guard guard(damage_mutex_);
        damage_listener_ = std::move(listener);
        listener_told_ = false;
        if (damage_kind_ != DamageKind::none && damage_listener_) {
            listener_told_ = true;
            call = damage_listener_;
        }
    }
    if (call)
        call();
}

bool Database::damage_found() const
{
    std::lock_guard guard(damage_mutex_);
    return damage_kind_ != DamageKind::none;
}

std::optional<QString> Database::take_damage_notice()
{
    DamageKind kind;
    QString detail;
    {
        std::lock_guard guard(damage_mutex_);
        if (damage_kind_ == DamageKind::none || damage_taken_)
            return std::nullopt;
        damage_taken_ = true;
        kind = damage_kind_;
        detail = damage_detail_;
    }
    // The password does not change while the copies are read.
    std::shared_lock gate(gate_);
    return _damage_text(kind, detail);
}

QString Database::_damage_text(DamageKind kind, const QString &)
{
    const QString file = QDir::toNativeSeparators(db_name_);
    QString text;
    switch (kind) {
    case DamageKind::empty:
        text = QStringLiteral("Файл базы данных пуст:\n%1\n\nСоздана новая пустая база. Прежние копии в папке "
                              "backups сохранены.")
                   .arg(file);
        break;
    case DamageKind::missing:
        text = QStringLiteral("Файл базы данных не найден:\n%1\n\nСоздана новая пустая база. Прежние копии в "
                              "папке backups сохранены.")
                   .arg(file);
        break;
    default:
        text = QStringLiteral("База данных повреждена:\n%1\n\nФайл оставлен как есть. Резервная копия этого "
                              "запуска не создана, прежние копии сохранены.")
                   .arg(file);
        break;
    }
    const QString good = _newest_good_copy();
    if (good.isEmpty())
        text += QStringLiteral("\n\nИсправной копии в папке backups нет.");
    else
        text += QStringLiteral("\n\nПоследняя исправная копия:\n%1\n\nЧтобы вернуть данные, закройте программу и "
                               "поставьте эту копию на место файла базы данных.")
                    .arg(QDir::toNativeSeparators(good));
    return text;
}

QString Database::_newest_good_copy()
{
    const QDir backups(QDir(data_dir_).filePath(QStringLiteral("backups")));
    QStringList names = _backup_copies();
    std::reverse(names.begin(), names.end());
    for (const QString &name : names) {
        const QString path = backups.filePath(name);
        if (_copy_is_whole(path))
            return path;
    }
    return {};
}

bool Database::_copy_is_whole(const QString &path)
{
    try {
        if (QFileInfo(path).size() == 0)
            return false;
        db::Connection conn = open_copy(path, is_encrypted() ? db_password_ : std::nullopt);
        return quick_check(conn).isEmpty();
    } catch (const std::exception &) {
        return false;
    }
}

bool Database::_looks_encrypted() const
{
    // An encrypted file is whole pages of ciphertext after a 16-byte salt. A
    // plain file that the engine refused has SQLite's header, or pages that
    // are no ciphertext behind a damaged header.
    QFile f(db_name_);
    if (!f.open(QIODevice::ReadOnly))
        return true;
    const qint64 size = f.size();
    const QByteArray head = f.read(64 * 1024);
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return false;
    if (size < 1024 || size % 512 != 0)
        return false;
    return entropy(head.mid(16)) >= 7.0;
}
