#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <concepts>
#include <functional>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A thin RAII layer over the SQLite C API: a connection, its prepared
// statements and transactions. Every failure throws db::Error carrying the
// engine's result code and message; nothing here logs.
namespace db {

class Error : public std::runtime_error
{
public:
    Error(int code, int extended_code, const std::string &message);
    // The primary result code (SQLITE_BUSY, SQLITE_NOTADB, ...).
    int code() const { return code_; }
    int extended_code() const { return extended_code_; }
    // The statement could not run: locked or busy past the timeout, no such
    // table or function, I/O error, full disk, read-only file and the like.
    // A file that is not a database (or a wrong key) is not operational.
    bool is_operational() const;
    QString message() const { return QString::fromUtf8(what()); }

private:
    int code_;
    int extended_code_;
};

// A value as SQLite stores it: NULL, integer, real, text or blob.
using Value = std::variant<std::monostate, std::int64_t, double, QString, QByteArray>;

class Statement
{
public:
    Statement() = default;
    Statement(sqlite3 *db, std::string_view sql);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Parameters are numbered from 1. A null QString binds as text ''; use
    // std::nullopt or nullptr for NULL.
    Statement &bind(int index, std::nullptr_t);
    Statement &bind(int index, std::nullopt_t) { return bind(index, nullptr); }
    template <std::integral T>
    Statement &bind(int index, T value)
    {
        return bind_int64(index, static_cast<std::int64_t>(value));
    }
    Statement &bind_int64(int index, std::int64_t value);
    Statement &bind(int index, double value);
    Statement &bind(int index, const QString &value);
    Statement &bind(int index, const char *utf8);
    Statement &bind(int index, const std::string &utf8);
    Statement &bind(int index, const QByteArray &blob);
    Statement &bind(int index, const Value &value);
    template <typename T>
    Statement &bind(int index, const std::optional<T> &value)
    {
        return value ? bind(index, *value) : bind(index, nullptr);
    }
    template <typename... Args>
    Statement &bind_all(const Args &...args)
    {
        int index = 1;
        (bind(index++, args), ...);
        return *this;
    }

    // Runs to the next row: true when a row is ready, false when done.
    bool step();
    // Steps until done, ignoring rows.
    void run();
    // Resets to run again with fresh parameters.
    void reset();

    int column_count() const;
    QString column_name(int col) const;
    int column_index(std::string_view name) const; // -1 when there is no such column
    int column_type(int col) const;                // SQLITE_INTEGER, SQLITE_TEXT, SQLITE_NULL, ...
    bool is_null(int col) const;
    std::int64_t int64(int col) const;
    double real(int col) const;
    QString text(int col) const; // NULL reads as a null QString
    std::optional<QString> opt_text(int col) const;
    std::optional<std::int64_t> opt_int64(int col) const;
    Value value(int col) const;

    // The same, by column name; a missing column throws db::Error.
    QString text(std::string_view name) const { return text(checked_index(name)); }
    std::optional<QString> opt_text(std::string_view name) const { return opt_text(checked_index(name)); }
    std::int64_t int64(std::string_view name) const { return int64(checked_index(name)); }
    std::optional<std::int64_t> opt_int64(std::string_view name) const { return opt_int64(checked_index(name)); }
    bool is_null(std::string_view name) const { return is_null(checked_index(name)); }
    Value value(std::string_view name) const { return value(checked_index(name)); }

    sqlite3_stmt *handle() const { return stmt_; }

private:
    int checked_index(std::string_view name) const;
    void check_bind(int rc);

    sqlite3 *db_ = nullptr;
    sqlite3_stmt *stmt_ = nullptr;
};

class ConnectionPool;

class Connection
{
public:
    Connection() = default;
    // Opens (creating when missing) the database at `path` with the busy timeout.
    static Connection open(const QString &path, std::chrono::milliseconds busy_timeout);
    ~Connection();
    Connection(Connection &&other) noexcept;
    Connection &operator=(Connection &&other) noexcept;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool is_open() const { return db_ != nullptr; }
    // True while a transaction is open (one a failed rollback left behind, say).
    bool in_transaction() const;
    // Closes now (also done by the destructor) and then releases the held
    // gate. A connection that came from a pool goes back to it instead when
    // it is clean (no transaction, no statement left) and the pool has room.
    void close();
    // Keeps `gate` until this connection is closed.
    void hold(std::shared_lock<std::shared_mutex> gate) { gate_ = std::move(gate); }
    // Gives up the held gate (nothing when none is held); the connection stays open.
    std::shared_lock<std::shared_mutex> release_hold() { return std::move(gate_); }
    // On close, offers the connection to `pool` (which must outlive it).
    void return_to(ConnectionPool &pool) { pool_ = &pool; }
    // Closes for good on close() (its settings were changed for one task).
    void leave_pool() { pool_ = nullptr; }

