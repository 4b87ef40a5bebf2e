#include "ui/widgets/floating_overlay.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

const QColor BACKGROUND(15, 23, 42, 200);

QImage grab(FloatingOverlay &overlay) { return overlay.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// The pixel as straight (not premultiplied) ARGB.
QColor at(const QImage &img, int x, int y) { return img.pixelColor(x, y); }

bool close_to(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// The ring's blue clearly shows (over the dark pill the pixel turns blue).
bool bluish(const QColor &c) { return c.blue() > 120 && c.blue() > c.red() + 60; }

// Pixels of a colour near `colour` inside `rect`.
int count_near(const QImage &img, const QRect &rect, const QColor &colour, int tolerance)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.alpha() > 200 && std::abs(c.red() - colour.red()) <= tolerance
                && std::abs(c.green() - colour.green()) <= tolerance
                && std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

void send_mouse(QWidget &w, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF local = w.mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, local, QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

} // namespace

class TestFloatingOverlay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void window_setup();
    void status_dot_data();
    void status_dot();
    void focus_ring_data();
    void focus_ring();
    void ring_span_data();
    void ring_span();
    void full_ring_pulses_with_the_clock();
    void layouts_and_their_texts();
    void title_cut_data();
    void title_cut();
    void tooltip_shows_outside_texts_as_text();
    void size_switch_keeps_the_top_left_corner();
    void left_drag_moves_right_press_asks_for_the_menu();
};

void TestFloatingOverlay::window_setup()
{
    FloatingOverlay overlay;
    QVERIFY(overlay.isWindow());
    QVERIFY(!overlay.isVisible());
    const Qt::WindowFlags flags = overlay.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(overlay.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(overlay.size(), QSize(130, 40));
    QCOMPARE(overlay.minimumSize(), overlay.maximumSize());
    QCOMPARE(overlay.timer_text(), QStringLiteral("00:00"));

    // Outside the pill's rounded corners the window is transparent.
    const QImage img = grab(overlay);
    QCOMPARE(at(img, 0, 0).alpha(), 0);
    QCOMPARE(at(img, 129, 39).alpha(), 0);
    QVERIFY(close_to(at(img, 65, 3), BACKGROUND));
}

void TestFloatingOverlay::status_dot_data()
{
    QTest::addColumn<bool>("productive");
    QTest::addColumn<QString>("timer");
    QTest::addColumn<QString>("task");
    QTest::addColumn<QString>("colour");
    QTest::newRow("productive") << true << "12:04" << "" << "#10b981";
    QTest::newRow("unproductive") << false << "12:04" << "" << "#ef4444";
    QTest::newRow("stopped") << false << "STOP" << "" << "#ef4444";
    QTest::newRow("idle") << false << "IDLE" << "" << "#94a3b8";
    QTest::newRow("idle though flagged productive") << true << "IDLE" << "" << "#94a3b8";
    QTest::newRow("productive with a task") << true << "00:10" << "Отчёт" << "#10b981";
    QTest::newRow("idle with a task") << true << "IDLE" << "Отчёт" << "#94a3b8";
}

void TestFloatingOverlay::status_dot()
{
    QFETCH(bool, productive);
    QFETCH(QString, timer);
    QFETCH(QString, task);
    QFETCH(QString, colour);
    FloatingOverlay overlay;
    overlay.update_data(productive, timer, QStringLiteral("РАЗРАБОТКА"), 0, task);
    const QImage img = grab(overlay);
    const int cy = img.height() / 2;
    QCOMPARE(at(img, 18, cy).name(), colour);
    QCOMPARE(at(img, 18, cy).alpha(), 255);
    // The dot is 12 px across: its edge, not beyond.
    QCOMPARE(at(img, 14, cy).name(), colour);
    QVERIFY(close_to(at(img, 18, cy - 8), BACKGROUND));
}

void TestFloatingOverlay::focus_ring_data()
{
    QTest::addColumn<bool>("productive");
    QTest::addColumn<double>("focus");
    QTest::addColumn<bool>("track"); // the faint full circle
    QTest::addColumn<bool>("right"); // blue at 3 o'clock
    QTest::addColumn<bool>("left");  // blue at 9 o'clock
    QTest::newRow("599 s: none") << true << 599.0 << false << false << false;
    QTest::newRow("600 s: the track only") << true << 600.0 << true << false << false;
    QTest::newRow("1050 s: the right half") << true << 1050.0 << true << true << false;
    QTest::newRow("1499 s: nearly closed") << true << 1499.0 << true << true << true;
    QTest::newRow("1500 s: the full ring") << true << 1500.0 << true << true << true;
    QTest::newRow("unproductive: none") << false << 1200.0 << false << false << false;
}

void TestFloatingOverlay::focus_ring()
{
    QFETCH(bool, productive);
    QFETCH(double, focus);
    QFETCH(bool, track);
    QFETCH(bool, right);
    QFETCH(bool, left);
    for (const QString &task : {QString(), QStringLiteral("Отчёт")}) {
        FloatingOverlay overlay;
        overlay.set_time_source([] { return std::numbers::pi / 6; }); // the pulse at its brightest
        overlay.update_data(productive, QStringLiteral("25:00"), QStringLiteral("РАЗРАБОТКА"), focus, task);
        const QImage img = grab(overlay);
        const int cy = img.height() / 2;
        const QColor r = at(img, 27, cy), l = at(img, 8, cy);
        QCOMPARE(bluish(r), right);
        QCOMPARE(bluish(l), left);
        // Without the ring the pixel on its path is the bare pill.
        QCOMPARE(!close_to(l, BACKGROUND), track);
    }
}

void TestFloatingOverlay::ring_span_data()
{
    QTest::addColumn<double>("focus");
    QTest::addColumn<int>("span"); // 1 = none
    QTest::newRow("599") << 599.0 << 1;
    QTest::newRow("600") << 600.0 << 0;
    QTest::newRow("1050") << 1050.0 << -2880;
    QTest::newRow("1499") << 1499.0 << -5753;
    QTest::newRow("1500") << 1500.0 << 1;
}

void TestFloatingOverlay::ring_span()
{
    QFETCH(double, focus);
    QFETCH(int, span);
    QCOMPARE(FloatingOverlay::ring_span(focus).value_or(1), span);
}

void TestFloatingOverlay::full_ring_pulses_with_the_clock()
{
    double now = std::numbers::pi / 6; // sin(3t) = 1
    FloatingOverlay overlay;
    overlay.set_time_source([&now] { return now; });
    overlay.update_data(true, QStringLiteral("40:00"), QStringLiteral("РАЗРАБОТКА"), 2400);
    QImage img = grab(overlay);
    QCOMPARE(at(img, 27, 20), QColor(59, 130, 246, 255));

    now = std::numbers::pi / 2; // sin(3t) = -1: the faintest (alpha 100)
    img = grab(overlay);
    const QColor faint = at(img, 27, 20);
    QVERIFY(bluish(faint));
    QVERIFY(faint.blue() < 246 && faint.green() < 130);
    QCOMPARE(FloatingOverlay::pulse_alpha(now), 100);
    QCOMPARE(FloatingOverlay::pulse_alpha(std::numbers::pi / 6), 255);
}

void TestFloatingOverlay::layouts_and_their_texts()
{
    const QColor white(0xf8, 0xfa, 0xfc), grey(0x94, 0xa3, 0xb8);
    FloatingOverlay overlay;
    overlay.update_data(true, QStringLiteral("05:30"), QStringLiteral("РАЗРАБОТКА"));
    QImage img = grab(overlay);
    QCOMPARE(img.size(), QSize(130, 40));
    // One line: the timer in white right of the dot, nothing grey.
    QVERIFY(count_near(img, QRect(40, 0, 85, 40), white, 12) > 20);
    QCOMPARE(count_near(img, QRect(40, 0, 85, 40), grey, 12), 0);
    QCOMPARE(count_near(img, QRect(0, 0, 36, 40), white, 12), 0);

    overlay.update_data(true, QStringLiteral("05:30"), QStringLiteral("РАЗРАБОТКА"), 0,
                        QStringLiteral("Квартальный отчёт"));
    img = grab(overlay);
    QCOMPARE(img.size(), QSize(180, 50));
    // Two lines: the timer in white on top, the task in grey below it.
    QVERIFY(count_near(img, QRect(40, 5, 135, 20), white, 12) > 20);
    QCOMPARE(count_near(img, QRect(40, 26, 135, 19), white, 12), 0);
    QVERIFY(count_near(img, QRect(40, 25, 135, 20), grey, 12) > 20);
    QCOMPARE(at(img, 18, 25).name(), QStringLiteral("#10b981"));
}

void TestFloatingOverlay::title_cut_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("15 characters whole") << "Отчёт за кварта" << "Отчёт за кварта";
    QTest::newRow("16 characters cut") << "Отчёт за квартал" << "Отчёт за кварта...";
    QTest::newRow("short") << "Баги" << "Баги";
    // Counted in characters: an emoji is one, and never split.
    const QString emoji = QStringLiteral("🚀");
    QTest::newRow("15 emoji whole") << emoji.repeated(15) << emoji.repeated(15);
    QTest::newRow("16 emoji cut") << emoji.repeated(16) << emoji.repeated(15) + "...";
    QTest::newRow("emoji at the cut") << QStringLiteral("Релиз 2.0 готов🚀!") << QStringLiteral("Релиз 2.0 готов...");
    QTest::newRow("emoji as 15th") << QStringLiteral("Релиз 2.0 гото🚀!") << QStringLiteral("Релиз 2.0 гото🚀...");
}

void TestFloatingOverlay::title_cut()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QCOMPARE(FloatingOverlay::shown_title(title), shown);
}

