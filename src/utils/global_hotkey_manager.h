#pragma once

#include <QObject>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace platform {
class HotkeyService;
class PlatformServices;
} // namespace platform

// Win32 values of the hotkey module; the platform layer takes the same mask
// and key codes on every system.
namespace hotkeys {
constexpr unsigned WM_HOTKEY = 786;
constexpr unsigned MOD_ALT = 1;
constexpr unsigned MOD_CONTROL = 2;
constexpr unsigned MOD_SHIFT = 4;
constexpr unsigned MOD_WIN = 8;
// Ctrl+Alt+Shift, the mask of all four combinations.
constexpr unsigned MOD_TRACKER = MOD_CONTROL | MOD_ALT | MOD_SHIFT;
} // namespace hotkeys

// The system-wide key combinations of the tracker, over the platform layer's
// hotkey service. A combination is registered under an id together with the
// signal its press emits. A press arrives on the service's own thread and is
// queued to this object's thread, where handle_hotkey() emits the signal of
// its id. Everything but the service's callback runs on the thread the object
// lives on (the GUI thread).
class GlobalHotkeyManager : public QObject
{
    Q_OBJECT
public:
    using Signal = void (GlobalHotkeyManager::*)();

    // Over the services of the process (platform::services()).
    GlobalHotkeyManager();
    explicit GlobalHotkeyManager(platform::PlatformServices &services);
    ~GlobalHotkeyManager() override;

    // Registers `modifiers` + `vk_code` (a Windows virtual-key code) under
    // `hotkey_id`; its presses then emit `signal`. When the system refuses
    // (another program holds the combination, no display to grab on), the
    // warning "Не удалось зарегистрировать Hotkey ID: <id>" goes to the
    // application log and nothing is stored.
    bool register_hotkey(int hotkey_id, unsigned modifiers, unsigned vk_code, Signal signal);
    // Releases every registered combination; logs nothing.
    void unregister_all();
    // Emits the signal registered for `hotkey_id`; an unknown id is ignored.
    void handle_hotkey(int hotkey_id);

    // The tracker's four combinations, all with Ctrl+Alt+Shift: T (id 1)
    // tracking, F (2) focus mode, O (3) the overlay, W (4) the main window.
    struct Binding
    {
        int id;
        unsigned vk_code;
        Signal signal;
        char key; // the letter, for messages
    };
    static const std::array<Binding, 4> &tracker_hotkeys();

    // The registered ids, in the order of registration.
    std::vector<int> registered_ids() const;

Q_SIGNALS:
    void sig_toggle_tracking();
    void sig_toggle_focus();
    void sig_toggle_overlay();
    void sig_show_window();

private:
    std::vector<std::pair<int, Signal>> hotkeys_;
    std::unique_ptr<platform::HotkeyService> service_;
};
