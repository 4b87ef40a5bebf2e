#pragma once

#include "platform/platform.h"

#include <string>

// Autostart on Linux desktops: an XDG autostart entry
// ($XDG_CONFIG_HOME or ~/.config)/autostart/<name>.desktop that runs the
// program with --minimized.
namespace xdg_autostart {

std::string entry_path(const std::string &entry_name);
// The Exec line's value for `executable_path` --minimized, quoted and escaped
// as desktop entries require (so spaces, quotes, '$', '%' and backslashes in
// the path survive).
std::string exec_value(const std::string &executable_path);
platform::AutostartResult set(const std::string &entry_name, bool enabled, const std::string &executable_path);
bool registered(const std::string &entry_name);

} // namespace xdg_autostart
