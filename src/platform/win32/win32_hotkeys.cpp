#include "platform/win32/win32_hotkeys.h"

#include "platform/win32/win32_message_window.h"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace win32 {

Win32Hotkeys::Win32Hotkeys(Callback on_hotkey) : on_hotkey_(std::move(on_hotkey))
{
    auto handler = [this](unsigned msg, std::uintptr_t wparam, std::intptr_t) -> std::optional<std::intptr_t> {
        if (msg != kWmHotkey)
            return std::nullopt;
        const int id = static_cast<int>(wparam);
        // Only ids registered here count; anything else is swallowed.
        if (on_hotkey_ && std::find(ids_.begin(), ids_.end(), id) != ids_.end())
            on_hotkey_(id);
        return 0;
    };
    auto closing = [this](void* hwnd) {
        if (hwnd) {
            for (int id : ids_)
                UnregisterHotKey(static_cast<HWND>(hwnd), id);
        }
        ids_.clear();
    };
    window_ = std::make_unique<Win32MessageWindow>(kHotkeyWindowClass, handler, Win32MessageWindow::Hook{}, closing);
    window_->start();
    window_->wait_until_ready();
}

Win32Hotkeys::~Win32Hotkeys()
{
    window_->stop();
    window_->join();
}

bool Win32Hotkeys::register_hotkey(int id, unsigned modifiers, unsigned vk)
{
    bool accepted = false;
    window_->call([&] {
        HWND hwnd = static_cast<HWND>(window_->hwnd());
        if (!hwnd)
            return;
        if (std::find(ids_.begin(), ids_.end(), id) != ids_.end())
            return;
        accepted = RegisterHotKey(hwnd, id, modifiers, vk) != FALSE;
        if (accepted)
            ids_.push_back(id);
    });
    return accepted;
}

void Win32Hotkeys::unregister_hotkey(int id)
{
    window_->call([&] {
        auto it = std::find(ids_.begin(), ids_.end(), id);
        if (it == ids_.end())
            return;
        UnregisterHotKey(static_cast<HWND>(window_->hwnd()), id);
        ids_.erase(it);
    });
}

void Win32Hotkeys::unregister_all()
{
    window_->call([&] {
        HWND hwnd = static_cast<HWND>(window_->hwnd());
        for (int id : ids_)
            UnregisterHotKey(hwnd, id);
        ids_.clear();
    });
}

std::vector<int> Win32Hotkeys::registered_ids() const
{
    std::vector<int> out;
    window_->call([&] { out = ids_; });
    return out;
}

void* Win32Hotkeys::hwnd() const
{
    return window_->hwnd();
}

} // namespace win32
