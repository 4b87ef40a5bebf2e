#include "ui/widgets/focus_warning_window.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QtTest>

class TestFocusWarningWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void window_setup();
    void red_panel_with_two_lines();
};

void TestFocusWarningWindow::window_setup()
{
    FocusWarningWindow banner;
    QVERIFY(banner.isWindow());
    QVERIFY(!banner.isVisible());
    const Qt::WindowFlags flags = banner.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTransparentForInput));
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(banner.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(banner.size(), QSize(450, 80));
    QCOMPARE(banner.minimumSize(), banner.maximumSize());
    // Nothing to press: the banner goes by itself.
    QVERIFY(banner.findChildren<QAbstractButton *>().isEmpty());
}

void TestFocusWarningWindow::red_panel_with_two_lines()
{
    FocusWarningWindow banner;
    auto *label = banner.findChild<QLabel *>();
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("⚠️ ВЕРНИСЬ К РАБОТЕ!\nУ тебя активна фокус-сессия!"));
    QVERIFY(label->alignment().testFlag(Qt::AlignHCenter));
    QVERIFY(label->alignment().testFlag(Qt::AlignVCenter));

    const QImage img = banner.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(img.size(), QSize(450, 80));
    // Rounded corners are transparent; the 2 px rule is dark red; the panel
    // nearly opaque bright red (alpha 0.95), the same in either look.
    QCOMPARE(img.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(img.pixelColor(449, 79).alpha(), 0);
    QCOMPARE(img.pixelColor(225, 0), QColor(0xb9, 0x1c, 0x1c));
    QCOMPARE(img.pixelColor(0, 40), QColor(0xb9, 0x1c, 0x1c));
    const QColor panel = img.pixelColor(8, 40);
    QCOMPARE(panel.rgb() & 0xffffff, QColor(239, 68, 68).rgb() & 0xffffff);
    QVERIFY2(std::abs(panel.alpha() - 242) <= 1, qPrintable(QString::number(panel.alpha())));
    // White letters on both lines, none outside the panel.
    int upper = 0, lower = 0;
    for (int y = 4; y < 76; ++y)
        for (int x = 4; x < 446; ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 245 && c.green() > 245 && c.blue() > 245)
                ++(y < 40 ? upper : lower);
        }
    QVERIFY(upper > 50);
    QVERIFY(lower > 50);
}

QTEST_MAIN(TestFocusWarningWindow)
#include "test_focus_warning_window.moc"
