#include "platform/win32/win32_registry.h"

#include "platform/win32/win32_text.h"

#include <windows.h>

#include <cstring>

namespace win32 {

namespace {

class KeyHandle {
public:
    KeyHandle() = default;
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;
    ~KeyHandle()
    {
        if (key_)
            RegCloseKey(key_);
    }
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

std::wstring z(std::wstring_view s) { return std::wstring(s); }

} // namespace

std::string RegistryStatus::message() const
{
    return error_text(static_cast<unsigned long>(code));
}

RegistryStatus read_user_value(std::wstring_view key, std::wstring_view name, std::optional<RegistryValue>& out)
{
    out.reset();
    KeyHandle handle;
    LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, z(key).c_str(), 0, KEY_QUERY_VALUE, handle.out());
    if (rc == ERROR_FILE_NOT_FOUND)
        return {};
    if (rc != ERROR_SUCCESS)
        return {rc};

    const std::wstring value_name = z(name);
    // The value may change size between the two calls: retry a few times.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        rc = RegQueryValueExW(handle.get(), value_name.c_str(), nullptr, &type, nullptr, &size);
        if (rc == ERROR_FILE_NOT_FOUND)
            return {};
        if (rc != ERROR_SUCCESS)
            return {rc};
        RegistryValue value;
        value.type = type;
        value.data.resize(size);
        DWORD got = size;
        rc = RegQueryValueExW(handle.get(), value_name.c_str(), nullptr, &type, value.data.empty() ? nullptr : value.data.data(),
                              &got);
        if (rc == ERROR_MORE_DATA)
            continue;
        if (rc == ERROR_FILE_NOT_FOUND)
            return {};
        if (rc != ERROR_SUCCESS)
            return {rc};
        value.type = type;
        value.data.resize(got);
        out = std::move(value);
        return {};
    }
    return {ERROR_MORE_DATA};
}

RegistryStatus write_user_value(std::wstring_view key, std::wstring_view name, const RegistryValue& value)
{
    KeyHandle handle;
    LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, z(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                 nullptr, handle.out(), nullptr);
    if (rc != ERROR_SUCCESS)
        return {rc};
    rc = RegSetValueExW(handle.get(), z(name).c_str(), 0, value.type, value.data.empty() ? nullptr : value.data.data(),
                        static_cast<DWORD>(value.data.size()));
    return {rc};
}

RegistryStatus write_user_string(std::wstring_view key, std::wstring_view name, std::string_view utf8)
{
    const std::wstring text = to_wide(utf8);
    RegistryValue value;
    value.type = REG_SZ;
    // REG_SZ data includes the terminating null.
    value.data.resize((text.size() + 1) * sizeof(wchar_t));
    std::memcpy(value.data.data(), text.c_str(), value.data.size());
    return write_user_value(key, name, value);
}

RegistryStatus write_user_dword(std::wstring_view key, std::wstring_view name, std::uint32_t number)
{
    RegistryValue value;
    value.type = REG_DWORD;
    value.data.resize(sizeof(DWORD));
    const DWORD d = number;
    std::memcpy(value.data.data(), &d, sizeof d);
    return write_user_value(key, name, value);
}

RegistryStatus delete_user_value(std::wstring_view key, std::wstring_view name, bool* existed)
{
    if (existed)
        *existed = false;
    KeyHandle handle;
    LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, z(key).c_str(), 0, KEY_SET_VALUE, handle.out());
    if (rc == ERROR_FILE_NOT_FOUND)
        return {};
    if (rc != ERROR_SUCCESS)
        return {rc};
    rc = RegDeleteValueW(handle.get(), z(name).c_str());
    if (rc == ERROR_FILE_NOT_FOUND)
        return {};
    if (rc == ERROR_SUCCESS && existed)
        *existed = true;
    return {rc};
}

std::optional<std::string> read_user_string(std::wstring_view key, std::wstring_view name)
{
    std::optional<RegistryValue> value;
    if (!read_user_value(key, name, value).ok() || !value)
        return std::nullopt;
    if (value->type != REG_SZ && value->type != REG_EXPAND_SZ)
        return std::nullopt;
    std::wstring text(value->data.size() / sizeof(wchar_t), L'\0');
    if (!text.empty())
        std::memcpy(text.data(), value->data.data(), text.size() * sizeof(wchar_t));
    // Stored strings need not end in a null; cut at the first one when they do.
    if (const auto nul = text.find(L'\0'); nul != std::wstring::npos)
        text.resize(nul);
    return to_utf8(text);
}

std::optional<std::uint32_t> read_user_dword(std::wstring_view key, std::wstring_view name)
{
    std::optional<RegistryValue> value;
    if (!read_user_value(key, name, value).ok() || !value)
        return std::nullopt;
    if (value->type != REG_DWORD || value->data.size() != sizeof(DWORD))
        return std::nullopt;
    DWORD d = 0;
    std::memcpy(&d, value->data.data(), sizeof d);
    return d;
}

} // namespace win32
