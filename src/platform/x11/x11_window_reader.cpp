#include "platform/x11/x11_window_reader.h"

// Xlib defines Status as a macro: name our enum before its headers come in.
using ProbeStatus = platform::ForegroundProbe::Status;

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/scrnsaver.h>

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace platform::x11 {

void read_process(std::uint32_t pid, std::string &app_name, std::string &app_path)
{
    app_name.clear();
    app_path.clear();
    if (pid == 0)
        return;
    const std::string base = "/proc/" + std::to_string(pid);
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink((base + "/exe").c_str(), buf.data(), buf.size() - 1);
    if (n > 0) {
        std::string path(buf.data(), static_cast<std::size_t>(n));
        const std::string deleted = " (deleted)";
        if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
            path.resize(path.size() - deleted.size());
        app_path = path;
        const auto slash = path.find_last_of('/');
        app_name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (!app_name.empty())
            return;
    }
    std::ifstream comm(base + "/comm");
    std::string name;
    if (comm && std::getline(comm, name))
        app_name = name;
}

} // namespace platform::x11

namespace {

// Xlib reports protocol errors through one process-wide handler. Ours
// swallows errors on our own connections (a window may vanish at any moment)
// and hands any other display's errors to the handler that was there before.
// A lost connection must not end the process (Xlib's default): the reader
// marks it broken and opens a new one later.
std::mutex g_displays_mutex;
std::vector<Display *> g_displays;   // our open connections
std::vector<Display *> g_broken;     // of those, the ones whose server went away
XErrorHandler g_previous_handler = nullptr;

bool is_ours(Display *dpy)
{
    std::lock_guard lock(g_displays_mutex);
    return std::find(g_displays.begin(), g_displays.end(), dpy) != g_displays.end();
}

int on_x_error(Display *dpy, XErrorEvent *event)
{
    if (is_ours(dpy))
        return 0;
    if (g_previous_handler)
        return g_previous_handler(dpy, event);
    return 0;
}

void ensure_error_handler()
{
    const XErrorHandler previous = XSetErrorHandler(on_x_error);
    if (previous != on_x_error && previous != nullptr)
        g_previous_handler = previous;
}

void on_io_exit(Display *dpy, void *)
{
    std::lock_guard lock(g_displays_mutex);
    g_broken.push_back(dpy);
}

bool is_broken(Display *dpy)
{
    std::lock_guard lock(g_displays_mutex);
    return std::find(g_broken.begin(), g_broken.end(), dpy) != g_broken.end();
}

void forget_display(Display *dpy)
{
    std::lock_guard lock(g_displays_mutex);
    g_displays.erase(std::remove(g_displays.begin(), g_displays.end(), dpy), g_displays.end());
    g_broken.erase(std::remove(g_broken.begin(), g_broken.end(), dpy), g_broken.end());
}

// One XGetWindowProperty reply (from offset 0, `length` 32-bit units); its
// data is freed with the object.
struct PropertyReply
{
    int status = 0;
    Atom type = None; // the property's actual type; None when it is missing
    int format = 0;
    unsigned long count = 0;
    unsigned char *data = nullptr;

    PropertyReply(Display *dpy, Window w, Atom property, long length, Atom requested_type)
    {
        unsigned long after = 0;
        status = XGetWindowProperty(dpy, w, property, 0, length, False, requested_type, &type, &format, &count,
                                    &after, &data);
    }
    ~PropertyReply()
    {
        if (data)
            XFree(data);
    }
    PropertyReply(const PropertyReply &) = delete;
    PropertyReply &operator=(const PropertyReply &) = delete;
};

} // namespace

struct X11WindowReader::Impl
{
    Display *dpy = nullptr;
    Window root = 0;
    Atom net_active_window = None;
    Atom net_wm_name = None;
    Atom net_wm_pid = None;
    Atom utf8_string = None;
    Atom wm_state = None;
    bool has_xres = false;
    bool has_screensaver = false;
    XScreenSaverInfo *ss_info = nullptr;
    Window dead_active_window = None; // named as active by the window manager, but gone

    // The window in front as last read, kept while the server tells of no
    // change: the root window's _NET_ACTIVE_WINDOW and the named window's
    // title and pid properties are watched (property and structure events
    // on this connection), so an unchanged window costs no request.
    bool cache_valid = false;
    platform::ForegroundWindow cached;
    Window watched = None; // the window whose properties are watched
    bool root_watched = true; // _NET_ACTIVE_WINDOW changes reach us
    std::uint64_t server_reads = 0;

