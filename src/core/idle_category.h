#pragma once

#include <QString>

// The category of the time away from the computer (idle and screen-locked
// periods): left out of today's totals and statistics, shown as breaks.
inline const QString kIdleCategory = QStringLiteral("бездействие");
