#pragma once

#include "core/db/connection.h"
#include "core/storage/database.h"

#include <QDate>
#include <QStringList>

#include <mutex>
#include <string>

// What every store shares, handed over by the Database that owns it: the way
// to open a connection (not public outside storage), the change listeners,
// the storage lock and the reference date. Public operations catch their own
// failures, log them and answer a neutral result.
class StoreBase
{
protected:
    explicit StoreBase(Database &db) : db_(db), listeners_(db.listeners_), lock_(db.lock_) {}
    ~StoreBase() = default;
    StoreBase(const StoreBase &) = delete;
    StoreBase &operator=(const StoreBase &) = delete;

    // An open connection, holding the connection gate until it is closed
    // (Database::_connect).
    db::Connection _connect() { return db_._connect(); }
    QDate _today() const { return db_._today(); }

    // "category IN (?, ...) OR project IN (?, ...)" for the non-empty lists.
    static std::string _deep_work_condition(const QStringList &deep_cats, const QStringList &deep_projs);
    // Binds that condition's parameters from `index` on: the categories, then
    // the projects.
    static void _bind_deep_work(db::Statement &st, int index, const QStringList &deep_cats,
                                const QStringList &deep_projs);

    Database &db_;
    StorageListeners &listeners_;
    std::mutex &lock_; // the storage lock (see Database)
};
