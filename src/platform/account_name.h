#pragma once

#include <optional>
#include <string>

namespace platform {

// The account name of the effective user, in UTF-8, as the system knows it
// (the password database on Unix, GetUserNameW on Windows). Needs no
// terminal, unlike getlogin_r. None when the system names no account.
std::optional<std::string> account_name();

} // namespace platform
