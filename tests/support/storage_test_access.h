#pragma once

#include "core/data_manager.h"

// Tests and benchmarks: a raw connection to the storage's database, opened as
// the stores open theirs (keyed, WAL, busy timeout), for planting rows and
// reading what an operation wrote. It holds the connection gate until it is
// closed, like every connection of the storage. Nothing outside storage and
// its tests opens one.
struct StorageTestAccess
{
    static db::Connection connect(Database &database) { return database._connect(); }
};

inline db::Connection raw_connection(DataManager &dm)
{
    return StorageTestAccess::connect(dm.database());
}
