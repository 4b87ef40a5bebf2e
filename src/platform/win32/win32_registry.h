#pragma once
// Small helpers over the per-user registry (HKEY_CURRENT_USER), Qt-free.
// Key paths are relative to HKEY_CURRENT_USER, e.g.
// L"Software\\Microsoft\\Windows\\CurrentVersion\\Run".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// A value as the registry keeps it: its type (REG_SZ, REG_DWORD, ...) and bytes.
struct RegistryValue {
    unsigned long type = 0;
    std::vector<unsigned char> data;

    bool operator==(const RegistryValue&) const = default;
};

// Result of a registry call: 0 (ERROR_SUCCESS) or the Windows error code.
struct RegistryStatus {
    long code = 0;
    bool ok() const { return code == 0; }
    std::string message() const; // the system's text of the code
};

// Reads a value. A missing key or value is not an error: `out` becomes nullopt.
RegistryStatus read_user_value(std::wstring_view key, std::wstring_view name, std::optional<RegistryValue>& out);
// Writes a value, creating the key when it is missing.
RegistryStatus write_user_value(std::wstring_view key, std::wstring_view name, const RegistryValue& value);
RegistryStatus write_user_string(std::wstring_view key, std::wstring_view name, std::string_view utf8);
RegistryStatus write_user_dword(std::wstring_view key, std::wstring_view name, std::uint32_t value);
// Deletes a value. `existed` tells whether there was one; a missing key or
// value is not an error.
RegistryStatus delete_user_value(std::wstring_view key, std::wstring_view name, bool* existed = nullptr);

// A REG_SZ or REG_EXPAND_SZ value as UTF-8 (unexpanded); nullopt when missing
// or of another type.
std::optional<std::string> read_user_string(std::wstring_view key, std::wstring_view name);
// A REG_DWORD value; nullopt when missing or of another type.
std::optional<std::uint32_t> read_user_dword(std::wstring_view key, std::wstring_view name);

} // namespace win32
