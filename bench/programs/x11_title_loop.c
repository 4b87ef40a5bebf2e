/* The baseline of the tracking CPU figures: the least a tracker on X11 can do
 * once a second. It reads _NET_ACTIVE_WINDOW from the root window and the
 * active window's _NET_WM_NAME, then sleeps a second; nothing else. It runs
 * until it is told to end. With an argument it prints each title it reads
 * (a check that the loop follows the window). */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

static volatile sig_atomic_t stop_requested = 0;

static void on_signal(int sig)
{
    (void)sig;
    stop_requested = 1;
}

static int read_window(Display *dpy, Window w, Atom property, Atom type, long length, unsigned char **data,
                       unsigned long *count)
{
    Atom actual = None;
    int format = 0;
    unsigned long after = 0;
    *data = NULL;
    *count = 0;
    return XGetWindowProperty(dpy, w, property, 0, length, False, type, &actual, &format, count, &after, data)
               == Success
           && *data != NULL;
}

int main(int argc, char **argv)
{
    (void)argv;
    const int verbose = argc > 1;
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    signal(SIGTERM, on_signal);
    signal(SIGINT, on_signal);
    const Window root = DefaultRootWindow(dpy);
    const Atom active = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    const Atom name = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    while (!stop_requested) {
        unsigned char *data = NULL;
        unsigned long count = 0;
        if (read_window(dpy, root, active, XA_WINDOW, 1, &data, &count) && count == 1) {
            const Window w = (Window) * (unsigned long *)data;
            unsigned char *title = NULL;
            unsigned long length = 0;
            if (w != None && read_window(dpy, w, name, utf8, 1024, &title, &length) && verbose) {
                printf("%.*s\n", (int)length, (const char *)title);
                fflush(stdout);
            }
            if (title)
                XFree(title);
        }
        if (data)
            XFree(data);
        const struct timespec second = {1, 0};
        nanosleep(&second, NULL);
    }
    XCloseDisplay(dpy);
    return 0;
}
