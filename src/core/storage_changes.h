#pragma once

#include "utils/listeners.h"

// What storage announces after a change of its records has been committed.
enum class StorageChange {
    sessions_written,   // a batch of finished sessions reached the database
    sessions_corrected, // category, project or task of stored sessions changed, an idle row resolved
    idle_split,         // an idle row split into work and a break
    sessions_deleted,   // sessions removed (a date range by hand, or by retention)
    tasks_changed,      // a task added, changed, moved or removed
    summaries_refilled, // the statistics' summaries differed from the sessions and were computed anew
};

// Called once per committed change, on the thread that made it, with no
// storage lock held; a failed operation and one that changed no row announce
// nothing. Sessions still in the write buffer are no change yet.
using StorageListeners = ListenerList<StorageChange>;
