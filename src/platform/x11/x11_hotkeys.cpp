#include "platform/x11/x11_hotkeys.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace {
constexpr unsigned keysym_num_lock = 0xff7f;
constexpr unsigned keysym_f1 = 0xffbe;
} // namespace

unsigned X11HotkeyService::keysym_for_key_code(unsigned key_code)
{
    if (key_code >= 'A' && key_code <= 'Z')
        return key_code - 'A' + 'a'; // keysyms of the lower-case letters
    if (key_code >= '0' && key_code <= '9')
        return key_code;
    if (key_code >= 0x70 && key_code <= 0x7B) // F1..F12
        return keysym_f1 + (key_code - 0x70);
    return 0;
}

unsigned X11HotkeyService::x_modifiers(unsigned modifiers)
{
    unsigned mask = 0;
    if (modifiers & platform::mod_alt)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & platform::mod_control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & platform::mod_shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & platform::mod_win)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

X11HotkeyService::X11HotkeyService(PressedCallback on_pressed) : callback_(std::move(on_pressed))
{
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display)
        return;
    int screen_number = 0;
    xcb_connection_t *conn = xcb_connect(display, &screen_number);
    if (!conn || xcb_connection_has_error(conn)) {
        if (conn)
            xcb_disconnect(conn);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screen_number && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem || ::pipe2(wake_fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        xcb_disconnect(conn);
        return;
    }
    conn_ = conn;
    root_ = it.data->root;
    thread_ = std::thread([this] { run(); });
}

X11HotkeyService::~X11HotkeyService()
{
    if (!conn_)
        return;
    unregister_all();
    const char byte = 'q';
    [[maybe_unused]] ssize_t n = ::write(wake_fds_[1], &byte, 1);
    if (thread_.joinable())
        thread_.join();
    xcb_disconnect(conn_);
    ::close(wake_fds_[0]);
    ::close(wake_fds_[1]);
}

void X11HotkeyService::load_keyboard_locked()
{
    const xcb_setup_t *setup = xcb_get_setup(conn_);
    min_keycode_ = setup->min_keycode;
    const unsigned count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(
        conn_, xcb_get_keyboard_mapping(conn_, setup->min_keycode, static_cast<uint8_t>(count)), nullptr);
    keysyms_.clear();
    keysyms_per_keycode_ = 0;
    if (map) {
        keysyms_per_keycode_ = map->keysyms_per_keycode;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
        const int n = xcb_get_keyboard_mapping_keysyms_length(map);
        keysyms_.assign(syms, syms + n);
        std::free(map);
    }
    // Which modifier NumLock is on.
    xcb_get_modifier_mapping_reply_t *mods =
        xcb_get_modifier_mapping_reply(conn_, xcb_get_modifier_mapping(conn_), nullptr);
    if (mods) {
        const std::vector<unsigned> numlock_codes = keycodes_for_keysym_locked(keysym_num_lock);
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mods);
        const int per = mods->keycodes_per_modifier;
        for (int m = 0; m < 8; ++m)
            for (int k = 0; k < per; ++k)
                for (unsigned nc : numlock_codes)
                    if (codes[m * per + k] == nc && nc != 0)
                        numlock_mask_ = 1u << m;
        std::free(mods);
    }
    keyboard_stale_ = false;
}

std::vector<unsigned> X11HotkeyService::keycodes_for_keysym_locked(unsigned keysym) const
{
    std::vector<unsigned> codes;
    if (keysyms_per_keycode_ == 0)
        return codes;
    const std::size_t count = keysyms_.size() / keysyms_per_keycode_;
    for (std::size_t i = 0; i < count; ++i) {
        // The first two columns: the key without and with Shift.
        for (unsigned col = 0; col < keysyms_per_keycode_ && col < 2; ++col) {
            if (keysyms_[i * keysyms_per_keycode_ + col] == keysym) {
                codes.push_back(static_cast<unsigned>(min_keycode_ + i));
                break;
            }
        }
    }
    return codes;
}

