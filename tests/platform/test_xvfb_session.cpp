#include "support/xvfb_session.h"

#include <QProcess>
#include <QtTest>

#include <X11/Xlib.h>

#include <csignal>

// The X test session other tests build on: display, window manager and
// private bus come up, and nothing of it outlives the object.
class TestXvfbSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void starts_display_window_manager_and_bus();
    void parallel_sessions_get_their_own_display();
    void fixture_window_opens_on_it();
};

void TestXvfbSession::starts_display_window_manager_and_bus()
{
    QString display;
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
    }
    // Gone with the object: the display no longer answers, the environment is back.
    QVERIFY(qgetenv("DISPLAY") != display.toLocal8Bit());
    QVERIFY(XvfbSession::wait_for([&] {
        Display *dpy = XOpenDisplay(display.toLocal8Bit().constData());
        if (dpy)
            XCloseDisplay(dpy);
        return dpy == nullptr;
    }));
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
    QVERIFY(p.waitForStarted());
    QVERIFY(p.waitForReadyRead(10000));
    QVERIFY(p.readLine().startsWith("ready "));
    p.write("quit\n");
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestXvfbSession)
#include "test_xvfb_session.moc"
