// Database: the connection (keying, WAL, engine check), the switch of the
// database encryption and the reference date.
#include "core/storage/database.h"

#include "core/db/sqlite_api.h"
#include "utils/local_time.h"
#include "platform/file_io.h"
#include "utils/logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <filesystem>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using namespace std::chrono_literals;

constexpr auto kBusyTimeout = 10s;
constexpr int kKdfIter = 256000;
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

// The salt of an encrypted file is its first 16 bytes. Empty when the file
// does not exist yet or holds no page (a new database gets its salt when the
// engine first writes it).
QByteArray read_salt(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray salt = f.read(kSaltBytes);
    return salt.size() == kSaltBytes ? salt : QByteArray();
}

// The page key SQLCipher derives from a passphrase, as its raw-key literal
// "x'<64 hex digits>'": keying with it skips the slow derivation and reads the
// very same file.
QByteArray derive_raw_key(const QString &password, const QByteArray &salt)
{
    const QByteArray pass = password.toUtf8();
    unsigned char key[kKeyBytes];
    if (PKCS5_PBKDF2_HMAC_SHA1(pass.constData(), static_cast<int>(pass.size()),
                               reinterpret_cast<const unsigned char *>(salt.constData()),
                               static_cast<int>(salt.size()), kKdfIter, kKeyBytes, key)
        != 1)
        throw std::runtime_error("key derivation failed");
    QByteArray literal = "x'" + QByteArray(reinterpret_cast<const char *>(key), kKeyBytes).toHex() + "'";
    OPENSSL_cleanse(key, sizeof key);
    return literal;
}

void wipe(QByteArray &secret)
{
    if (!secret.isEmpty())
        OPENSSL_cleanse(secret.data(), static_cast<std::size_t>(secret.size()));
    secret.clear();
}

void set_key(db::Connection &conn, const QByteArray &key)
{
#if TEMPOVIA_HAS_SQLCIPHER
    db::check(conn.handle(), sqlite3_key_v2(conn.handle(), "main", key.constData(), static_cast<int>(key.size())));
#else
    (void)conn;
    (void)key;
    throw db::Error(SQLITE_MISUSE, SQLITE_MISUSE, "no cipher support");
#endif
}

bool is_set(const std::optional<QString> &password)
{
    return password && !password->isEmpty();
}

// Flushes a file or folder to disk; best effort.
void sync_path(const QString &path)
{
#ifndef _WIN32
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    (void)path;
#endif
}