std::vector<unsigned> X11HotkeyService::lock_variants() const
{
    const unsigned lock = XCB_MOD_MASK_LOCK;
    return {0u, lock, numlock_mask_, lock | numlock_mask_};
}

void X11HotkeyService::ungrab_locked(const Grab &g)
{
    for (unsigned extra : lock_variants())
        xcb_ungrab_key(conn_, static_cast<xcb_keycode_t>(g.keycode), root_, static_cast<uint16_t>(g.mask | extra));
}

bool X11HotkeyService::register_hotkey(int hotkey_id, unsigned modifiers, unsigned key_code)
{
    if (!conn_ || xcb_connection_has_error(conn_))
        return false;
    const unsigned keysym = keysym_for_key_code(key_code);
    if (keysym == 0)
        return false;
    std::lock_guard lock(mutex_);
    if (grabs_.count(hotkey_id))
        return false;
    if (keyboard_stale_)
        load_keyboard_locked();
    const std::vector<unsigned> codes = keycodes_for_keysym_locked(keysym);
    if (codes.empty())
        return false;
    const unsigned mask = x_modifiers(modifiers);

    std::vector<Grab> taken;
    bool refused = false;
    for (unsigned code : codes) {
        Grab g{code, mask};
        std::vector<xcb_void_cookie_t> cookies;
        for (unsigned extra : lock_variants())
            cookies.push_back(xcb_grab_key_checked(conn_, 1, root_, static_cast<uint16_t>(mask | extra),
                                                   static_cast<xcb_keycode_t>(code), XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC));
        for (auto cookie : cookies) {
            if (xcb_generic_error_t *err = xcb_request_check(conn_, cookie)) {
                refused = true;
                std::free(err);
            }
        }
        taken.push_back(g);
        if (refused)
            break;
    }
    if (refused) {
        // Another client holds (a variant of) the combination: give back
        // whatever of it we got, so that nothing half-registered stays.
        for (const Grab &g : taken)
            ungrab_locked(g);
        xcb_flush(conn_);
        return false;
    }
    grabs_[hotkey_id] = std::move(taken);
    xcb_flush(conn_);
    return true;
}

void X11HotkeyService::unregister_hotkey(int hotkey_id)
{
    if (!conn_)
        return;
    std::lock_guard lock(mutex_);
    auto it = grabs_.find(hotkey_id);
    if (it == grabs_.end())
        return;
    for (const Grab &g : it->second)
        ungrab_locked(g);
    grabs_.erase(it);
    xcb_flush(conn_);
}

void X11HotkeyService::unregister_all()
{
    if (!conn_)
        return;
    std::lock_guard lock(mutex_);
    for (const auto &[id, grabs] : grabs_)
        for (const Grab &g : grabs)
            ungrab_locked(g);
    grabs_.clear();
    xcb_flush(conn_);
}

void X11HotkeyService::run()
{
    const int xfd = xcb_get_file_descriptor(conn_);
    for (;;) {
        pollfd fds[2] = {{xfd, POLLIN, 0}, {wake_fds_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        while (xcb_generic_event_t *ev = xcb_poll_for_event(conn_)) {
            const uint8_t type = ev->response_type & 0x7f;
            if (type == XCB_KEY_PRESS) {
                const auto *press = reinterpret_cast<xcb_key_press_event_t *>(ev);
                std::optional<int> id;
                {
                    std::lock_guard lock(mutex_);
                    const unsigned state = press->state & ~(XCB_MOD_MASK_LOCK | numlock_mask_) & 0xff;
                    for (const auto &[hid, grabs] : grabs_)
                        for (const Grab &g : grabs)
                            if (g.keycode == press->detail && g.mask == state)
                                id = hid;
                }
                if (id && callback_)
                    callback_(*id);
            } else if (type == XCB_MAPPING_NOTIFY) {
                std::lock_guard lock(mutex_);
                keyboard_stale_ = true;
            }
            std::free(ev);
        }
        if (xcb_connection_has_error(conn_))
            return;
    }
}
