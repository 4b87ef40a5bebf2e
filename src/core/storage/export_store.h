#pragma once

#include "core/storage/store_base.h"

#include <QString>
#include <QStringList>

#include <utility>

class SessionStore;

// The exports of a date range (the writers in core/export/). Each export
// first writes the session buffer out, reads the database whole, then writes
// the file through a temporary file beside it, so a failure never leaves a
// half-written or truncated file behind. Each answers a success flag and a
// message for the user.
class ExportStore : public StoreBase
{
public:
    ExportStore(Database &db, SessionStore &sessions) : StoreBase(db), sessions_(sessions) {}

    // Every session of the range (both dates included) as semicolon-separated
    // CSV with a byte-order mark, most recently saved first.
    std::pair<bool, QString> export_to_csv_range(const QString &start_date_str, const QString &end_date_str,
                                                 const QString &filepath);
    // Two-sheet timesheet workbook of the selected projects over the range.
    std::pair<bool, QString> export_timesheet_excel(const QString &start_date_str, const QString &end_date_str,
                                                    const QString &filepath, const QStringList &selected_projects);
    // The range's sessions of a minute or more as iCalendar events.
    std::pair<bool, QString> export_to_ics_range(const QString &start_date_str, const QString &end_date_str,
                                                 const QString &filepath);

private:
    SessionStore &sessions_;
};