void TestFloatingOverlay::tooltip_shows_outside_texts_as_text()
{
    FloatingOverlay overlay;
    const QString title = QStringLiteral("<img src=x> & <b>Отчёт</b>");
    const QString category = QStringLiteral("ВИДЕО<br>&amp;");
    overlay.update_data(false, QStringLiteral("01:00"), category, 0, title);
    QTextDocument doc;
    doc.setHtml(overlay.toolTip());
    QCOMPARE(doc.toPlainText(), QStringLiteral("Задача: ") + title + QStringLiteral("\nКатегория: ") + category
                                    + QStringLiteral("\nПКМ - изменить"));
    QVERIFY(Qt::mightBeRichText(overlay.toolTip()));

    overlay.update_data(false, QStringLiteral("STOP"));
    doc.setHtml(overlay.toolTip());
    QCOMPARE(doc.toPlainText(), QStringLiteral("Категория: \nПКМ - изменить"));
    QVERIFY(overlay.toolTip().startsWith(QStringLiteral("Категория: <b></b>")));
}

void TestFloatingOverlay::size_switch_keeps_the_top_left_corner()
{
    FloatingOverlay overlay;
    overlay.show();
    overlay.move(300, 200);
    QTRY_COMPARE(overlay.pos(), QPoint(300, 200));
    overlay.update_data(true, QStringLiteral("01:00"), QString(), 0, QStringLiteral("Задача"));
    QCOMPARE(overlay.size(), QSize(180, 50));
    QCOMPARE(overlay.pos(), QPoint(300, 200));
    overlay.update_data(true, QStringLiteral("01:01"));
    QCOMPARE(overlay.size(), QSize(130, 40));
    QCOMPARE(overlay.pos(), QPoint(300, 200));
    // The fields a menu choice reuses.
    QCOMPARE(overlay.timer_text(), QStringLiteral("01:01"));
    QCOMPARE(overlay.task_title(), QString());
}

