// The foreground-window probe against real windows: a fixture program opens
// a window with a given title, and the probe must report its title, process
// id, executable name and path, and an identity that changes with the title.
#include "win_test.h"

#include "child_process.h"
#include "platform/win32/win32_services.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window_probe.h"
#include "platform/window_probe.h"

#include <windows.h>

#include <cwctype>
#include <memory>
#include <string>

namespace {

constexpr UINT kFixtureHang = WM_APP + 1;

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A fixture window in front, for the length of a test.
struct FixtureWindow {
    win_test::ChildProcess child;
    HWND hwnd = nullptr;
    std::wstring program;

    bool open(const std::wstring& title, const std::wstring& exe_name = L"fixture_window.exe")
    {
        program = win_test::exe_dir() + exe_name;
        if (!child.start(program, {title}))
            return false;
        const auto line = child.read_line();
        if (!line)
            return false;
        hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::stoull(*line)));
        // Bring it to the front (a new process's first window normally is).
        SetForegroundWindow(hwnd);
        return win_test::wait_for([&] { return GetForegroundWindow() == hwnd; });
    }

    ~FixtureWindow()
    {
        if (hwnd)
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        if (!child.wait(3000))
            child.terminate();
    }
};

std::shared_ptr<win32::Win32Services> services()
{
    return std::make_shared<win32::Win32Services>();
}

} // namespace

WIN_TEST(the_probe_reports_the_window_in_front)
{
    REQUIRE_PRIVATE_DESKTOP();
    FixtureWindow fixture;
    REQUIRE(fixture.open(L"Отчёт за квартал — Editor"));

    WindowProbe probe(services());
    const auto info = probe.get_active_window_info();
    REQUIRE(info.has_value());
    CHECK_EQ(info->window_title, std::string("Отчёт за квартал — Editor"));
    CHECK_EQ(info->pid, static_cast<std::int64_t>(fixture.child.pid()));
    CHECK_EQ(lower(info->app_name), std::string("fixture_window.exe"));
    CHECK_EQ(lower(info->app_path), lower(win32::to_utf8(fixture.program)));
    CHECK_EQ(info->window_id, WindowProbe::window_id_for(info->app_name, info->window_title, info->pid));
    CHECK(info->window_id.rfind("win_", 0) == 0);
    CHECK(!probe.is_own_window(*info));
}

WIN_TEST(a_new_title_is_a_new_identity_of_the_same_process)
{
    REQUIRE_PRIVATE_DESKTOP();
    FixtureWindow fixture;
    REQUIRE(fixture.open(L"Inbox - Mail"));
    WindowProbe probe(services());
    const auto first = probe.get_active_window_info();
    REQUIRE(first.has_value());

    REQUIRE(SetWindowTextW(fixture.hwnd, L"Drafts - Mail"));
    const auto second = probe.get_active_window_info();
    REQUIRE(second.has_value());
    CHECK_EQ(second->window_title, std::string("Drafts - Mail"));
    CHECK(second->window_id != first->window_id);
    CHECK_EQ(second->pid, first->pid);
    CHECK_EQ(second->app_name, first->app_name);

    // The same title again gives the first identity back.
    REQUIRE(SetWindowTextW(fixture.hwnd, L"Inbox - Mail"));
    const auto third = probe.get_active_window_info();
    REQUIRE(third.has_value());
    CHECK_EQ(third->window_id, first->window_id);
}

WIN_TEST(long_titles_are_cut_to_511_characters)
{
    REQUIRE_PRIVATE_DESKTOP();
    std::wstring title;
    for (int i = 0; i < 600; ++i)
        title += static_cast<wchar_t>(i % 2 ? L'я' : L'a');
    FixtureWindow fixture;
    REQUIRE(fixture.open(title));

    const auto raw = win32::probe_foreground_window();
    REQUIRE(raw.status == platform::ForegroundProbe::Status::window);
    CHECK_EQ(win32::to_wide(raw.window.title), title.substr(0, 511));

    WindowProbe probe(services());
    const auto info = probe.get_active_window_info();
    REQUIRE(info.has_value());
    CHECK_EQ(win32::to_wide(info->window_title), title.substr(0, 511));
}

