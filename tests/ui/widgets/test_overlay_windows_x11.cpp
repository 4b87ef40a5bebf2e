// The overlay and the focus warning banner as real X windows (Qt on xcb, on a
// private Xvfb with openbox): their size, position and map state as xwininfo
// reports them, a drag with the real pointer, and a click that passes through
// the banner to the window beneath it.
#include "support/x_window_info.h"
#include "support/xvfb_session.h"
#include "ui/widgets/floating_overlay.h"
#include "ui/widgets/focus_warning_window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

XvfbSession *g_session = nullptr;

// A plain window that counts the presses it receives.
class ClickTarget : public QWidget
{
public:
    ClickTarget() { setWindowTitle(QStringLiteral("click target")); }
    QList<QPoint> presses; // global positions

protected:
    void mousePressEvent(QMouseEvent *event) override { presses << event->globalPosition().toPoint(); }
};

} // namespace

class TestOverlayWindowsX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void overlay_on_screen();
    void overlay_follows_the_pointer();
    void banner_lets_clicks_through();

private:
    XvfbSession &x() { return *g_session; }
    std::optional<XWindowInfo> info(QWidget &w) { return x_window_info(x(), static_cast<unsigned long>(w.winId())); }
    bool wait_geometry(QWidget &w, const QRect &geometry)
    {
        return XvfbSession::wait_for([&] {
            const auto i = info(w);
            return i && i->viewable() && i->geometry == geometry;
        }, 20000);
    }
    int xdotool(const QStringList &args) { return x().run(QStringList{QStringLiteral("xdotool")} + args); }
};

void TestOverlayWindowsX11::initTestCase()
{
    QVERIFY(g_session);
    XVFB_SESSION_OR_SKIP(*g_session);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void TestOverlayWindowsX11::overlay_on_screen()
{
    FloatingOverlay overlay;
    overlay.move(200, 150);
    overlay.show();
    QVERIFY(wait_geometry(overlay, QRect(200, 150, 130, 40)));
    // Bound to a task: wider and taller, the top-left corner where it was.
    overlay.update_data(true, QStringLiteral("05:30"), QStringLiteral("РАЗРАБОТКА"), 0, QStringLiteral("Отчёт"));
    QVERIFY(wait_geometry(overlay, QRect(200, 150, 180, 50)));
    overlay.update_data(true, QStringLiteral("05:31"), QStringLiteral("РАЗРАБОТКА"));
    QVERIFY(wait_geometry(overlay, QRect(200, 150, 130, 40)));
    overlay.hide();
    QVERIFY(XvfbSession::wait_for([&] { return info(overlay) && info(overlay)->map_state == "IsUnMapped"; }, 20000));
}

void TestOverlayWindowsX11::overlay_follows_the_pointer()
{
    FloatingOverlay overlay;
    overlay.move(300, 300);
    overlay.show();
    QVERIFY(wait_geometry(overlay, QRect(300, 300, 130, 40)));
    QSignalSpy menu(&overlay, &FloatingOverlay::change_requested);

    QCOMPARE(xdotool({"mousemove", "--sync", "310", "310", "mousedown", "1"}), 0);
    for (int step = 1; step <= 4; ++step) {
        QCOMPARE(xdotool({"mousemove", "--sync", QString::number(310 + 25 * step), QString::number(310 + 15 * step)}),
                 0);
        QTest::qWait(30);
    }
    QCOMPARE(xdotool({"mouseup", "1"}), 0);
    QVERIFY(wait_geometry(overlay, QRect(400, 360, 130, 40)));
    QCOMPARE(menu.count(), 0);

    // A right click asks for the menu where the pointer is.
    QCOMPARE(xdotool({"mousemove", "--sync", "420", "375", "click", "3"}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(menu.count(), 1, 10000);
    QCOMPARE(menu.at(0).at(0).toPoint(), QPoint(420, 375));
    QVERIFY(wait_geometry(overlay, QRect(400, 360, 130, 40)));
}

void TestOverlayWindowsX11::banner_lets_clicks_through()
{
    ClickTarget target;
    target.setGeometry(100, 100, 900, 500);
    target.show();
    QVERIFY(XvfbSession::wait_for([&] { return info(target) && info(target)->viewable(); }, 20000));

    FocusWarningWindow banner;
    banner.move(275, 200);
    banner.show();
    QVERIFY(wait_geometry(banner, QRect(275, 200, 450, 80)));
    // Painted on top of the target (the screen's own pixels: no compositor).
    QByteArray out;
    QCOMPARE(x().run({"xwininfo", "-root"}, 10000, &out), 0);
    const unsigned long root_id = QRegularExpression(QStringLiteral("Window id: (0x[0-9a-fA-F]+)"))
                                      .match(QString::fromUtf8(out))
                                      .captured(1)
                                      .toULong(nullptr, 16);
    const auto banner_on_top = [&] {
        const QImage screen = x().grab_window(root_id);
        const QColor c = screen.isNull() ? QColor() : screen.pixelColor(285, 240);
        return c.red() > 180 && c.green() < 100 && c.blue() < 100;
    };
    QVERIFY(XvfbSession::wait_for(banner_on_top, 20000));
    // The window beneath raised and active (the user clicked it): the banner stays above.
    QCOMPARE(xdotool({"windowactivate", "--sync", QString::number(target.winId())}), 0);
    QTest::qWait(200);
    QVERIFY(banner_on_top());

    // A click on the banner lands on the window beneath it.
    QCOMPARE(xdotool({"mousemove", "--sync", "500", "240", "click", "1"}), 0);
    QVERIFY(XvfbSession::wait_for([&] { return !target.presses.isEmpty(); }, 10000));
    QCOMPARE(target.presses.first(), QPoint(500, 240));
    QVERIFY(banner.isVisible());
}

int main(int argc, char **argv)
{
    // The display exists before the application, which then runs on it.
    XvfbSession session;
    if (session.ok())
        session.apply_to_process(true);
    g_session = &session;
    QApplication app(argc, argv);
    TestOverlayWindowsX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_overlay_windows_x11.moc"
