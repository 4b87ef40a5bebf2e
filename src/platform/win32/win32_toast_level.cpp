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

} // namespace win32
