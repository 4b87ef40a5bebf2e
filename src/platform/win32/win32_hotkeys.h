#pragma once
// System-wide hotkeys (RegisterHotKey) on a message-only window of our own,
// pumped by a thread of its own: every press arrives there as WM_HOTKEY and
// is handed to the callback with its id, on that thread. Registration runs on
// the window's thread too, as RegisterHotKey requires.
#include <functional>
#include <memory>
#include <vector>

namespace win32 {

inline constexpr unsigned kWmHotkey = 0x0312;
inline constexpr unsigned kModAlt = 1;
inline constexpr unsigned kModControl = 2;
inline constexpr unsigned kModShift = 4;
inline constexpr unsigned kModWin = 8;
inline constexpr wchar_t kHotkeyWindowClass[] = L"Tempovia_HotkeyWindow";

class Win32MessageWindow;

class Win32Hotkeys {
public:
    using Callback = std::function<void(int id)>;

    // Starts the window's thread and waits until the window exists.
    explicit Win32Hotkeys(Callback on_hotkey);
    ~Win32Hotkeys(); // unregisters everything and ends the thread
    Win32Hotkeys(const Win32Hotkeys&) = delete;
    Win32Hotkeys& operator=(const Win32Hotkeys&) = delete;

    // RegisterHotKey(window, id, modifiers, vk). False when Windows refuses
    // (another program holds the combination), the id is already registered
    // here, or the window is missing.
    bool register_hotkey(int id, unsigned modifiers, unsigned vk);
    void unregister_hotkey(int id);
    // UnregisterHotKey for every registered id; results are ignored.
    void unregister_all();
    // The ids Windows accepted, in the order of registration.
    std::vector<int> registered_ids() const;

    void* hwnd() const; // for tests: the window that receives WM_HOTKEY

private:
    Callback on_hotkey_;
    std::vector<int> ids_; // touched on the window's thread only
    std::unique_ptr<Win32MessageWindow> window_;
};

} // namespace win32
