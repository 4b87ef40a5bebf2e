#include "platform/win32/win32_autostart.h"

#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_text.h"

#include <windows.h>

#include <vector>

namespace win32 {

std::string autostart_command(std::string_view exe_path)
{
    std::string out;
    out.reserve(exe_path.size() + 16);
    out += '"';
    out += exe_path;
    out += "\" --minimized";
    return out;
}

std::optional<std::string> current_executable_path()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return std::nullopt;
        // A full buffer means the path was cut: grow and ask again.
        if (n < buffer.size())
            return to_utf8(std::wstring_view(buffer.data(), n));
        if (buffer.size() >= 32768)
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

AutostartResult set_autostart(bool enabled, std::string_view exe_path, std::string_view value_name)
{
    const std::wstring name = to_wide(value_name);
    AutostartResult result;
    RegistryStatus status;
    if (enabled) {
        status = write_user_string(kRunKey, name, autostart_command(exe_path));
        result.changed = status.ok();
    } else {
        bool existed = false;
        status = delete_user_value(kRunKey, name, &existed);
        result.changed = existed;
    }
    result.ok = status.ok();
    if (!result.ok)
        result.error = status.message();
    return result;
}

std::optional<std::string> read_autostart(std::string_view value_name)
{
    return read_user_string(kRunKey, to_wide(value_name));
}

} // namespace win32
