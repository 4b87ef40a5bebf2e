#pragma once

#include "core/database_access_error.h"
#include "core/db/connection.h"
#include "core/storage_changes.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

// The database file "activity_data.db" in the data folder (plain SQLite, or
// SQLCipher-encrypted with the master password): its connections and keys,
// the switch of encryption, its schema and migrations, the start-up backups
// and the watch for damage. It also owns what every store shares: the
// connection gate, the storage lock, the change listeners and the reference
// date. The stores (core/storage/*_store.h) reach its connections through
// StoreBase; nothing outside storage opens one.
//
// Locks: `lock_` is the storage lock (non-reentrant). It guards the write
// buffer: held while a record is appended or the buffer is written, by the
// deletion of a range (which removes the range's buffered records with the
// stored ones) and by the change of encryption. Readers never take it: each
// reads a consistent snapshot on its own connection (WAL) while the buffer
// writes, so a slow read never holds up the tracker. A reader that must see
// the newest sessions calls flush() first. Single-row updates leave the
// ordering to the database (BEGIN IMMEDIATE, busy timeout). No operation that
// holds lock_ calls another that takes it. The connection gate is held shared
// by every open connection and exclusively by the change of encryption.
// Order: the engine's lock, then lock_, then the gate. An operation holds one
// connection at a time: it never opens a second one before closing the first
// (a waiting change of encryption would otherwise block it).
//
// The implementation: database.cpp (connections, encryption),
// database_schema.cpp (construction, folders, schema and migrations; the
// statistics' summary tables in summary_tables.cpp), database_backup.cpp
// (the start-up copy, damage of the file).
class Database
{
public:
    // Makes the storage folders, opens the database (keyed with `db_password`
    // when it is set and not empty) and brings the schema up to date; the
    // start-up copy follows with run_startup_backup. `db_name` is a file name
    // inside the data folder. Lets errors out: DatabaseAccessError when the
    // password (or its absence) is refused, DatabaseDamagedError when the
    // file is damaged, db::Error or std::runtime_error for any other failure.
    Database(const QString &db_name, const std::optional<QString> &db_password);
    // Holds off every connection and closes the kept one.
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString data_dir() const { return data_dir_; }
    QString db_name() const { return db_name_; } // full path of the database file

    // Told of every committed change of the sessions and the tasks
    // (core/storage_changes.h).
    StorageListeners &change_listeners() { return listeners_; }

    // ------------------------------------------------ Connection and encryption

    // Encrypts the database with `new_password`, re-keys it, or (nullopt or
    // empty) decrypts it to a plain file. Writes the session buffer out first
    // and holds off every other connection while it runs; the file is
    // replaced by one rename. True when the file was replaced; false on any
    // failure, with the database file and the password unchanged. The copies
    // in "backups" follow the new form; the names of those that could not be
    // rewritten (kept as they were) go into `kept_copies` when given.
    bool change_db_encryption(const std::optional<QString> &new_password = std::nullopt,
                              QStringList *kept_copies = nullptr);

    // True when a master password is set (the database is encrypted).
    bool is_encrypted() const;
    // Whether this build can encrypt at all (SQLCipher).
    static bool cipher_available();

    // ------------------------------------------ Schema, migrations and backups
    // The constructor's steps: _ensure_directories, then the first connection
    // (which proves the password) brings the schema up to date (_init_db)
    // and is closed. The start-up copy into
    // "backups" is taken later, by run_startup_backup.
    //
    // A damaged file found by the constructor (its schema cannot be read, or
    // its header is neither SQLite's nor an encrypted file's) throws
    // DatabaseDamagedError; an empty or missing file beside copies in
    // "backups" is noted as damage and a new database is made.

    enum class BackupOutcome {
        copied,     // the copy was written and the oldest ones rotated out
        not_needed, // no database existed at start, or it holds nothing while copies exist
        damaged,    // the file failed its check: nothing copied, no copy removed
        failed,     // the copy could not be made (logged at ERROR); no copy removed
    };
    // The start-up copy: checks the database (PRAGMA quick_check) and, when it
    // is whole, copies it with the engine's online backup on a connection of
    // its own into "backups" as "activity_data_<%Y%m%d_%H%M%S>.db" (encrypted
    // with the same password when the database is), then keeps the three
    // greatest names. Writers go on meanwhile; the copy is one consistent
    // state. Meant to run once per start, off the GUI thread, after the window
    // is up; a change of encryption waits for it. A second call does nothing.
    BackupOutcome run_startup_backup();

    // The start's whole comparison of the statistics' summary tables with
    // the stored sessions (the constructor compared the number of the newest
    // days' sessions only): the newest days row by row, then one pass over
    // the sessions, on a connection of its own, writers going on; a drift is
    // logged, the summaries are refilled and
    // `summaries_refilled` is announced. Answers whether they were refilled;
    // false on a failure, which is logged. Meant to run once per start, off
    // the GUI thread, after the window is up, beside the start-up copy.
    bool verify_summary_tables();

