#include "core/audit_user.h"

#include "utils/login_name.h"

QString resolve_audit_username(const std::optional<QString> &os_login)
{
    return resolve_login_name(os_login).value_or(QStringLiteral("Unknown"));
}

QString audit_username()
{
    return login_name().value_or(QStringLiteral("Unknown"));
}