    // Runs one or more statements without parameters.
    void exec(std::string_view sql);
    Statement prepare(std::string_view sql) const;
    // Prepares, binds and runs one statement.
    template <typename... Args>
    void run(std::string_view sql, const Args &...args)
    {
        Statement st = prepare(sql);
        st.bind_all(args...);
        st.run();
    }
    // The first column of the first row, or nullopt when there is no row or it is NULL.
    template <typename... Args>
    std::optional<std::int64_t> query_int(std::string_view sql, const Args &...args)
    {
        Statement st = prepare(sql);
        st.bind_all(args...);
        if (!st.step())
            return std::nullopt;
        return st.opt_int64(0);
    }
    template <typename... Args>
    std::optional<QString> query_text(std::string_view sql, const Args &...args)
    {
        Statement st = prepare(sql);
        st.bind_all(args...);
        if (!st.step())
            return std::nullopt;
        return st.opt_text(0);
    }

    std::int64_t last_insert_rowid() const;
    int changes() const; // rows changed by the last insert, update or delete

    sqlite3 *handle() const { return db_; }

private:
    friend class ConnectionPool;
    explicit Connection(sqlite3 *db) : db_(db) {}

    std::shared_lock<std::shared_mutex> gate_; // released after the handle is closed or pooled
    sqlite3 *db_ = nullptr;
    ConnectionPool *pool_ = nullptr;
};

// Idle open connections to one database file, kept for reuse: an open with
// its settings costs far more than a statement. A connection is taken by one
// thread at a time; it comes back on close() when it is clean. The owner
// decides what a reusable connection is (keyed, its journal mode set) and
// empties the pool when that changes (a new key) and before the file is
// replaced.
class ConnectionPool
{
public:
    explicit ConnectionPool(std::size_t capacity) : capacity_(capacity) {}
    ~ConnectionPool() { clear(); }
    ConnectionPool(const ConnectionPool &) = delete;
    ConnectionPool &operator=(const ConnectionPool &) = delete;

    // An idle connection (set to go back here on close), or a closed one
    // when none is idle.
    Connection take();
    // Closes every idle connection.
    void clear();
    std::size_t idle_count() const;

private:
    friend class Connection;
    // Keeps `db` when it is clean and there is room; false leaves it to the caller.
    bool put(sqlite3 *db);

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::vector<sqlite3 *> idle_;
};

// BEGIN IMMEDIATE ... COMMIT. Rolls back when destroyed uncommitted. Writers
// start immediate: a deferred read-then-write transaction can fail in WAL mode
// with a busy snapshot that the busy handler never retries.
class Transaction
{
public:
    enum class Mode { Deferred, Immediate };
    explicit Transaction(Connection &conn, Mode mode = Mode::Immediate);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Connection &conn_;
    bool active_ = false;
};

// Throws db::Error for a result code other than SQLITE_OK / ROW / DONE.
void check(sqlite3 *db, int rc);

// Statement tracing, for tests and diagnostics: while set, the observer sees
// the text of every statement that any connection prepares or executes, on
// the thread that runs it. nullptr (the default) turns it off.
using StatementObserver = void (*)(std::string_view sql);
void set_statement_observer(StatementObserver observer);

// True for the errors by which the engine says the file is malformed
// (SQLITE_CORRUPT, SQLITE_NOTADB).
bool is_damage(const Error &error);

// While it lives, `on_damage` hears of every malformed error that a statement
// on the database file `path` throws, on the thread that met it, before the
// error is thrown. The callback must be quick and must not use the engine.
class DamageWatch
{
public:
    DamageWatch(const QString &path, std::function<void(const Error &)> on_damage);
    ~DamageWatch();
    DamageWatch(const DamageWatch &) = delete;
    DamageWatch &operator=(const DamageWatch &) = delete;

    const std::string &path() const { return path_; }
    void notify(const Error &error) const { on_damage_(error); }

private:
    std::string path_; // absolute, as the engine names the file
    std::function<void(const Error &)> on_damage_;
};

} // namespace db
