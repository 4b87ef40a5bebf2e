#pragma once

#include <QString>

// Application names are compared without case and without a trailing ".exe",
// so a rule written for "chrome.exe" on Windows also matches "chrome" on Linux.
QString normalize_app_name(const QString &name);
bool app_names_match(const QString &a, const QString &b);

// The form in which a rule's application names are looked for in a process
// name: normalised and given back its ".exe", so the substring tests written
// for Windows names ("chrome.exe" in "chrome.exe") hold for "chrome" on Linux
// and "Chrome.EXE" alike, while "excel.exe" still does not match "excelsior".
QString app_name_match_key(const QString &name);
// Whether the rule's application name `part` occurs in the process name `app`
// in that sense.
bool app_name_contains(const QString &app, const QString &part);
