#include "core/audit_user.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace {

std::optional<QString> os_login_name()
{
#ifdef _WIN32
    wchar_t buf[257];
    DWORD size = 257;
    if (GetUserNameW(buf, &size) && size > 1)
        return QString::fromWCharArray(buf, static_cast<qsizetype>(size - 1));
    return std::nullopt;
#else
    long max = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(static_cast<std::size_t>(max > 0 ? max : 16384));
    passwd pw{};
    passwd *found = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return std::nullopt;
#endif
}

} // namespace

QString resolve_audit_username(const std::optional<QString> &os_login)
{
    if (os_login && !os_login->isEmpty())
        return *os_login;
    for (const char *var : {"USERNAME", "USER"}) {
        const QString value = qEnvironmentVariable(var);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("Unknown");
}

QString audit_username()
{
    return resolve_audit_username(os_login_name());
}