    // Damage of the database file: found by the constructor, by the start-up
    // check, or by any statement that the engine answers "malformed". It is
    // logged at ERROR once. The listener is called once (on the thread that
    // found it, or at once when the damage is known already); it should hand
    // the work to the GUI thread, which then takes the notice.
    void set_damage_listener(std::function<void()> listener);
    bool damage_found() const;
    // The text for the user (the damaged file, the newest good copy in
    // "backups"), once per run: later calls answer nothing.
    std::optional<QString> take_damage_notice();

    // Fixes "today" for the date windows of the statistics and retention
    // (tests, benchmarks); nullopt follows the system clock.
    void set_reference_date(std::optional<QDate> today);

private:
    friend class StoreBase;
    friend class SessionStore; // the kept connection and the buffer's writer
    friend struct StorageTestAccess; // tests and benchmarks: a raw connection

    // An open connection to the database: keyed when a password is set, WAL
    // journal, busy timeout 10 s; an idle one is reused, and closing it gives
    // it back when it is clean. Throws DatabaseAccessError when the key (or
    // its absence) is refused, db::Error when the file cannot be opened. The
    // connection holds the connection gate until it is closed.
    db::Connection _connect();

    // Connection and encryption
    db::Connection _open_keyed(); // gate held by the caller
    void _key_connection(db::Connection &conn, const QString &password);
    void _open_anchor();
    void _close_anchor(); // finalises anchor_insert_, then closes anchor_
    void _probe(db::Connection &conn);
    void _engine_check(db::Connection &conn);
    bool _change_db_encryption_locked(const std::optional<QString> &new_password, QStringList &kept_copies);
    // After a switch: each copy in backups/ into the new form (none: plain).
    // Answers the names of the copies left in their old form.
    QStringList _rewrite_backups(const std::optional<QString> &old_password,
                                 const std::optional<QString> &new_password);

    // Schema and backups
    // Backup copies are named kBackupPrefix + "<YYYYMMDD_HHMMSS>.db".
    static constexpr const char *kBackupPrefix = "activity_data_";
    void _ensure_directories();
    BackupOutcome _backup_database();
    void _rotate_backups();
    void _init_db(db::Connection &conn);

    // Damage of the file
    enum class DamageKind { none, damaged, empty, missing };
    void _note_damage(DamageKind kind, const QString &detail);
    QString _damage_text(DamageKind kind, const QString &detail);
    QStringList _backup_copies() const; // names in "backups" that take part in the rotation, oldest first
    QString _newest_good_copy();
    bool _copy_is_whole(const QString &path);
    // The first connection failed on a file opened without a password: true
    // when the file looks like an encrypted one, false when it is a damaged
    // plain one.
    bool _looks_encrypted() const;

    // The reference date, or the system clock's.
    QDate _today() const;

    static constexpr std::size_t kIdleConnections = 4;

    QString data_dir_;
    QString db_name_;

    // Connection state. db_password_ and the derived key change only under the
    // exclusive gate; every connection holds the gate shared.
    mutable std::shared_mutex gate_;
    std::optional<QString> db_password_;
    std::atomic<bool> encrypted_{false}; // db_password_ is set; readable without the gate
    std::mutex key_mutex_; // guards the derived-key cache below
    QString key_password_;
    QByteArray key_salt_;
    QByteArray raw_key_; // "x'<64 hex digits>'", the key derived from key_password_ and key_salt_
    std::atomic<bool> cipher_checked_{false};
    // One connection kept open for the object's life. The write buffer is
    // written through it, under lock_ and the shared gate; every other
    // operation opens its own. It is opened again only by the encryption
    // switch (which holds lock_ and the exclusive gate), and given up under
    // lock_ when a failed batch leaves it inside a transaction. With this one open, their
    // closing is never the last, so the write-ahead log is not checkpointed,
    // deleted and made anew after every batch.
    db::Connection anchor_;
    db::Statement anchor_insert_; // the buffer's insert on anchor_, prepared once
    // Idle connections for reuse by _connect (each keyed, WAL, busy timeout).
    // Emptied under the exclusive gate by the change of encryption and the
    // destructor; a taken one comes back when it is closed clean.
    db::ConnectionPool pool_{kIdleConnections};

    // The storage lock (see above); the write buffer itself is the session
    // store's.
    mutable std::mutex lock_;
    // Writes the session buffer out, lock_ held; answers whether a batch was
    // committed. Set by the session store for its life.
    std::function<bool()> write_buffer_;

    // The start-up copy is due (a database existed at start) and not yet taken.
    std::atomic<bool> backup_due_{false};
    // Damage of the file, guarded by damage_mutex_; the watch hears the
    // malformed errors of every statement on this file.
    mutable std::mutex damage_mutex_;
    DamageKind damage_kind_ = DamageKind::none;
    QString damage_detail_;
    bool damage_taken_ = false;
    bool listener_told_ = false;
    std::function<void()> damage_listener_;
    std::atomic<bool> opened_{false}; // the constructor's first connection succeeded
    std::unique_ptr<db::DamageWatch> damage_watch_;

    // Julian day of the fixed "today", or 0 for the system clock.
    std::atomic<qint64> reference_day_{0};

    StorageListeners listeners_;
};
