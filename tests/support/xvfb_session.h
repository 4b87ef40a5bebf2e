#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

#include <memory>
#include <optional>
#include <vector>

// A private X display for tests: Xvfb on a free display number, optionally the
// openbox window manager (for _NET_ACTIVE_WINDOW and window activation) and a
// private D-Bus session bus. Every process it starts is ended when the object
// goes.
//
//   XvfbSession x;              // in initTestCase, or in main() before QApplication
//   XVFB_SESSION_OR_SKIP(x);    // skips only when Xvfb itself cannot start
//   x.apply_to_process();       // DISPLAY, DBUS_SESSION_BUS_ADDRESS for this process
//   x.run({"xdotool", "key", "ctrl+alt+shift+t"});
//
// Create it on the thread that runs the test (the main thread): its programs
// end when that thread does, also when the test crashes.
//
// A test that wants Qt itself on the display (QT_QPA_PLATFORM=xcb) creates the
// session in its own main() before the application object and passes
// `use_xcb = true` to apply_to_process().
class XvfbSession
{
public:
    struct Options
    {
        bool window_manager = true; // openbox
        bool session_bus = true;    // dbus-daemon --session
        int width = 1280;
        int height = 800;
        int depth = 24;
        int start_timeout_ms = 60000;
    };

    XvfbSession();
    explicit XvfbSession(const Options &options);
    ~XvfbSession();
    XvfbSession(const XvfbSession &) = delete;
    XvfbSession &operator=(const XvfbSession &) = delete;

    bool ok() const { return ok_; }
    // True when Xvfb itself could not be started (not installed, no way to run
    // it): the only case in which a test may skip.
    bool xvfb_unavailable() const { return xvfb_unavailable_; }
    QString error() const { return error_; }

    QString display() const { return display_; }        // ":N"
    QString bus_address() const { return bus_address_; } // empty without a session bus

    // The environment for programs started on this display.
    QProcessEnvironment environment() const;
    // Points this process at the display and the bus (restored on destruction).
    void apply_to_process(bool use_xcb = false);

    // Runs a helper program (xdotool, dbus-send, ...) in this session's
    // environment; answers its exit code (-1 when it could not run or timed out).
    // The timeout only ends a hung program.
    int run(const QStringList &command, int timeout_ms = 60000, QByteArray *output = nullptr) const;

    // The processes of this session (Xvfb, bus, window manager), for tests
    // that check they end with it.
    std::vector<pid_t> process_ids() const { return children_; }

    // Visible windows whose name matches the regular expression `name_pattern`
    // (xdotool search), by X window id. A search cut short by a window going
    // away during it is made again.
    QList<unsigned long> visible_windows_named(const QString &name_pattern) const;
    // The same by window class (`class_pattern` a regular expression).
    QList<unsigned long> visible_windows_of_class(const QString &class_pattern) const;
    // The window's pixels as the X server holds them; null when not viewable.
    QImage grab_window(unsigned long window) const;

    // Waits until `predicate` holds, processing Qt events meanwhile. The
    // timeout is a safety net for a hung test, not a speed limit: a loaded
    // machine may take many seconds for what is instant on an idle one.
    template <typename Pred>
    static bool wait_for(Pred predicate, int timeout_ms = 30000);

private:
    // xdotool search --onlyvisible with `match` (e.g. --name <pattern>).
    QList<unsigned long> visible_windows(const QStringList &match) const;
    bool start_xvfb();
    bool start_bus();
    bool start_window_manager();
    pid_t spawn(const QStringList &command, const QStringList &env, int keep_fd, const QString &log_name);
    void stop_all();

    Options options_;
    bool ok_ = false;
    bool xvfb_unavailable_ = false;
    QString error_;
    QString display_;
    QString bus_address_;
    QString runtime_dir_; // XDG_RUNTIME_DIR of the session's programs
    QTemporaryDir dir_;
    std::vector<pid_t> children_; // started in this order, ended in reverse
    struct SavedVar
    {
        QByteArray name;
        std::optional<QByteArray> value;
    };
    std::vector<SavedVar> saved_env_;
};

#define XVFB_SESSION_OR_SKIP(session)                                                                  \
    do {                                                                                               \
        if (!(session).ok()) {                                                                         \
            if ((session).xvfb_unavailable())                                                          \
                QSKIP(qPrintable(QStringLiteral("Xvfb cannot start here: ") + (session).error()));     \
            QFAIL(qPrintable(QStringLiteral("X test session failed: ") + (session).error()));          \
        }                                                                                              \
    } while (false)

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

template <typename Pred>
bool XvfbSession::wait_for(Pred predicate, int timeout_ms)
{
    QDeadlineTimer deadline(timeout_ms);
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}
