#include "platform/win32/win32_toast_level.h"

#include <utility>

namespace win32 {

Win32ToastLevel::Win32ToastLevel(std::wstring key, std::wstring value_name)
    : key_(std::move(key)), name_(std::move(value_name))
{
}

ToastResult Win32ToastLevel::suppress()
{
    std::lock_guard lock(mutex_);
    std::optional<std::optional<RegistryValue>> to_save;
    if (!saved_) {
        std::optional<RegistryValue> current;
        const RegistryStatus read = read_user_value(key_, name_, current);
        if (!read.ok())
            return {false, read.message()};
        to_save = std::move(current);
    }
    const RegistryStatus write = write_user_dword(key_, name_, kToastsSuppressed);
    if (!write.ok())
        return {false, write.message()};
    if (to_save)
        saved_ = std::move(to_save);
    return {true, {}};
}

ToastResult Win32ToastLevel::restore()
{
    std::lock_guard lock(mutex_);
    if (!saved_)
        return {true, {}};
    const RegistryStatus status =
        *saved_ ? write_user_value(key_, name_, **saved_) : delete_user_value(key_, name_);
    if (!status.ok())
        return {false, status.message()};
    saved_.reset();
    return {true, {}};
}

bool Win32ToastLevel::suppressing() const
{
    std::lock_guard lock(mutex_);
    return saved_.has_value();
}

std::string Win32ToastLevel::saved_text() const
{
    std::lock_guard lock(mutex_);
    return saved_ ? describe(*saved_) : std::string();
}

ToastResult Win32ToastLevel::restore_saved(const std::string& text)
{
    const auto value = parse(text);
    if (!value)
        return {false, "not a saved toast level: " + text};
    std::lock_guard lock(mutex_);
    const RegistryStatus status = *value ? write_user_value(key_, name_, **value) : delete_user_value(key_, name_);
    if (!status.ok())
        return {false, status.message()};
    saved_.reset();
    return {true, {}};
}

std::string Win32ToastLevel::describe(const std::optional<RegistryValue>& value)
{
    if (!value)
        return "absent";
    static const char digits[] = "0123456789abcdef";
    std::string out = std::to_string(value->type) + ":";
    for (const unsigned char byte : value->data) {
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
    }
    return out;
}

std::optional<std::optional<RegistryValue>> Win32ToastLevel::parse(const std::string& text)
{
    if (text == "absent")
        return std::optional<RegistryValue>();
    const std::size_t colon = text.find(':');
    if (colon == 0 || colon == std::string::npos || colon > 10 || (text.size() - colon - 1) % 2 != 0)
        return std::nullopt;
    RegistryValue value;
    unsigned long type = 0;
    for (std::size_t i = 0; i < colon; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        type = type * 10 + static_cast<unsigned long>(text[i] - '0');
    }
    value.type = type;
    const auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = colon + 1; i < text.size(); i += 2) {
        const int hi = nibble(text[i]);
        const int lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        value.data.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return std::optional<RegistryValue>(std::move(value));
}

} // namespace win32
