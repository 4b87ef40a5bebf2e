#pragma once

#include "core/db/connection.h"

#include <QString>

// The summary tables behind the statistics queries (per date and key: the
// number of sessions and their seconds), kept exact by triggers on
// `activities`; see summary_tables.cpp.
namespace summary_tables {

// Makes the tables, their indexes and triggers, or makes them anew and
// refills them when they differ from their definitions or, on the newest
// days of the history, from the number of stored sessions; inside the schema
// transaction. Reads the date index of a few days, no session row.
void init_schema(db::Connection &conn);

// Compares the summaries with the newest days' sessions row by row (seconds
// and the punch card included) and their totals with the whole of
// `activities` (one pass over the sessions), and refills them, in a write transaction of its own,
// when they differ; logs the drift. Answers whether it refilled them. Meant
// for a thread of its own after the window is up.
bool verify_all(db::Connection &conn);

// Gives the sessions of `old_name` the category `new_name` and moves their
// totals in the summaries by key, not row by row; inside the caller's
// transaction. Answers the number of sessions renamed.
int rename_category_rows(db::Connection &conn, const QString &old_name, const QString &new_name);

} // namespace summary_tables