void TestFloatingOverlay::left_drag_moves_right_press_asks_for_the_menu()
{
    FloatingOverlay overlay;
    overlay.show();
    overlay.move(300, 200);
    QTRY_COMPARE(overlay.pos(), QPoint(300, 200));
    QSignalSpy menu(&overlay, &FloatingOverlay::change_requested);

    // Pressed 10, 12 into the pill, dragged: the pill keeps that offset to the cursor.
    send_mouse(overlay, QEvent::MouseButtonPress, {310, 212}, Qt::LeftButton, Qt::LeftButton);
    send_mouse(overlay, QEvent::MouseMove, {410, 262}, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(overlay.pos(), QPoint(400, 250));
    // The right button joins: no move while both are held.
    send_mouse(overlay, QEvent::MouseMove, {500, 300}, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    QCOMPARE(overlay.pos(), QPoint(400, 250));
    // A move without a button does nothing either.
    send_mouse(overlay, QEvent::MouseMove, {600, 400}, Qt::NoButton, Qt::NoButton);
    QCOMPARE(overlay.pos(), QPoint(400, 250));
    QCOMPARE(menu.count(), 0);

    // A right press asks for the menu at its global position; the pill stays.
    send_mouse(overlay, QEvent::MouseButtonPress, {420, 265}, Qt::RightButton, Qt::RightButton);
    QCOMPARE(menu.count(), 1);
    QCOMPARE(menu.at(0).at(0).toPoint(), QPoint(420, 265));
    QCOMPARE(overlay.pos(), QPoint(400, 250));
    // The middle button does neither.
    send_mouse(overlay, QEvent::MouseButtonPress, {420, 265}, Qt::MiddleButton, Qt::MiddleButton);
    send_mouse(overlay, QEvent::MouseMove, {450, 300}, Qt::NoButton, Qt::MiddleButton);
    QCOMPARE(menu.count(), 1);
    QCOMPARE(overlay.pos(), QPoint(400, 250));
}

QTEST_MAIN(TestFloatingOverlay)
#include "test_floating_overlay.moc"
