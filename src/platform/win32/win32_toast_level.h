#pragma once
// "Do Not Disturb" for notification toasts during focus mode: the per-user
// value NOC_GLOBAL_SETTING_TOASTS_LEVEL (2 = toasts suppressed) under
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Notifications\Settings,
// written through the registry API (no helper process), so a switch costs
// microseconds and can never hang the caller.
//
// The user's own value is saved when suppression begins and given back when
// it ends: a user who had toasts off keeps them off, and a value that did not
// exist is removed again rather than left at 0.
#include <mutex>
#include <optional>
#include <string>

#include "platform/win32/win32_registry.h"

namespace win32 {

inline constexpr wchar_t kNotificationsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Notifications\\Settings";
inline constexpr wchar_t kToastLevelName[] = L"NOC_GLOBAL_SETTING_TOASTS_LEVEL";
inline constexpr unsigned kToastsSuppressed = 2;

struct ToastResult {
    bool ok = false;
    std::string error; // the system's text when !ok
};

class Win32ToastLevel {
public:
    Win32ToastLevel(std::wstring key = kNotificationsKey, std::wstring value_name = kToastLevelName);

    // Saves the present value (only when nothing is saved yet, so a second
    // call keeps the user's original) and writes 2.
    ToastResult suppress();
    // Writes back the saved value, or deletes the value when there was none,
    // and forgets it. Nothing saved: changes nothing and succeeds. On failure
    // the saved value is kept, so a later call can still restore it.
    ToastResult restore();
    // True between a successful suppress() and a successful restore().
    bool suppressing() const;

private:
    std::wstring key_;
    std::wstring name_;
    mutable std::mutex mutex_;
    // Outer: whether a value is saved; inner: whether the user had a value.
    std::optional<std::optional<RegistryValue>> saved_;
};

} // namespace win32
