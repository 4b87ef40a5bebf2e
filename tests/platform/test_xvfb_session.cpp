#include "support/xvfb_session.h"

#include <QProcess>
#include <QtTest>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A process handle becomes readable once the process has ended.
bool ended(int pidfd)
{
    pollfd p{pidfd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

} // namespace

// The X test session other tests build on: display, window manager and
// private bus come up, and nothing of it outlives the object.
class TestXvfbSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void starts_display_window_manager_and_bus();
    void parallel_sessions_get_their_own_display();
    void fixture_window_opens_on_it();
    void window_search_survives_windows_going_away();
};

void TestXvfbSession::starts_display_window_manager_and_bus()
{
    QString display;
    // Handles on the session's processes that stay valid after they end: a
    // bare pid may name another process by then, and the display number is
    // soon taken by the next parallel test's Xvfb, so neither can show that
    // the session is gone.
    std::vector<int> process_fds;
    auto close_fds = qScopeGuard([&] {
        for (int fd : process_fds)
            ::close(fd);
    });
    {
        XvfbSession x;
        XVFB_SESSION_OR_SKIP(x);
        display = x.display();
        QVERIFY(display.startsWith(':'));
        Display *dpy = XOpenDisplay(display.toLocal8Bit().constData());
        QVERIFY(dpy);
        QVERIFY(XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", True) != None);
        XCloseDisplay(dpy);

        QVERIFY(!x.bus_address().isEmpty());
        QByteArray out;
        QCOMPARE(x.run({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                        "/org/freedesktop/DBus", "org.freedesktop.DBus.GetId"},
                       10000, &out),
                 0);
        QCOMPARE(x.environment().value("DISPLAY"), display);

        x.apply_to_process();
        QCOMPARE(qgetenv("DISPLAY"), display.toLocal8Bit());

        QCOMPARE(x.process_ids().size(), std::size_t(3)); // Xvfb, bus, window manager
        for (pid_t pid : x.process_ids()) {
            const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
            QVERIFY2(fd >= 0, std::strerror(errno));
            process_fds.push_back(fd);
            QCOMPARE(ended(fd), false);
        }
    }
    // Gone with the object: every process has ended, the environment is back.
    QVERIFY(qgetenv("DISPLAY") != display.toLocal8Bit());
    for (int fd : process_fds)
        QVERIFY(ended(fd));
}

void TestXvfbSession::parallel_sessions_get_their_own_display()
{
    XvfbSession::Options bare;
    bare.window_manager = false;
    bare.session_bus = false;
    XvfbSession a(bare);
    XVFB_SESSION_OR_SKIP(a);
    XvfbSession b(bare);
    XVFB_SESSION_OR_SKIP(b);
    QVERIFY(a.display() != b.display());
    QVERIFY(a.bus_address().isEmpty());
}

void TestXvfbSession::fixture_window_opens_on_it()
{
    XvfbSession x;
    XVFB_SESSION_OR_SKIP(x);
    QProcess p;
    p.setProcessEnvironment(x.environment());
    p.start(FIXTURE_WINDOW, {"--title", "Окно один"});
    QVERIFY(p.waitForStarted(30000));
    // Generous: the deadlines only end a hung fixture.
    QVERIFY(XvfbSession::wait_for([&] { return p.canReadLine() || p.state() == QProcess::NotRunning; }, 60000));
    QVERIFY(p.readLine().startsWith("ready "));
    p.write("quit\n");
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
}

void TestXvfbSession::window_search_survives_windows_going_away()
{
    XvfbSession::Options bare;
    bare.window_manager = false;
    bare.session_bus = false;
    XvfbSession x(bare);
    XVFB_SESSION_OR_SKIP(x);
    const QByteArray display = x.display().toLocal8Bit();
    Display *dpy = XOpenDisplay(display.constData());
    QVERIFY(dpy);
    auto close_display = qScopeGuard([&] { XCloseDisplay(dpy); });
    const Window steady = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 80, 60, 0, 0, 0);
    XStoreName(dpy, steady, "steady window");
    XMapWindow(dpy, steady);
    XSync(dpy, False);
    QCOMPARE(x.visible_windows_named(QStringLiteral("^steady window$")), QList<unsigned long>{steady});

    // Meanwhile windows come and go the way dialogs, menus and tooltips do,
    // on a connection of their own: each search still finds the one steady
    // window, and nothing else.
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        Display *own = XOpenDisplay(display.constData());
        if (!own)
            return;
        while (!stop) {
            std::vector<Window> windows;
            for (int i = 0; i < 10; ++i) {
                windows.push_back(XCreateSimpleWindow(own, DefaultRootWindow(own), i, i, 30, 20, 0, 0, 0));
                XMapWindow(own, windows.back());
            }
            XSync(own, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            for (Window w : windows)
                XDestroyWindow(own, w);
            XSync(own, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        XCloseDisplay(own);
    });
    auto end_churn = qScopeGuard([&] {
        stop = true;
        churn.join();
    });
    for (int i = 0; i < 60; ++i) {
        QCOMPARE(x.visible_windows_named(QStringLiteral("^steady window$")), QList<unsigned long>{steady});
        QCOMPARE(x.visible_windows_named(QStringLiteral("^no such window$")), QList<unsigned long>{});
    }
}

QTEST_GUILESS_MAIN(TestXvfbSession)
#include "test_xvfb_session.moc"
