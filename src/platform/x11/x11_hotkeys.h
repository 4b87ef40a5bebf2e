#pragma once

#include "platform/platform.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct xcb_connection_t;

// System-wide hotkeys on X11: each combination is grabbed on the root window
// over a private xcb connection, once for every state of CapsLock and NumLock,
// and a thread of the service reads the presses. A combination that another
// client holds makes the server answer BadAccess: the registration is refused.
class X11HotkeyService final : public platform::HotkeyService
{
public:
    explicit X11HotkeyService(PressedCallback on_pressed);
    ~X11HotkeyService() override;

    bool register_hotkey(int hotkey_id, unsigned modifiers, unsigned key_code) override;
    void unregister_hotkey(int hotkey_id) override;
    void unregister_all() override;

    bool connected() const { return conn_ != nullptr; }

    // The X keysym for a Windows virtual-key code; 0 when unsupported.
    static unsigned keysym_for_key_code(unsigned key_code);
    // The X modifier mask for our modifier bits.
    static unsigned x_modifiers(unsigned modifiers);

private:
    struct Grab
    {
        unsigned keycode;
        unsigned mask; // without the lock modifiers
    };
    void run();
    void load_keyboard_locked();
    void ungrab_locked(const Grab &g);
    std::vector<unsigned> keycodes_for_keysym_locked(unsigned keysym) const;
    std::vector<unsigned> lock_variants() const;

    PressedCallback callback_;
    xcb_connection_t *conn_ = nullptr;
    unsigned root_ = 0;
    int wake_fds_[2] = {-1, -1};
    std::thread thread_;

    mutable std::mutex mutex_;
    std::map<int, std::vector<Grab>> grabs_; // hotkey id -> grabbed keys
    unsigned min_keycode_ = 8;
    unsigned keysyms_per_keycode_ = 0;
    std::vector<unsigned> keysyms_;
    unsigned numlock_mask_ = 0x10; // Mod2 unless the modifier map says otherwise
    bool keyboard_stale_ = true;
};
