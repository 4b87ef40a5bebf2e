// The folder of an Explorer window: the URL-to-path rule and the walk over
// the shell's window list, driven by a scripted list (no Explorer runs under
// Wine), plus the real COM path where Wine has no such windows.
#include "win_test.h"

#include "platform/win32/win32_com.h"
#include "platform/win32/win32_shell_folders.h"
#include "platform/win32/win32_window_probe.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::optional<std::int64_t> hwnd;
    std::optional<std::string> url;
};

class ScriptedWindows final : public win32::ShellWindowSource {
public:
    std::vector<Entry> entries;
    bool count_fails = false;
    std::vector<long> urls_read;

    std::optional<long> count() override
    {
        if (count_fails)
            return std::nullopt;
        return static_cast<long>(entries.size());
    }
    std::optional<std::int64_t> hwnd_of(long index) override { return entries.at(index).hwnd; }
    std::optional<std::string> location_url_of(long index) override
    {
        urls_read.push_back(index);
        return entries.at(index).url;
    }
};

} // namespace

WIN_TEST(location_urls_become_folder_paths)
{
    struct Case {
        const char* url;
        std::optional<std::string> folder;
    };
    const Case cases[] = {
        {"file:///C:/Projects/My%20Files", std::string("C:\\Projects\\My Files")},
        {"file:///C:/Temp/a%20b", std::string("C:\\Temp\\a b")},
        {"file:///C:/", std::string("C:\\")},
        // Cyrillic, percent-encoded as UTF-8.
        {"file:///D:/%D0%9F%D1%80%D0%BE%D0%B5%D0%BA%D1%82%D1%8B", std::string("D:\\Проекты")},
        {"file:///C:/100%25%20done", std::string("C:\\100% done")},
        // Broken escapes stay as they are.
        {"file:///C:/a%zzb%4", std::string("C:\\a%zzb%4")},
        // A network folder keeps its two leading backslashes.
        {"file://server/share/Team%20Docs", std::string("\\\\server\\share\\Team Docs")},
        // A virtual folder (Control Panel, This PC) has no URL.
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        win_test::Row row(c.url);
        CHECK_EQ(win32::folder_from_location_url(c.url).value_or("<none>"), c.folder.value_or("<none>"));
    }
}

WIN_TEST(the_first_shell_window_with_the_handle_decides)
{
    ScriptedWindows windows;
    windows.entries = {
        {0x1111, std::string("file:///C:/Other")},
        {std::nullopt, std::nullopt}, // an empty slot of the collection
        {0x2222, std::string("file:///C:/Temp/a%20b")},
        {0x2222, std::string("file:///C:/Later")},
    };
    CHECK_EQ(win32::explorer_folder_for(windows, 0x2222).value_or("<none>"), std::string("C:\\Temp\\a b"));
    // Only the matching entry's URL is read.
    CHECK_EQ(windows.urls_read.size(), size_t(1));
    CHECK_EQ(windows.urls_read.front(), 2L);

    CHECK(!win32::explorer_folder_for(windows, 0x3333).has_value());
}

WIN_TEST(a_matching_window_without_a_folder_keeps_the_title)
{
    {
        win_test::Row row("virtual folder, then a real one with the same handle");
        ScriptedWindows windows;
        windows.entries = {{0x10, std::string()}, {0x10, std::string("file:///C:/Later")}};
        CHECK(!win32::explorer_folder_for(windows, 0x10).has_value());
    }
    {
        win_test::Row row("URL unreadable");
        ScriptedWindows windows;
        windows.entries = {{0x10, std::nullopt}};
        CHECK(!win32::explorer_folder_for(windows, 0x10).has_value());
    }
    {
        win_test::Row row("collection unreadable");
        ScriptedWindows windows;
        windows.count_fails = true;
        CHECK(!win32::explorer_folder_for(windows, 0x10).has_value());
    }
}

WIN_TEST(window_handles_compare_by_their_32_significant_bits)
{
    // A handle above 0x7FFFFFFF may come back sign-extended from the shell.
    ScriptedWindows windows;
    windows.entries = {{static_cast<std::int64_t>(static_cast<std::int32_t>(0x80001234u)), std::string("file:///E:/x")}};
    CHECK_EQ(win32::explorer_folder_for(windows, 0x80001234).value_or("<none>"), std::string("E:\\x"));
}

WIN_TEST(the_shell_lookup_answers_nothing_for_a_window_it_does_not_know)
{
    // With and without COM on this thread: no crash, no folder.
    CHECK(!win32::shell_explorer_folder(reinterpret_cast<std::uintptr_t>(GetDesktopWindow())).has_value());
    win32::Win32ComScope com;
    CHECK(com.usable());
    CHECK(!win32::shell_explorer_folder(reinterpret_cast<std::uintptr_t>(GetDesktopWindow())).has_value());
}
