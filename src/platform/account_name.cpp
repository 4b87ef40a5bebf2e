#include "platform/account_name.h"

#ifdef _WIN32
#include "platform/win32/win32_text.h"

#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>
#endif

namespace platform {

std::optional<std::string> account_name()
{
#ifdef _WIN32
    wchar_t buf[257];
    DWORD size = 257;
    if (GetUserNameW(buf, &size) && size > 1)
        return win32::to_utf8(std::wstring_view(buf, static_cast<std::size_t>(size - 1)));
    return std::nullopt;
#else
    // getlogin_r fails without a controlling terminal (a desktop session
    // started from a launcher, a service, CI); the password entry of the
    // effective user id does not.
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
            return std::string(found->pw_name);
        break;
    }
    return std::nullopt;
#endif
}

} // namespace platform
