#pragma once

#include <QString>

// The name shown for a process's executable ("chrome.exe" -> "Google Chrome").
// Names outside the fixed table lose a trailing ".exe" (any case) and are put
// in title case; a null or empty name is "Неизвестно". Names are turned where
// they are shown or exported, never where they are stored.
QString get_friendly_app_name(const QString &exe_name);

// Title case, character by character: a letter with case is upper-cased when it
// starts the text or follows a character without case, lower-cased otherwise
// ("my_app" -> "My_App", "7zfm" -> "7Zfm").
QString title_case(const QString &text);
