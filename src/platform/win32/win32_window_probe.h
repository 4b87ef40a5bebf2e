#pragma once
// The foreground window as the tracker sees it: window handle, owning
// process id, title (WM_GETTEXT with a 100 ms limit, so a hung window costs
// at most 100 ms), the process's executable name and path, and for Explorer
// windows the folder they show.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace win32 {

inline constexpr unsigned kTitleTimeoutMs = 100;
inline constexpr unsigned kTitleBufferUnits = 512; // at most 511 UTF-16 units of title

struct Win32ProcessFacts {
    std::optional<std::string> name; // executable file name, case kept
    std::optional<std::string> path; // full executable path
};

// Name and path of a process by id. The path needs a process handle, which a
// protected process or one that has ended refuses; the name then comes from
// the system's process list.
Win32ProcessFacts query_process(std::uint32_t pid);

// The title of `hwnd`: nullopt when the window did not answer in time.
std::optional<std::string> query_window_title(std::uintptr_t hwnd, unsigned timeout_ms = kTitleTimeoutMs);

// The folder an Explorer window shows, or nullopt to keep its own title.
using ExplorerFolderLookup = std::function<std::optional<std::string>(std::uintptr_t hwnd)>;
// The shell's lookup (needs COM on the calling thread).
std::optional<std::string> shell_explorer_folder(std::uintptr_t hwnd);

// GetForegroundWindow, then GetWindowThreadProcessId (failure: failed),
// the title (timed out: title_timed_out), the process (unreadable name:
// empty app_name), and for "explorer.exe" (any case) the folder through
// `explorer_lookup`, which replaces the title; any failure of the lookup
// keeps the window's text.
platform::ForegroundProbe probe_foreground_window(const ExplorerFolderLookup& explorer_lookup = shell_explorer_folder);
// The same for a given window.
platform::ForegroundProbe probe_window(std::uintptr_t hwnd, const ExplorerFolderLookup& explorer_lookup = shell_explorer_folder);

} // namespace win32