    void invalidate() { cache_valid = false; }

    // From now on a change of `w`'s properties, or its end, reaches us as an
    // event. Asked before its properties are read, so no change is missed.
    void watch(Window w)
    {
        if (w == watched)
            return;
        if (watched != None)
            XSelectInput(dpy, watched, NoEventMask); // an error for a window gone is swallowed
        watched = w;
        XSelectInput(dpy, w, PropertyChangeMask | StructureNotifyMask);
    }

    // Nobody probes for a while (tracking stopped or paused): no event is
    // asked for, so none piles up unread on the connection or in the server.
    void unwatch_all()
    {
        if (watched != None)
            XSelectInput(dpy, watched, NoEventMask);
        watched = None;
        XSelectInput(dpy, root, NoEventMask);
        root_watched = false;
        XSync(dpy, True); // what came before is dropped: the kept window is forgotten anyway
        invalidate();
    }

    // The next probe after `unwatch_all` asks the server again.
    void watch_root()
    {
        if (root_watched)
            return;
        XSelectInput(dpy, root, PropertyChangeMask);
        root_watched = true;
        invalidate();
    }

    // Takes the events that arrived since the last probe (without waiting)
    // and forgets the kept window when one of them changed what it says.
    void take_events()
    {
        while (XPending(dpy) > 0) {
            XEvent event;
            XNextEvent(dpy, &event);
            switch (event.type) {
            case PropertyNotify: {
                const XPropertyEvent &p = event.xproperty;
                if (p.window == root ? p.atom == net_active_window
                                     : p.window == watched
                                           && (p.atom == net_wm_name || p.atom == XA_WM_NAME || p.atom == net_wm_pid))
                    invalidate();
                break;
            }
            case DestroyNotify:
                if (event.xdestroywindow.window == watched) {
                    watched = None;
                    invalidate();
                }
                break;
            case UnmapNotify:
                if (event.xunmap.window == watched)
                    invalidate();
                break;
            default:
                break;
            }
        }
    }

    ~Impl()
    {
        if (ss_info)
            XFree(ss_info);
    }

    // Reads a property of 32-bit items; false when it is missing or the window is gone.
    bool read_cardinal(Window w, Atom property, Atom type, unsigned long &value, bool *present = nullptr)
    {
        const PropertyReply reply(dpy, w, property, 1, type);
        if (present)
            *present = reply.status == Success && reply.type != None;
        if (reply.status != Success || !reply.data || reply.format != 32 || reply.count < 1)
            return false;
        value = *reinterpret_cast<unsigned long *>(reply.data);
        return true;
    }

    // _NET_WM_NAME as UTF-8, else WM_NAME in whatever encoding it carries.
    bool read_title(Window w, std::string &title, bool &gone)
    {
        gone = false;
        // 511 characters are at most 2044 bytes of UTF-8; read a little more and cut later.
        const PropertyReply reply(dpy, w, net_wm_name, 1024, utf8_string);
        if (reply.status != Success) {
            gone = true;
            return false;
        }
        if (reply.data && reply.type == utf8_string && reply.format == 8) {
            title.assign(reinterpret_cast<const char *>(reply.data), reply.count);
            return true;
        }

        XTextProperty prop{};
        if (!XGetWMName(dpy, w, &prop)) {
            title.clear(); // untitled
            return true;
        }
        title.clear();
        if (prop.value && prop.nitems > 0) {
            char **list = nullptr;
            int n = 0;
            if (Xutf8TextPropertyToTextList(dpy, &prop, &list, &n) >= Success && list && n > 0) {
                for (int i = 0; i < n; ++i)
                    title += list[i];
            } else if (prop.format == 8) {
                title.assign(reinterpret_cast<const char *>(prop.value), prop.nitems);
            }
            if (list)
                XFreeStringList(list);
        }
        if (prop.value)
            XFree(prop.value);
        return true;
    }

