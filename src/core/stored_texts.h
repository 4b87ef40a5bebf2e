#pragma once

// The texts with a fixed meaning that the database stores and the program
// reads back: the productive mark and who gave a session its category
// (`classifier_type`). Each is named here once; code, statements and exports
// use the names. The idle category is core/idle_category.h; the stored date
// and time formats are utils/local_time.h (kDateFormat, kTimeFormat).
//
// Changing one of these texts changes what every stored file means.

#include "core/idle_category.h"
#include "utils/local_time.h"

#include <QString>

// As string literals, for statements put together at compile time:
//   "WHERE productive = '" TEMPOVIA_TEXT_YES "'"
#define TEMPOVIA_TEXT_YES "Да"
#define TEMPOVIA_TEXT_NO "Нет"
#define TEMPOVIA_TEXT_BY_MODEL "ML"
#define TEMPOVIA_TEXT_BY_RULES "Правила"
#define TEMPOVIA_TEXT_MANUAL_CORRECTION "Ручная коррекция"
#define TEMPOVIA_TEXT_LOCAL_API "Local API"
#define TEMPOVIA_TEXT_SYSTEM "Система"

namespace stored_text {

// The productive mark of a session.
inline const QString kYes = QStringLiteral(TEMPOVIA_TEXT_YES);
inline const QString kNo = QStringLiteral(TEMPOVIA_TEXT_NO);
inline const QString &productive_mark(bool productive) { return productive ? kYes : kNo; }

// `classifier_type`: who gave the session its category.
inline const QString kByModel = QStringLiteral(TEMPOVIA_TEXT_BY_MODEL);  // the learnt classifier, sure enough
inline const QString kByRules = QStringLiteral(TEMPOVIA_TEXT_BY_RULES);  // the user's rules
inline const QString kManualCorrection = QStringLiteral(TEMPOVIA_TEXT_MANUAL_CORRECTION); // by hand
inline const QString kLocalApi = QStringLiteral(TEMPOVIA_TEXT_LOCAL_API); // a title sent through the REST API
inline const QString kSystem = QStringLiteral(TEMPOVIA_TEXT_SYSTEM);      // idle time and breaks

} // namespace stored_text
