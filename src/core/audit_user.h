#pragma once

#include <QString>

#include <optional>

// The user name written into audit events: the login name the operating
// system reports for the user running the program; failing that the first
// non-empty of the environment variables USERNAME and USER; else "Unknown".
QString audit_username();

// The same rule over a given operating-system answer (nullopt or empty: the
// system reported none).
QString resolve_audit_username(const std::optional<QString> &os_login);
