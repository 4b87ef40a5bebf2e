#include "utils/login_name.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>
#endif

std::optional<QString> system_account_name()
{
#ifdef _WIN32
    wchar_t buf[257];
    DWORD size = 257;
    if (GetUserNameW(buf, &size) && size > 1)
        return QString::fromWCharArray(buf, static_cast<qsizetype>(size - 1));
    return std::nullopt;
#else
    // The account of the effective user id: works without a controlling
    // terminal, where getlogin_r fails (a desktop session started from a
    // launcher, a service, CI).
    const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(static_cast<std::size_t>(hint > 0 ? hint : 16384));
    for (int attempt = 0; attempt < 4; ++attempt) {
        passwd pw{};
        passwd *found = nullptr;
        const int rc = getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found);
        if (rc == ERANGE) {
            buf.resize(buf.size() * 4);
            continue;
        }
        if (rc == 0 && found && found->pw_name && found->pw_name[0])
            return QString::fromLocal8Bit(found->pw_name);
        break;
    }
    return std::nullopt;
#endif
}

std::optional<QString> resolve_login_name(const std::optional<QString> &system_answer)
{
    if (system_answer && !system_answer->isEmpty())
        return system_answer;
    for (const char *var : {"USERNAME", "USER"}) {
        const QString value = qEnvironmentVariable(var);
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

std::optional<QString> login_name()
{
    return resolve_login_name(system_account_name());
}
