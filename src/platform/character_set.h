#pragma once

#include <string>

namespace platform {

// Makes the C library's character set (LC_CTYPE) UTF-8 where the locale taken
// from the environment has another one, keeping its language: the POSIX
// locale of a system, service or container without LANG is plain ASCII, and
// Xlib would then write the windows' titles (WM_NAME) as garbage, and every
// multibyte call would mistake non-ASCII text. Numbers and dates keep the
// environment's locale. Call it after the application object has set the
// locale from the environment, before the first window exists. Answers the
// LC_CTYPE locale now in force when it was changed, empty when nothing
// changed (nothing to change, no UTF-8 locale at all, or Windows).
std::string use_utf8_character_set();

} // namespace platform
