#include "platform/x11/xdg_autostart.h"

#include "platform/file_io.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace xdg_autostart {

namespace {

// $HOME, else the password database's entry, else the root folder.
std::string home_folder()
{
    if (const char *home = std::getenv("HOME"); home && *home == '/')
        return home;
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/')
        return pw->pw_dir;
    return "/";
}

} // namespace

std::string entry_path(const std::string &entry_name)
{
    const char *config_home = std::getenv("XDG_CONFIG_HOME");
    std::string base = config_home ? config_home : "";
    if (base.empty() || base.front() != '/')
        base = home_folder() + "/.config";
    return (std::filesystem::path(base) / "autostart" / (entry_name + ".desktop")).lexically_normal().string();
}

std::string exec_value(const std::string &executable_path)
{
    // Inside a quoted argument '"', '`', '$' and '\' take a backslash; the
    // string-value escape then doubles every backslash; '%' is written "%%".
    std::string quoted = "\"";
    for (char c : executable_path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '%')
            value += "%%";
        else
            value += c;
    }
    return value + " --minimized";
}

platform::AutostartResult set(const std::string &entry_name, bool enabled, const std::string &executable_path)
{
    using Status = platform::AutostartResult::Status;
    namespace fs = std::filesystem;
    const fs::path path = entry_path(entry_name);
    std::error_code ec;
    if (!enabled) {
        if (!fs::exists(path, ec))
            return {Status::was_absent, {}};
        if (!fs::remove(path, ec))
            return {Status::failed, ec ? ec.message() : "cannot remove " + path.string()};
        return {Status::disabled, {}};
    }
    if (executable_path.empty() || executable_path.find_first_of("\r\n") != std::string::npos)
        return {Status::failed, "invalid executable path"};
    fs::create_directories(path.parent_path(), ec);
    if (ec || !fs::is_directory(path.parent_path(), ec))
        return {Status::failed, "cannot create " + path.parent_path().string()};
    const std::string name = entry_name.find_first_of("\r\n") == std::string::npos ? entry_name : "Tempovia";
    const std::string text = "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=" + name + "\n"
                             "Exec=" + exec_value(executable_path) + "\n"
                             "Terminal=false\n"
                             "X-GNOME-Autostart-enabled=true\n";
    std::string error;
    if (!platform::write_file_durably(path.string(), text, platform::FileAccess::owner_only, &error))
        return {Status::failed, error};
    return {Status::enabled, {}};
}

bool registered(const std::string &entry_name)
{
    std::error_code ec;
    return std::filesystem::exists(entry_path(entry_name), ec);
}

} // namespace xdg_autostart