    std::uint32_t pid_by_xres(Window w)
    {
        if (!has_xres)
            return 0;
        XResClientIdSpec spec;
        spec.client = w;
        spec.mask = XRES_CLIENT_ID_PID_MASK;
        long num = 0;
        XResClientIdValue *ids = nullptr;
        std::uint32_t pid = 0;
        if (XResQueryClientIds(dpy, 1, &spec, &num, &ids) == Success) {
            for (long i = 0; i < num; ++i) {
                const pid_t p = XResGetClientPid(&ids[i]);
                if (p > 0) {
                    pid = static_cast<std::uint32_t>(p);
                    break;
                }
            }
            XResClientIdsDestroy(num, ids);
        }
        return pid;
    }

    bool has_wm_state(Window w)
    {
        const PropertyReply reply(dpy, w, wm_state, 0, AnyPropertyType);
        return reply.status == Success && reply.type != None;
    }

    // The client window at or below `w` (the one with WM_STATE), depth first.
    Window find_client(Window w, int depth)
    {
        if (has_wm_state(w))
            return w;
        if (depth > 4)
            return None;
        Window r, parent;
        Window *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(dpy, w, &r, &parent, &children, &n))
            return None;
        Window found = None;
        for (unsigned int i = n; i-- > 0 && found == None;)
            found = find_client(children[i], depth + 1);
        if (children)
            XFree(children);
        return found;
    }

    // The input focus climbed to its top-level window and down to its client.
    // None when nothing has the focus; `failed` when a window vanished meanwhile.
    Window focus_client(bool &failed)
    {
        failed = false;
        Window focus = None;
        int revert = 0;
        XGetInputFocus(dpy, &focus, &revert);
        if (focus == None || focus == PointerRoot || focus == root)
            return None;
        Window w = focus;
        for (int guard = 0; guard < 64; ++guard) {
            Window r, parent;
            Window *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(dpy, w, &r, &parent, &children, &n)) {
                failed = true;
                return None;
            }
            if (children)
                XFree(children);
            if (parent == root || parent == None)
                break;
            w = parent;
        }
        const Window client = find_client(w, 0);
        return client != None ? client : w;
    }

    // The window in front: _NET_ACTIVE_WINDOW of an EWMH window manager, else
    // (no such manager) the input focus climbed to its top-level client.
    // Only a window named by the manager is kept between probes: a change
    // of the input focus sends us no event.
    Window active_window(bool &failed, bool &named_by_manager)
    {
        failed = false;
        named_by_manager = false;
        unsigned long active = 0;
        bool ewmh = false;
        if (read_cardinal(root, net_active_window, XA_WINDOW, active, &ewmh)) {
            named_by_manager = active != None;
            return static_cast<Window>(active);
        }
        if (ewmh)
            return None;
        return focus_client(failed);
    }

    // The window in front and its title; false, with `status` saying why,
    // when there is none to give this time.
    bool read_front(Window &w, std::string &title, bool &named_by_manager, ProbeStatus &status)
    {
        bool ok = false;
        for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
            bool failed = false;
            const Window candidate = active_window(failed, named_by_manager);
            if (failed || is_broken(dpy)) {
                status = ProbeStatus::failed;
                return false;
            }
            if (candidate == None) {
                status = ProbeStatus::no_window;
                return false;
            }
            if (attempt == 1 && candidate == w) {
                // The window manager still names a window that no longer exists.
                // Right after a close that is a moment's lag ("failed": the pass
                // changes nothing); when it lasts (openbox leaves the property
                // behind when the last window closes), nothing is in front.
                const bool lasting = dead_active_window == w;
                dead_active_window = w;
                status = lasting ? ProbeStatus::no_window : ProbeStatus::failed;
                return false;
            }
            w = candidate;
            if (named_by_manager)
                watch(w);
            bool gone = false;
            read_title(w, title, gone);
            ok = !gone;
        }
        if (ok)
            dead_active_window = None;
        if (!ok || is_broken(dpy)) {
            // The window closed while it was read; the next probe sees its successor.
            status = ProbeStatus::failed;
            return false;
        }
        return true;
    }
};

X11WindowReader::X11WindowReader() = default;

X11WindowReader::~X11WindowReader()
{
    std::lock_guard lock(mutex_);
    if (impl_) {
        Display *dpy = impl_->dpy;
        const bool broken = is_broken(dpy);
        delete impl_;
        if (!broken)
            XCloseDisplay(dpy);
        forget_display(dpy);
    }
}

