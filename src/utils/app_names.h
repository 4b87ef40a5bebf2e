#pragma once

#include <QString>

// Application names are compared without case and without a trailing ".exe",
// so a rule written for "chrome.exe" on Windows also matches "chrome" on Linux.
QString normalize_app_name(const QString &name);
bool app_names_match(const QString &a, const QString &b);
