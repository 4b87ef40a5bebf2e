#pragma once

#include <QString>

#include <optional>

// The user name written into audit events: the account name of
// utils/login_name (the one that masking hides), else "Unknown".
QString audit_username();

// The same rule over a given operating-system answer (nullopt or empty: the
// system reported none).
QString resolve_audit_username(const std::optional<QString> &os_login);
