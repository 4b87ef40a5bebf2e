#pragma once

#include "core/db/connection.h"

#include <QString>

#include <cstdint>
#include <map>
#include <string>

class DataManager;

// A stored task row as the database holds it, column name -> value (with its
// storage class: an integer stays an integer, a text a text).
using RawRow = std::map<std::string, db::Value>;

// The row of `tasks` with this id; empty when there is none.
RawRow raw_task(DataManager &dm, std::int64_t id);

// Text form of a value for comparisons: "NULL", "int:7", "text:[1, 2]".
QString describe(const db::Value &value);

// Stores a session bound to `task_id` directly (not through the buffer).
void insert_task_session(DataManager &dm, std::int64_t task_id, std::int64_t duration, const QString &productive,
                         const QString &timestamp, const QString &title = QStringLiteral("work"));
