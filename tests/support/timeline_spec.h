#pragma once

#include "core/timeline_entry.h"

#include <QString>

#include <vector>

// Stored sessions written compactly for test tables. Tokens separated by blanks:
//   <kind><seconds>[@HH:MM][/app][#project]
// kind P productive, U unproductive, I idle ("бездействие"). Without @ the entry
// starts where the previous one ended (the first at 08:00) on `date`.
std::vector<TimelineEntry> timeline_from_spec(const QString &spec, const QDate &date);
