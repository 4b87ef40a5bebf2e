#pragma once
// "Do Not Disturb" for notification toasts during focus mode: the per-user
// value NOC_GLOBAL_SETTING_TOASTS_LEVEL (2 = toasts suppressed) under
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Notifications\Settings,
// written through the registry API (no helper process), so a switch costs
// microseconds and can never hang the caller.
//
// The user's own value is saved when suppression begins and given back when
// it ends: a user who had toasts off keeps them off, and a value that did not
// exist is removed again rather than left at 0. The saved value also has a
// text form (saved_text) that the program keeps in its settings until it has
// been given back, so that the next start can give it back (restore_saved)
// when the program ended during focus mode.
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
    // The saved value as text ("" while nothing is saved): "absent" for a
    // value that did not exist, else "<type>:<data as hex digits>".
    std::string saved_text() const;
    // Writes back (or deletes) the value that `text` (a saved_text of this or
    // an earlier process) describes and forgets what this object saved. A
    // text that describes no value is refused and changes nothing.
    ToastResult restore_saved(const std::string& text);

    // The text form of a saved value and back (nullopt: unreadable text).
    static std::string describe(const std::optional<RegistryValue>& value);
    static std::optional<std::optional<RegistryValue>> parse(const std::string& text);

private:
    std::wstring key_;
    std::wstring name_;
    mutable std::mutex mutex_;
    // Outer: whether a value is saved; inner: whether the user had a value.
    std::optional<std::optional<RegistryValue>> saved_;
};

} // namespace win32
