#include "support/program_on_screen.h"
#include "support/running_program.h"
#include "support/temp_appdata.h"
#include "support/xvfb_session.h"
#include "ui/theme.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QtTest>


namespace {

// Visible top-level windows titled exactly "Tempovia".
QList<unsigned long> program_windows(const XvfbSession &x)
{
    return x.visible_windows_named(QStringLiteral("^Tempovia$"));
}

QString at(const QImage &img, int x, int y) { return img.pixelColor(x, y).name(); }

} // namespace

class TestWindowOnScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void main_window_in_the_dark_look();
    void minimized_shows_no_window();
    void second_instance_is_refused();

private:
    ScreenTestDisplay display_;
};

void TestWindowOnScreen::initTestCase()
{
    display_.start();
    XVFB_SESSION_OR_SKIP(*display_.x);
}

void TestWindowOnScreen::main_window_in_the_dark_look()
{
    TempAppData env;
    RunningProgram program(*display_.x, env, TEMPOVIA_BINARY);
    QList<unsigned long> windows;
    QVERIFY2(XvfbSession::wait_for([&] { return !(windows = program_windows(*display_.x)).isEmpty(); }, 30000),
             "the main window did not appear");
    QCOMPARE(windows.size(), 1);

    const ColorTable &dark = ThemeColors::DARK;
    QImage img;
    // The first frames may still be unpainted.
    const bool painted = XvfbSession::wait_for(
        [&] {
            img = display_.x->grab_window(windows.first());
            return !img.isNull() && at(img, 120, img.height() - 40) == dark.bg_sidebar
                   && at(img, 252, img.height() - 40) == dark.bg_app;
        },
        20000);
    if (!img.isNull())
        img.save(QDir(env.root()).filePath("window.png"));
    QVERIFY2(painted, qPrintable("unexpected colours: " + at(img, 120, img.height() - 40) + " "
                                 + at(img, 252, img.height() - 40)));
    QCOMPARE(img.width(), 1200);
    QCOMPARE(img.height(), 850);

    // Sidebar: its background, and its right border at x = 239.
    QCOMPARE(at(img, 120, 600), dark.bg_sidebar);
    QCOMPARE(at(img, 239, 600), dark.border);
    // Header: its background between the title and the buttons, its bottom border.
    QCOMPARE(at(img, 560, 10), dark.bg_sidebar);
    QCOMPARE(at(img, 560, 59), dark.border);
    // Page background in the dashboard's left margin, below the header.
    QCOMPARE(at(img, 252, 400), dark.bg_app);

    // The checked "Дашборд" button: the hover background with the accent bar on its left.
    int first = -1, last = -1;
    for (int y = 0; y < 500; ++y) {
        if (at(img, 200, y) == dark.bg_hover) {
            if (first < 0)
                first = y;
            last = y;
        } else if (first >= 0) {
            break;
        }
    }
    QVERIFY2(first > 0 && last - first > 20, "no checked navigation button");
    bool accent_bar = false;
    for (int x = 15; x < 60; ++x)
        accent_bar = accent_bar || at(img, x, (first + last) / 2) == dark.accent;
    QVERIFY(accent_bar);
}

void TestWindowOnScreen::minimized_shows_no_window()
{
    TempAppData env;
    RunningProgram program(*display_.x, env, TEMPOVIA_BINARY, {"--minimized"});
    QVERIFY2(XvfbSession::wait_for([&] { return program.started_up(); }, 30000), "no start-up line");
    QTest::qWait(500);
    QVERIFY(program_windows(*display_.x).isEmpty());
    QCOMPARE(program.process.state(), QProcess::Running);
}

void TestWindowOnScreen::second_instance_is_refused()
{
    TempAppData env;
    RunningProgram first(*display_.x, env, TEMPOVIA_BINARY, {"--minimized"});
    QVERIFY2(XvfbSession::wait_for([&] { return first.started_up(); }, 30000), "no start-up line");

    RunningProgram second(*display_.x, env, TEMPOVIA_BINARY, {"--minimized"});
    // The warning box, titled "Tempovia" like the main window (which the
    // minimised first instance does not show).
    QList<unsigned long> boxes;
    QVERIFY2(XvfbSession::wait_for([&] { return !(boxes = program_windows(*display_.x)).isEmpty(); }, 30000),
             "no warning box");
    QCOMPARE(display_.x->run({"xdotool", "windowactivate", "--sync", QString::number(boxes.first())}), 0);
    QCOMPARE(display_.x->run({"xdotool", "key", "Return"}), 0);
    QVERIFY(second.process.waitForFinished(20000));
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process.exitCode(), 0);

    // The first instance goes on; the second one started nothing.
    QCOMPARE(first.process.state(), QProcess::Running);
    QFile log(first.log);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll().count("✅ Приложение запущено"), 1);
}

QTEST_GUILESS_MAIN(TestWindowOnScreen)
#include "test_window_on_screen.moc"
