// The account name used to mask the user's name and in the audit log, as the
// Windows API gives it.
#include "win_test.h"

#include "platform/account_name.h"

#include <windows.h>

#include <string>

WIN_TEST(the_account_name_is_the_users_without_its_terminator)
{
    const std::optional<std::string> name = platform::account_name();
    CHECK(name.has_value());
    if (!name)
        return;
    CHECK(!name->empty());
    CHECK_EQ(name->find('\0'), std::string::npos);
    // Windows (and Wine) also give the session's account in USERNAME.
    wchar_t env[257];
    const DWORD n = GetEnvironmentVariableW(L"USERNAME", env, 257);
    if (n > 0 && n < 257)
        CHECK_EQ(*name, win_test::narrow(std::wstring(env, n)));
}