std::filesystem::path fs_path(const QString &path)
{
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

void remove_if_exists(const QString &path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw std::runtime_error("cannot remove " + QDir::toNativeSeparators(path).toStdString());
}

// Exports the database open on `conn` into a new file `target` in the form
// that `password` asks for (none or empty: plain).
void export_database(db::Connection &conn, const QString &target, const std::optional<QString> &password)
{
    const bool encrypt = is_set(password);
    db::Statement attach = conn.prepare("ATTACH DATABASE ?1 AS new_db KEY ?2");
    attach.bind(1, target);
    // The empty text (never NULL) as the key makes a plain file; NULL would
    // reuse the current key.
    attach.bind(2, encrypt ? *password : QStringLiteral(""));
    attach.run();
    attach = db::Statement();
    if (encrypt)
        conn.exec("PRAGMA new_db.kdf_iter = 256000");
    conn.exec("SELECT sqlcipher_export('new_db')");
    conn.exec("DETACH DATABASE new_db");
}

// Opens a database file in the form `password` names (none or empty: plain)
// and proves it with a read; throws when the file refuses that form.
db::Connection open_in_form(const QString &path, const std::optional<QString> &password)
{
    db::Connection conn = db::Connection::open(path, kBusyTimeout);
    if (is_set(password)) {
        const QByteArray salt = read_salt(path);
        QByteArray key = salt.isEmpty() ? password->toUtf8() : derive_raw_key(*password, salt);
        try {
            set_key(conn, key);
        } catch (...) {
            wipe(key);
            throw;
        }
        wipe(key);
        conn.exec("PRAGMA kdf_iter = 256000");
    }
    conn.query_int("SELECT count(*) FROM sqlite_master");
    return conn;
}

bool same_form(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return is_set(a) == is_set(b) && (!is_set(a) || *a == *b);
}

// Rewrites one backup copy from whichever of the forms it is in (the
// database's old form first, or plain) into the new form, through a
// temporary file beside it that then takes its name. False, with `why`, when
// the copy stays as it was.
bool rewrite_copy(const QString &path, const std::optional<QString> &old_password,
                  const std::optional<QString> &new_password, QString &why)
{
    std::vector<std::optional<QString>> sources{old_password};
    if (is_set(old_password))
        sources.push_back(std::nullopt); // a plain copy of an earlier plain database
    db::Connection conn;
    for (const auto &form : sources) {
        try {
            conn = open_in_form(path, form);
            break;
        } catch (const std::exception &e) {
            conn.close();
            why = QString::fromUtf8(e.what());
        }
    }
    if (!conn.is_open()) {
        // Already in the new form (a copy taken after an interrupted rewrite)?
        try {
            open_in_form(path, new_password).close();
            return true;
        } catch (const std::exception &) {
        }
        return false;
    }

    const QFileInfo info(path);
    const QString tmp = info.dir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".tmp"));
    try {
        QFile::remove(tmp);
        QFile::remove(tmp + QStringLiteral("-journal"));
        export_database(conn, tmp, new_password);
        conn.close();
        QFile::setPermissions(tmp, QFile::permissions(path));
        sync_path(tmp);
        const QDateTime modified = info.lastModified();
        std::error_code ec;
        std::filesystem::rename(fs_path(tmp), fs_path(path), ec);
        if (ec)
            throw std::runtime_error("cannot replace the copy: " + ec.message());
        QFile copy(path);
        if (copy.open(QIODevice::ReadWrite))
            copy.setFileTime(modified, QFileDevice::FileModificationTime);
        return true;
    } catch (const std::exception &e) {
        conn.close();
        QFile::remove(tmp);
        QFile::remove(tmp + QStringLiteral("-journal"));
        why = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace

Database::~Database()
{
    std::unique_lock gate(gate_);
    _close_anchor();
    pool_.clear();
}

bool Database::cipher_available()
{
    return TEMPOVIA_HAS_SQLCIPHER != 0;
}

bool Database::is_encrypted() const
{
    return encrypted_;
}

void Database::_key_connection(db::Connection &conn, const QString &password)
{
    // The key comes first, every setting after it. With the file's salt known,
    // the derived raw key is used (and derived once per password and salt).
    const QByteArray salt = read_salt(db_name_);
    QByteArray key;
    bool fresh = false;
    if (!salt.isEmpty()) {
        {
            std::lock_guard keys(key_mutex_);
            if (!raw_key_.isEmpty() && key_password_ == password && key_salt_ == salt)
                key = raw_key_;
        }
        if (key.isEmpty()) {
            key = derive_raw_key(password, salt);
            fresh = true;
        }
    } else {
        key = password.toUtf8();
    }
    try {
        set_key(conn, key);
        conn.exec("PRAGMA kdf_iter = 256000");
        _probe(conn);
    } catch (...) {
        wipe(key);
        throw;
    }
    if (fresh) {
        std::lock_guard keys(key_mutex_);
        wipe(raw_key_);
        raw_key_ = key;
        key_password_ = password;
        key_salt_ = salt;
    }
    wipe(key);
}

void Database::_probe(db::Connection &conn)
{
    conn.query_int("SELECT count(*) FROM sqlite_master");
}

void Database::_engine_check(db::Connection &conn)
{
    try {
        db::Statement st = conn.prepare("PRAGMA cipher_version");
        QString version;
        if (st.step())
            version = st.text(0);
        if (!version.isEmpty())
            spdlog::info("🛡️ SQLCipher активен (Версия: {})", version.toStdString());
        else if (cipher_available())
            spdlog::warn("⚠️ SQLCipher загружен, но версия неизвестна.");
        else
            spdlog::warn("⚠️ ВНИМАНИЕ: Используется стандартный SQLite! Шифрование работать не будет.");
    } catch (const db::Error &e) {
        if (!e.is_operational())
            throw;
        spdlog::warn("⚠️ ВНИМАНИЕ: Используется стандартный SQLite! Шифрование работать не будет.");
    }
    cipher_checked_ = true;
}

db::Connection Database::_connect()
{
    std::shared_lock gate(gate_);
    db::Connection conn = pool_.take();
    if (!conn.is_open()) {
        conn = _open_keyed();
        conn.return_to(pool_);
    }
    conn.hold(std::move(gate));
    return conn;
}

db::Connection Database::_open_keyed()
{
    // Without cipher support a password is refused before the file is touched.
    if (is_set(db_password_) && !cipher_available())
        throw DatabaseAccessError(DatabaseAccessError::cipher_unavailable());
    db::Connection conn = db::Connection::open(db_name_, kBusyTimeout);
    if (is_set(db_password_)) {
        try {
            _key_connection(conn, *db_password_);
        } catch (const std::exception &) {
            throw DatabaseAccessError(DatabaseAccessError::wrong_password());
        }
    }
    try {
        conn.exec("PRAGMA journal_mode = WAL");
        // WAL stays consistent after a crash; NORMAL syncs at checkpoints
        // instead of at every commit.
        conn.exec("PRAGMA synchronous = NORMAL");
    } catch (const db::Error &) {
        throw DatabaseAccessError(DatabaseAccessError::password_required());
    }
    if (!cipher_checked_)
        _engine_check(conn);
    return conn;
}

void Database::_close_anchor()
{
    anchor_insert_ = db::Statement(); // finalised before its connection closes
    anchor_.close();
}

void Database::_open_anchor()
{
    _close_anchor();
    try {
        anchor_ = _open_keyed();
    } catch (const std::exception &e) {
        // Only a cost: every batch then opens its own connection.
        spdlog::warn("⚠️ Не удалось открыть постоянное соединение с БД: {}", e.what());
    }
}

bool Database::change_db_encryption(const std::optional<QString> &new_password, QStringList *kept_copies)
{
    // Sessions still buffered go into the file first; new ones wait on the
    // storage lock and go into the new file. Every other connection is held
    // off by the exclusive gate until the file has been replaced.
    bool written = false;
    bool changed = false;
    QStringList kept;
    {
        std::unique_lock buffer_lock(lock_);
        written = write_buffer_ && write_buffer_();
        std::unique_lock gate(gate_);
        changed = _change_db_encryption_locked(new_password, kept);
    }
    if (written)
        listeners_.notify(StorageChange::sessions_written);
    if (kept_copies)
        *kept_copies = kept;
    return changed;
}

bool Database::_change_db_encryption_locked(const std::optional<QString> &new_password, QStringList &kept_copies)
{
    const QString tmp = db_name_ + QStringLiteral(".tmp");
    const bool encrypt = is_set(new_password);
    db::Connection conn;
    // Closed first: every connection of this object is closed during the change.
    _close_anchor();
    pool_.clear();
    try {
        if (encrypt && !cipher_available())
            throw std::runtime_error("шифрование недоступно: программа собрана без SQLCipher");
        if (!QFileInfo::exists(db_name_))
            throw std::runtime_error("database file not found: " + QDir::toNativeSeparators(db_name_).toStdString());
        // A leftover copy of an earlier failed change; the database itself is in place.
        QFile::remove(tmp);
        QFile::remove(tmp + QStringLiteral("-journal"));
        // The export becomes the database: made for its owner alone.
        platform::create_owner_only_file(tmp.toUtf8().toStdString(), nullptr);

        conn = db::Connection::open(db_name_, kBusyTimeout);
        if (is_set(db_password_))
            _key_connection(conn, *db_password_);
        // Fold the write-ahead log into the file, so the old file is whole by
        // itself should the replacement fail.
        conn.exec("PRAGMA wal_checkpoint(TRUNCATE)");

        export_database(conn, tmp, new_password);
        conn.close();

        sync_path(tmp);
        // A stale -wal/-shm beside the new file would be read as its log.
        remove_if_exists(db_name_ + QStringLiteral("-wal"));
        remove_if_exists(db_name_ + QStringLiteral("-shm"));
        std::error_code ec;
        std::filesystem::rename(fs_path(tmp), fs_path(db_name_), ec); // replaces the file in one step
        if (ec)
            throw std::runtime_error("cannot replace the database file: " + ec.message());
        sync_path(QFileInfo(db_name_).absolutePath());

        const std::optional<QString> old_password = db_password_;
        db_password_ = new_password;
        encrypted_ = encrypt;
        {
            std::lock_guard keys(key_mutex_);
            wipe(raw_key_);
            key_password_.clear();
            key_salt_.clear();
        }
        _open_anchor();
        log_success("Шифрование БД успешно изменено.");
        kept_copies = _rewrite_backups(old_password, new_password);
        return true;
    } catch (const std::exception &e) {
        spdlog::error("Критическая ошибка шифрования: {}", e.what());
        conn.close();
        // The exported copy is removed only while the database is in place.
        if (QFileInfo::exists(db_name_)) {
            QFile::remove(tmp);
            QFile::remove(tmp + QStringLiteral("-journal"));
            _open_anchor();
        }
        return false;
    }
}

QStringList Database::_rewrite_backups(const std::optional<QString> &old_password,
                                       const std::optional<QString> &new_password)
{
    // The copies would otherwise keep the old form (plain, or the old key)
    // until later starts rotate them away. One at a time, each through its
    // own temporary file; a copy that cannot be rewritten is kept as it is.
    QStringList kept;
    if (same_form(old_password, new_password))
        return kept;
    const QDir backups(QDir(data_dir_).filePath(QStringLiteral("backups")));
    const QStringList names =
        backups.entryList({QString::fromLatin1(kBackupPrefix) + QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    int rewritten = 0;
    for (const QString &name : names) {
        QString why;
        if (rewrite_copy(backups.filePath(name), old_password, new_password, why))
            ++rewritten;
        else {
            spdlog::error("⚠️ Резервная копия {} не переведена в новое шифрование и оставлена как есть: {}",
                          name.toStdString(), why.toStdString());
            kept << name;
        }
    }
    if (rewritten > 0)
        spdlog::info("🔐 Резервные копии переведены в новое шифрование: {}", rewritten);
    return kept;
}

QDate Database::_today() const
{
    const qint64 day = reference_day_.load();
    return day != 0 ? QDate::fromJulianDay(day) : LocalDateTime::now().date();
}

void Database::set_reference_date(std::optional<QDate> today)
{
    reference_day_ = today && today->isValid() ? today->toJulianDay() : 0;
}
