#include "core/db/connection.h"

#include "core/db/sqlite_api.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace db {

namespace {

std::atomic<StatementObserver> g_observer{nullptr};

void observe(std::string_view sql)
{
    if (const StatementObserver observer = g_observer.load(std::memory_order_relaxed))
        observer(sql);
}

} // namespace

void set_statement_observer(StatementObserver observer)
{
    g_observer.store(observer);
}

Error::Error(int code, int extended_code, const std::string &message)
    : std::runtime_error(message), code_(code), extended_code_(extended_code)
{
}

bool Error::is_operational() const
{
    switch (code_) {
    case SQLITE_ERROR:
    case SQLITE_ABORT:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_EMPTY:
    case SQLITE_SCHEMA:
        return true;
    default:
        return false;
    }
}

bool is_damage(const Error &error)
{
    return error.code() == SQLITE_CORRUPT || error.code() == SQLITE_NOTADB;
}

namespace {

std::mutex &watch_mutex()
{
    static std::mutex m;
    return m;
}

std::vector<const DamageWatch *> &watches()
{
    static std::vector<const DamageWatch *> list;
    return list;
}

std::string absolute_path(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toUtf8().toStdString();
}

// Tells the watches of the connection's main file, then throws.
[[noreturn]] void raise(sqlite3 *db, Error error)
{
    if (db && is_damage(error)) {
        const char *file = sqlite3_db_filename(db, "main");
        if (file && *file) {
            const std::string path = absolute_path(QString::fromUtf8(file));
            std::lock_guard lock(watch_mutex());
            for (const DamageWatch *watch : watches()) {
                if (watch->path() == path)
                    watch->notify(error);
            }
        }
    }
    throw error;
}

} // namespace

DamageWatch::DamageWatch(const QString &path, std::function<void(const Error &)> on_damage)
    : path_(absolute_path(path)), on_damage_(std::move(on_damage))
{
    std::lock_guard lock(watch_mutex());
    watches().push_back(this);
}

DamageWatch::~DamageWatch()
{
    std::lock_guard lock(watch_mutex());
    std::erase(watches(), this);
}

void check(sqlite3 *db, int rc)
{
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    const int primary = rc & 0xff;
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (message.empty())
        message = sqlite3_errstr(rc);
    raise(db, Error(primary, rc, message));
}

// ---------------------------------------------------------------- Statement

Statement::Statement(sqlite3 *db, std::string_view sql) : db_(db)
{
    if (!db)
        throw Error(SQLITE_MISUSE, SQLITE_MISUSE, "connection is closed");
    observe(sql);
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        check(db, rc);
    }
    if (!stmt_)
        throw Error(SQLITE_MISUSE, SQLITE_MISUSE, "empty statement");
}

Statement::~Statement()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
}

Statement::Statement(Statement &&other) noexcept : db_(other.db_), stmt_(other.stmt_)
{
    other.db_ = nullptr;
    other.stmt_ = nullptr;
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        if (stmt_)
            sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = other.stmt_;
        other.db_ = nullptr;
        other.stmt_ = nullptr;
    }
    return *this;
}

void Statement::check_bind(int rc)
{
    check(db_, rc);
}

Statement &Statement::bind(int index, std::nullptr_t)
{
    check_bind(sqlite3_bind_null(stmt_, index));
    return *this;
}

Statement &Statement::bind_int64(int index, std::int64_t value)
{
    check_bind(sqlite3_bind_int64(stmt_, index, static_cast<sqlite3_int64>(value)));
    return *this;
}

Statement &Statement::bind(int index, double value)
{
    check_bind(sqlite3_bind_double(stmt_, index, value));
    return *this;
}

