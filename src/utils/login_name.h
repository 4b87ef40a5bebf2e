#pragma once

#include <QString>

#include <optional>

// The account name of the user running the program, for masking it in what is
// stored and for the audit log. Asked of the system for the effective user
// (platform/account_name), which needs no terminal; failing that the first
// non-empty of the environment variables USERNAME and USER; none when
// nothing yields a name.
std::optional<QString> login_name();

// The same rule over a given answer of the system (none or empty: the system
// reported no name).
std::optional<QString> resolve_login_name(const std::optional<QString> &system_answer);

// The system's own answer alone, without the variables.
std::optional<QString> system_account_name();
