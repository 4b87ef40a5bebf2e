#pragma once

#include <QString>

// The first `count` characters of `text`, counted as Unicode code points: a
// character outside the Basic Multilingual Plane (an emoji) is one character
// and is never split from its second UTF-16 unit.
QString first_code_points(const QString &text, qsizetype count);