Statement &Statement::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    check_bind(sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::bind(int index, const char *utf8)
{
    if (!utf8)
        return bind(index, nullptr);
    check_bind(sqlite3_bind_text(stmt_, index, utf8, static_cast<int>(std::strlen(utf8)), SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::bind(int index, const std::string &utf8)
{
    check_bind(sqlite3_bind_text(stmt_, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::bind(int index, const QByteArray &blob)
{
    check_bind(sqlite3_bind_blob(stmt_, index, blob.constData(), static_cast<int>(blob.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::bind(int index, const Value &value)
{
    std::visit(
        [&](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                bind(index, nullptr);
            else
                bind(index, v);
        },
        value);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // sqlite3_step's legacy code can be generic; reset gives the specific one.
    const int specific = sqlite3_reset(stmt_);
    check(db_, specific != SQLITE_OK ? specific : rc);
    return false;
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::column_count() const
{
    return sqlite3_column_count(stmt_);
}

QString Statement::column_name(int col) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, col));
}

int Statement::column_index(std::string_view name) const
{
    const int n = sqlite3_column_count(stmt_);
    for (int i = 0; i < n; ++i) {
        const char *col = sqlite3_column_name(stmt_, i);
        if (col && name == col)
            return i;
    }
    return -1;
}

int Statement::checked_index(std::string_view name) const
{
    const int i = column_index(name);
    if (i < 0)
        throw Error(SQLITE_RANGE, SQLITE_RANGE, "no such column: " + std::string(name));
    return i;
}

int Statement::column_type(int col) const
{
    return sqlite3_column_type(stmt_, col);
}

bool Statement::is_null(int col) const
{
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

std::int64_t Statement::int64(int col) const
{
    return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, col));
}

double Statement::real(int col) const
{
    return sqlite3_column_double(stmt_, col);
}

QString Statement::text(int col) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, col));
    if (!p)
        return {};
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt_, col));
}

std::optional<QString> Statement::opt_text(int col) const
{
    if (is_null(col))
        return std::nullopt;
    QString s = text(col);
    if (s.isNull())
        s = QLatin1String("");
    return s;
}

std::optional<std::int64_t> Statement::opt_int64(int col) const
{
    if (is_null(col))
        return std::nullopt;
    return int64(col);
}

Value Statement::value(int col) const
{
    switch (sqlite3_column_type(stmt_, col)) {
    case SQLITE_INTEGER: return int64(col);
    case SQLITE_FLOAT: return real(col);
    case SQLITE_TEXT: return *opt_text(col);
    case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(stmt_, col);
        return QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(stmt_, col));
    }
    default: return std::monostate{};
    }
}

// --------------------------------------------------------------- Connection

Connection Connection::open(const QString &path, std::chrono::milliseconds busy_timeout)
{
    sqlite3 *handle = nullptr;
    const QByteArray utf8 = path.toUtf8();
    const int rc = sqlite3_open_v2(utf8.constData(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        sqlite3_close_v2(handle);
        throw Error(rc & 0xff, rc, message);
    }
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, static_cast<int>(busy_timeout.count()));
    return Connection(handle);
}

Connection::~Connection()
{
    close();
}

Connection::Connection(Connection &&other) noexcept
    : gate_(std::move(other.gate_)), db_(other.db_), pool_(other.pool_)
{
    other.db_ = nullptr;
    other.pool_ = nullptr;
}

Connection &Connection::operator=(Connection &&other) noexcept
{
    if (this != &other) {
        close();
        gate_ = std::move(other.gate_);
        db_ = other.db_;
        pool_ = other.pool_;
        other.db_ = nullptr;
        other.pool_ = nullptr;
    }
    return *this;
}

void Connection::close()
{
    if (db_) {
        // Every statement is finalised by its owner; close_v2 never fails on
        // a connection with none outstanding and defers the close otherwise.
        // A pooled connection goes back before the gate is released, so the
        // holder of the exclusive gate finds every idle one in the pool.
        if (!pool_ || !pool_->put(db_))
            sqlite3_close_v2(db_);
        db_ = nullptr;
        pool_ = nullptr;
    }
    if (gate_.owns_lock())
        gate_.unlock();
}

Connection ConnectionPool::take()
{
    std::lock_guard guard(mutex_);
    if (idle_.empty())
        return Connection();
    Connection conn(idle_.back());
    idle_.pop_back();
    conn.return_to(*this);
    return conn;
}

bool ConnectionPool::put(sqlite3 *db)
{
    // Only a connection in its resting state is reused: no transaction (a
    // failed rollback may leave one) and no statement of an owner that still
    // holds it (this connection may next run on another thread).
    if (!sqlite3_get_autocommit(db) || sqlite3_next_stmt(db, nullptr) != nullptr)
        return false;
    std::lock_guard guard(mutex_);
    if (idle_.size() >= capacity_)
        return false;
    idle_.push_back(db);
    return true;
}

void ConnectionPool::clear()
{
    std::vector<sqlite3 *> idle;
    {
        std::lock_guard guard(mutex_);
        idle.swap(idle_);
    }
    for (sqlite3 *db : idle)
        sqlite3_close_v2(db);
}

std::size_t ConnectionPool::idle_count() const
{
    std::lock_guard guard(mutex_);
    return idle_.size();
}

void Connection::exec(std::string_view sql)
{
    if (!db_)
        throw Error(SQLITE_MISUSE, SQLITE_MISUSE, "connection is closed");
    observe(sql);
    const std::string text(sql);
    char *err = nullptr;
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string message = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        raise(db_, Error(rc & 0xff, sqlite3_extended_errcode(db_), message));
    }
}

Statement Connection::prepare(std::string_view sql) const
{
    return Statement(db_, sql);
}

std::int64_t Connection::last_insert_rowid() const
{
    return static_cast<std::int64_t>(sqlite3_last_insert_rowid(db_));
}

int Connection::changes() const
{
    return sqlite3_changes(db_);
}

// -------------------------------------------------------------- Transaction

bool Connection::in_transaction() const
{
    return db_ != nullptr && !sqlite3_get_autocommit(db_);
}

Transaction::Transaction(Connection &conn, Mode mode) : conn_(conn)
{
    conn_.exec(mode == Mode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
    active_ = true;
}

Transaction::~Transaction()
{
    if (active_ && conn_.is_open() && !sqlite3_get_autocommit(conn_.handle()))
        sqlite3_exec(conn_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    conn_.exec("COMMIT");
    active_ = false;
}

} // namespace db
