#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class DataManager;

// One row of `activities` as a test stores it directly (not through the
// buffer). Texts left null are stored as NULL.
struct ActivityRow
{
    QString timestamp, date_str, time_str, app_name, window_title, app_path;
    std::optional<std::int64_t> duration;
    QString category, productive, start_time, end_time, session_id, window_id, confidence, classifier_type,
        project, task_hint;
    std::optional<std::int64_t> task_id;
};

std::int64_t insert_activity(DataManager &dm, const ActivityRow &row);

// The sessions of the export golden files: 2025-03-10 and 2025-03-11 with one
// session before and one after, titles with separators, quotes, line breaks,
// formula starts, a task, a deleted task and a hint, an idle row, an
// unreadable start time. The task "Релиз" gets the returned id.
std::int64_t seed_export_sessions(DataManager &dm);

QString golden_path(const QString &name);

// The sessions of the timesheet tests: 2025-05-04 to 2025-05-12, projects
// "Альфа", "Бета", "Гамма" and none, idle and unproductive rows, totals at the
// edges of the hours to bill.
void seed_timesheet_sessions(DataManager &dm);
// The projects a timesheet test ticks: two of the seeded ones and the empty name.
inline const QStringList kTimesheetSelection{"Бета", "Альфа", ""};

// The ways an export can fail: the target's folder is missing, the target is
// a folder, or the database cannot be read (the target then already holds
// `earlier`, which the failed export must leave as it is).
enum class ExportFailure { MissingFolder, PathIsFolder, BrokenDatabase };
Q_DECLARE_METATYPE(ExportFailure)

// Sets up `failure` for an export to `file_name` in `folder` and answers the
// path to export to: "no/such/folder/out.<suffix of file_name>" in `folder`
// for a missing folder, else `file_name` in `folder`. Empty when the set-up
// itself failed.
QString prepare_export_failure(DataManager &dm, const QString &folder, const QString &file_name,
                               ExportFailure failure, const QByteArray &earlier);