bool X11WindowReader::ensure_open_locked()
{
    if (impl_ && is_broken(impl_->dpy)) {
        // The server went away: drop the connection (Xlib cannot close it
        // cleanly any more; its memory is left) and try again later.
        Display *dpy = impl_->dpy;
        delete impl_;
        impl_ = nullptr;
        forget_display(dpy);
    }
    if (impl_)
        return true;
    const auto now = std::chrono::steady_clock::now();
    if (attempted_ && now - last_attempt_ < std::chrono::seconds(3))
        return false;
    attempted_ = true;
    last_attempt_ = now;
    const char *name = std::getenv("DISPLAY");
    if (!name || !*name)
        return false;
    Display *dpy = XOpenDisplay(name);
    if (!dpy)
        return false;
    {
        std::lock_guard lock(g_displays_mutex);
        g_displays.push_back(dpy);
    }
    ensure_error_handler();
    XSetIOErrorExitHandler(dpy, on_io_exit, nullptr);
    auto *impl = new Impl;
    impl->dpy = dpy;
    impl->root = DefaultRootWindow(dpy);
    impl->net_active_window = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    impl->net_wm_name = XInternAtom(dpy, "_NET_WM_NAME", False);
    impl->net_wm_pid = XInternAtom(dpy, "_NET_WM_PID", False);
    impl->utf8_string = XInternAtom(dpy, "UTF8_STRING", False);
    impl->wm_state = XInternAtom(dpy, "WM_STATE", False);
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    impl->has_xres = XResQueryExtension(dpy, &event_base, &error_base) &&
                     XResQueryVersion(dpy, &major, &minor) && (major > 1 || (major == 1 && minor >= 2));
    impl->has_screensaver = XScreenSaverQueryExtension(dpy, &event_base, &error_base);
    if (impl->has_screensaver)
        impl->ss_info = XScreenSaverAllocInfo();
    // A change of the active window reaches us as an event from here on.
    XSelectInput(dpy, impl->root, PropertyChangeMask);
    impl_ = impl;
    return true;
}

bool X11WindowReader::available()
{
    std::lock_guard lock(mutex_);
    return ensure_open_locked();
}

platform::ForegroundProbe X11WindowReader::read_foreground_window()
{
    platform::ForegroundProbe result;
    std::lock_guard lock(mutex_);
    if (!ensure_open_locked()) {
        result.status = ProbeStatus::no_window;
        return result;
    }
    ensure_error_handler();
    Impl &x = *impl_;
    x.watch_root();
    x.take_events();
    if (x.cache_valid && !is_broken(x.dpy)) {
        result.status = ProbeStatus::window;
        result.window = x.cached;
        return result;
    }
    x.invalidate();
    ++x.server_reads;

    Window w = None;
    std::string title;
    bool named_by_manager = false;
    if (!x.read_front(w, title, named_by_manager, result.status))
        return result;
    unsigned long pid = 0;
    if (!x.read_cardinal(w, x.net_wm_pid, XA_CARDINAL, pid) || pid == 0 || pid > 0xffffffffUL)
        pid = x.pid_by_xres(w);
    if (is_broken(x.dpy)) {
        result.status = ProbeStatus::failed;
        return result;
    }

    result.status = ProbeStatus::window;
    result.window.handle = w;
    result.window.pid = static_cast<std::uint32_t>(pid);
    result.window.title = std::move(title);
    platform::x11::read_process(result.window.pid, result.window.app_name, result.window.app_path);
    if (named_by_manager) {
        x.cached = result.window;
        x.cache_valid = true;
    }
    return result;
}

std::uint64_t X11WindowReader::server_reads()
{
    std::lock_guard lock(mutex_);
    return impl_ ? impl_->server_reads : 0;
}

void X11WindowReader::stop_watching()
{
    std::lock_guard lock(mutex_);
    if (!impl_ || is_broken(impl_->dpy))
        return;
    ensure_error_handler();
    impl_->unwatch_all();
}

double X11WindowReader::idle_seconds()
{
    std::lock_guard lock(mutex_);
    if (!ensure_open_locked() || !impl_->has_screensaver || !impl_->ss_info)
        return 0.0;
    ensure_error_handler();
    if (!XScreenSaverQueryInfo(impl_->dpy, impl_->root, impl_->ss_info) || is_broken(impl_->dpy))
        return 0.0;
    return static_cast<double>(impl_->ss_info->idle) / 1000.0;
}
