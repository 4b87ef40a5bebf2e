#pragma once
// Start at log-on: a per-user Run value (ours is named "Tempovia") under
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run, holding the
// quoted executable path followed by " --minimized".
#include <optional>
#include <string>
#include <string_view>

namespace win32 {

inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// "\"C:\\Program Files\\Tempovia\\Tempovia.exe\" --minimized"
std::string autostart_command(std::string_view exe_path);

// Full path of this process's executable (GetModuleFileNameW, any length).
std::optional<std::string> current_executable_path();

struct AutostartResult {
    bool ok = false;
    bool changed = false; // written, or deleted when it existed
    std::string error;    // the system's text when !ok
};

// Enabled: writes the Run value `value_name` for `exe_path`. Disabled:
// deletes it; a missing value is success with changed == false.
AutostartResult set_autostart(bool enabled, std::string_view exe_path, std::string_view value_name = "Tempovia");

// The present Run value, nullopt when there is none.
std::optional<std::string> read_autostart(std::string_view value_name = "Tempovia");

} // namespace win32
