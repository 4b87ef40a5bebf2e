#include "platform/win32/win32_window_probe.h"

#include "platform/win32/win32_shell_folders.h"
#include "platform/win32/win32_text.h"
#include "platform/ascii_text.h"

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

namespace win32 {

namespace {

std::string base_name(const std::wstring& path)
{
    const auto slash = path.find_last_of(L"\\/");
    return to_utf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

std::optional<std::string> name_from_process_list(DWORD pid)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<std::string> name;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == pid) {
            name = to_utf8(entry.szExeFile);
            break;
        }
    }
    CloseHandle(snapshot);
    return name;
}

} // namespace

Win32ProcessFacts query_process(std::uint32_t pid)
{
    Win32ProcessFacts facts;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process) {
        std::vector<wchar_t> buffer(MAX_PATH);
        for (;;) {
            DWORD size = static_cast<DWORD>(buffer.size());
            if (QueryFullProcessImageNameW(process, 0, buffer.data(), &size)) {
                const std::wstring path(buffer.data(), size);
                facts.path = to_utf8(path);
                facts.name = base_name(path);
                break;
            }
            if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || buffer.size() >= 32768)
                break;
            buffer.resize(buffer.size() * 2);
        }
        CloseHandle(process);
    }
    if (!facts.name)
        facts.name = name_from_process_list(pid);
    return facts;
}

std::optional<std::string> query_window_title(std::uintptr_t hwnd, unsigned timeout_ms)
{
    wchar_t buffer[kTitleBufferUnits] = {};
    const LRESULT res = SendMessageTimeoutW(reinterpret_cast<HWND>(hwnd), WM_GETTEXT, kTitleBufferUnits,
                                            reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, timeout_ms, nullptr);
    if (res == 0)
        return std::nullopt;
    buffer[kTitleBufferUnits - 1] = L'\0';
    return to_utf8(buffer);
}

std::optional<std::string> shell_explorer_folder(std::uintptr_t hwnd)
{
    auto windows = open_shell_windows();
    if (!windows)
        return std::nullopt;
    return explorer_folder_for(*windows, static_cast<std::int64_t>(hwnd));
}

platform::ForegroundProbe probe_window(std::uintptr_t hwnd, const ExplorerFolderLookup& explorer_lookup)
{
    using Status = platform::ForegroundProbe::Status;
    platform::ForegroundProbe result;
    if (hwnd == 0) {
        result.status = Status::no_window;
        return result;
    }
    DWORD pid = 0;
    if (GetWindowThreadProcessId(reinterpret_cast<HWND>(hwnd), &pid) == 0) {
        result.status = Status::failed;
        return result;
    }

    platform::ForegroundWindow& w = result.window;
    w.handle = hwnd;
    w.pid = pid;
    if (auto title = query_window_title(hwnd))
        w.title = std::move(*title);
    else
        w.title_timed_out = true;

    const Win32ProcessFacts process = query_process(pid);
    w.app_name = process.name.value_or(std::string());
    w.app_path = process.path.value_or(std::string());

    if (explorer_lookup && ascii::iequals(w.app_name, "explorer.exe")) {
        try {
            if (auto folder = explorer_lookup(hwnd)) {
                w.title = std::move(*folder);
                w.title_timed_out = false;
            }
        } catch (...) {
            // The window's own text stays the title.
        }
    }
    result.status = Status::window;
    return result;
}

platform::ForegroundProbe probe_foreground_window(const ExplorerFolderLookup& explorer_lookup)
{
    return probe_window(reinterpret_cast<std::uintptr_t>(GetForegroundWindow()), explorer_lookup);
}

} // namespace win32