WIN_TEST(a_hung_window_is_reported_as_not_answering)
{
    REQUIRE_PRIVATE_DESKTOP();
    FixtureWindow fixture;
    REQUIRE(fixture.open(L"Busy application"));
    WindowProbe probe(services());
    const auto answering = probe.get_active_window_info();
    REQUIRE(answering.has_value());
    CHECK_EQ(answering->window_title, std::string("Busy application"));

    // The fixture stops pumping messages: WM_GETTEXT goes unanswered.
    REQUIRE(PostMessageW(fixture.hwnd, kFixtureHang, 0, 0));
    Sleep(200);
    const auto raw = win32::probe_foreground_window();
    REQUIRE(raw.status == platform::ForegroundProbe::Status::window);
    CHECK(raw.window.title_timed_out);
    CHECK_EQ(raw.window.pid, static_cast<std::uint32_t>(fixture.child.pid()));

    const auto hung = probe.get_active_window_info();
    REQUIRE(hung.has_value());
    CHECK_EQ(hung->window_title, std::string("Не отвечает"));
    CHECK(hung->window_id != answering->window_id);
}

WIN_TEST(explorer_windows_show_their_folder_as_title)
{
    REQUIRE_PRIVATE_DESKTOP();
    // The fixture under Explorer's name (any case): its window asks the shell
    // lookup, here a scripted one, for the folder.
    const std::wstring dir = win_test::exe_dir();
    REQUIRE(CopyFileW((dir + L"fixture_window.exe").c_str(), (dir + L"Explorer.EXE").c_str(), FALSE));
    FixtureWindow fixture;
    REQUIRE(fixture.open(L"Temp", L"Explorer.EXE"));

    std::uintptr_t asked = 0;
    {
        win_test::Row row("folder found");
        const auto probe = win32::probe_foreground_window([&](std::uintptr_t hwnd) -> std::optional<std::string> {
            asked = hwnd;
            return std::string("C:\\Temp\\a b");
        });
        REQUIRE(probe.status == platform::ForegroundProbe::Status::window);
        CHECK_EQ(probe.window.title, std::string("C:\\Temp\\a b"));
        CHECK_EQ(asked, reinterpret_cast<std::uintptr_t>(fixture.hwnd));
        CHECK_EQ(probe.window.app_name, std::string("Explorer.EXE"));
    }
    {
        win_test::Row row("virtual folder");
        const auto probe = win32::probe_foreground_window([](std::uintptr_t) { return std::optional<std::string>(); });
        CHECK_EQ(probe.window.title, std::string("Temp"));
    }
    {
        win_test::Row row("lookup fails");
        const auto probe = win32::probe_foreground_window(
            [](std::uintptr_t) -> std::optional<std::string> { throw std::runtime_error("no shell"); });
        CHECK_EQ(probe.window.title, std::string("Temp"));
    }
}

WIN_TEST(other_applications_never_ask_the_shell)
{
    REQUIRE_PRIVATE_DESKTOP();
    FixtureWindow fixture;
    REQUIRE(fixture.open(L"Not Explorer"));
    bool asked = false;
    const auto probe = win32::probe_foreground_window([&](std::uintptr_t) {
        asked = true;
        return std::optional<std::string>("C:\\Wrong");
    });
    CHECK_EQ(probe.window.title, std::string("Not Explorer"));
    CHECK(!asked);
}

WIN_TEST(no_window_and_vanished_windows)
{
    REQUIRE_PRIVATE_DESKTOP();
    CHECK(win32::probe_window(0).status == platform::ForegroundProbe::Status::no_window);

    HWND gone = nullptr;
    {
        FixtureWindow fixture;
        REQUIRE(fixture.open(L"Short-lived"));
        gone = fixture.hwnd;
    }
    REQUIRE(win_test::wait_for([&] { return !IsWindow(gone); }));
    CHECK(win32::probe_window(reinterpret_cast<std::uintptr_t>(gone)).status ==
          platform::ForegroundProbe::Status::failed);
}

WIN_TEST(process_facts_by_id)
{
    const auto self = win32::query_process(GetCurrentProcessId());
    REQUIRE(self.name.has_value());
    CHECK_EQ(lower(*self.name), std::string("test_window_probe.exe"));
    REQUIRE(self.path.has_value());
    CHECK_EQ(lower(*self.path), lower(win32::to_utf8(win_test::exe_dir() + L"test_window_probe.exe")));

    // A process id nobody has: neither name nor path.
    const auto nobody = win32::query_process(0xFFFFFFF0u);
    CHECK(!nobody.name.has_value());
    CHECK(!nobody.path.has_value());
}
