#pragma once

#include "core/db/connection.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// Stored sessions and tasks written straight into a database file, for the
// tests of the statistics queries. Rows go in through SQL, so the summary
// tables follow them exactly as they follow the program's own writes.

struct StoredSession
{
    QString start = QStringLiteral("2024-03-01T10:00:00"); // ISO; the end is start + duration
    std::int64_t duration = 60;
    QString category = QStringLiteral("разработка");
    std::optional<QString> productive = QStringLiteral("Да");
    std::optional<QString> project = QStringLiteral("");
    QString app_name = QStringLiteral("code.exe");
    QString classifier_type = QStringLiteral("Правила");
    std::optional<QString> task_hint = QStringLiteral("");
    std::optional<std::int64_t> task_id;
    // Defaults: the save time is the end, the date and time of day those of the end.
    std::optional<QString> timestamp;
    std::optional<QString> date_str;
    // Set to store a start time other than `start` (NULL when it holds nullopt).
    std::optional<std::optional<QString>> raw_start_time;
    QString title = QStringLiteral("main.cpp — Tempovia");
};

// Shorthands for the tables of cases.
StoredSession productive_session(const QString &start, std::int64_t duration,
                                 const QString &category = QStringLiteral("разработка"));
StoredSession unproductive_session(const QString &start, std::int64_t duration,
                                   const QString &category = QStringLiteral("соцсети"));
StoredSession idle_session(const QString &start, std::int64_t duration);

// Inserts the sessions in one transaction, in list order; answers their ids.
std::vector<std::int64_t> store_sessions(const QString &db_path, const std::vector<StoredSession> &sessions);

struct StoredTask
{
    QString title = QStringLiteral("Задача");
    std::optional<QString> keyword = QStringLiteral("");
    QString status = QStringLiteral("todo");
    std::int64_t estimate_sec = 0;
    std::optional<QString> project;
    QString created_at = QStringLiteral("2024-03-01T09:00:00");
    std::optional<QString> completed_at;
};

std::int64_t store_task(const QString &db_path, const StoredTask &task);

// Runs statements on the file directly (to drop or break tables).
void exec_sql(const QString &db_path, const QString &sql);
