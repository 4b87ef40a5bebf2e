// A small X client for the platform tests: opens one window per --title,
// prints "ready <window id>..." once they are mapped, then takes commands on
// stdin, one a line:
//   title <index> <text>   retitle window <index> (0-based); answers "ok"
//   quit                   closes everything and exits
// Options:
//   --title TEXT           a window with this title (repeatable; UTF-8)
//   --wm-name-only         set only WM_NAME (COMPOUND_TEXT for non-Latin text), no _NET_WM_NAME
//   --no-pid               leave out _NET_WM_PID
//   --grab KEY:MASK        hold a key on the root window (keysym name, X modifier mask);
//                          prints "grabbed" or "grab-failed" before "ready"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

bool g_wm_name_only = false;
bool g_grab_failed = false;

int on_error(Display *, XErrorEvent *e)
{
    if (e->request_code == 33 /* X_GrabKey */)
        g_grab_failed = true;
    return 0;
}

void set_title(Display *dpy, Window w, const std::string &title)
{
    char *text = const_cast<char *>(title.c_str());
    XTextProperty prop;
    if (Xutf8TextListToTextProperty(dpy, &text, 1, XStdICCTextStyle, &prop) >= 0) {
        XSetWMName(dpy, w, &prop);
        XFree(prop.value);
    }
    const Atom net_wm_name = XInternAtom(dpy, "_NET_WM_NAME", False);
    if (g_wm_name_only) {
        XDeleteProperty(dpy, w, net_wm_name);
    } else {
        const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
        XChangeProperty(dpy, w, net_wm_name, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(title.data()), static_cast<int>(title.size()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::setlocale(LC_ALL, "");
    std::vector<std::string> titles;
    bool with_pid = true;
    std::string grab;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--title" && i + 1 < argc)
            titles.push_back(argv[++i]);
        else if (a == "--wm-name-only")
            g_wm_name_only = true;
        else if (a == "--no-pid")
            with_pid = false;
        else if (a == "--grab" && i + 1 < argc)
            grab = argv[++i];
    }
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "cannot open display\n");
        return 2;
    }
    XSetErrorHandler(on_error);
    const Window root = DefaultRootWindow(dpy);

    if (!grab.empty()) {
        const auto colon = grab.find(':');
        const std::string key = grab.substr(0, colon);
        const unsigned mask = colon == std::string::npos ? 0 : std::strtoul(grab.c_str() + colon + 1, nullptr, 0);
        const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(key.c_str()));
        if (code == 0) {
            g_grab_failed = true;
        } else {
            for (unsigned extra : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)})
                XGrabKey(dpy, code, mask | extra, root, True, GrabModeAsync, GrabModeAsync);
            XSync(dpy, False);
        }
        std::cout << (g_grab_failed ? "grab-failed" : "grabbed") << std::endl;
    }

    const Atom net_wm_pid = XInternAtom(dpy, "_NET_WM_PID", False);
    const Atom wm_delete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    std::vector<Window> windows;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const Window w = XCreateSimpleWindow(dpy, root, 40 + 30 * int(i), 40 + 30 * int(i), 320, 200, 0, 0,
                                             0xffffff);
        XClassHint cls{const_cast<char *>("fixture_window"), const_cast<char *>("FixtureWindow")};
        XSetClassHint(dpy, w, &cls);
        set_title(dpy, w, titles[i]);
        if (with_pid) {
            const unsigned long pid = static_cast<unsigned long>(::getpid());
            XChangeProperty(dpy, w, net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(&pid), 1);
        }
        XSetWMProtocols(dpy, w, const_cast<Atom *>(&wm_delete), 1);
        XSelectInput(dpy, w, StructureNotifyMask);
        XMapWindow(dpy, w);
        windows.push_back(w);
    }
    XFlush(dpy);
    // Wait until every window is viewable (managed by the window manager, if any).
    // A window manager that is still starting may drop a map request; ask again then.
    // The limit is in wall-clock time, not in rounds: on a loaded machine each
    // round may take far longer than its sleep.
    const auto start = std::chrono::steady_clock::now();
    auto last_map = start;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        bool all = true;
        const bool map_again = std::chrono::steady_clock::now() - last_map > std::chrono::milliseconds(300);
        for (Window w : windows) {
            XWindowAttributes attrs;
            if (!XGetWindowAttributes(dpy, w, &attrs) || attrs.map_state != IsViewable) {
                all = false;
                if (map_again)
                    XMapWindow(dpy, w);
            }
        }
        if (map_again)
            last_map = std::chrono::steady_clock::now();
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
        }
        if (all)
            break;
        ::usleep(10000);
    }
    XSync(dpy, False);
    std::cout << "ready";
    for (Window w : windows)
        std::cout << ' ' << w;
    std::cout << std::endl;

    std::string pending;
    for (;;) {
        pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {0, POLLIN, 0}};
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
        }
        if (::poll(fds, 2, 1000) < 0)
            break;
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buf[4096];
            const ssize_t n = ::read(0, buf, sizeof buf);
            if (n <= 0)
                break;
            pending.append(buf, static_cast<std::size_t>(n));
            std::size_t nl;
            bool quit = false;
            while ((nl = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                if (line == "quit") {
                    quit = true;
                    break;
                }
                if (line.rfind("title ", 0) == 0) {
                    const std::string rest = line.substr(6);
                    const auto sp = rest.find(' ');
                    const std::size_t index = std::strtoul(rest.c_str(), nullptr, 10);
                    const std::string text = sp == std::string::npos ? std::string() : rest.substr(sp + 1);
                    if (index < windows.size()) {
                        set_title(dpy, windows[index], text);
                        XSync(dpy, False);
                        std::cout << "ok" << std::endl;
                    } else {
                        std::cout << "error" << std::endl;
                    }
                }
            }
            if (quit)
                break;
        }
    }
    for (Window w : windows)
        XDestroyWindow(dpy, w);
    XCloseDisplay(dpy);
    return 0;
}
