// The real program under Xvfb and openbox, tracking a fixture window in front:
// the running session gets another category by hand, once through the live
// card's "Изменить" and its list, once through the floating overlay's menu
// (a right click on the overlay); the card shows each category chosen.
#include "support/fixture_windows.h"
#include "support/program_on_screen.h"
#include "support/temp_appdata.h"
#include "support/xvfb_session.h"

#include <QtTest>

class TestRelabelOnScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void relabel_from_the_card_and_the_overlay();

private:
    ScreenTestDisplay display_;
};

void TestRelabelOnScreen::initTestCase()
{
    display_.start(1700, 1100);
    XVFB_SESSION_OR_SKIP(*display_.x);
}

void TestRelabelOnScreen::relabel_from_the_card_and_the_overlay()
{
    TempAppData env;
    // Tracking from the start, with the overlay.
    write_quiet_config(env, {{"auto_start_enabled", true},
                             {"show_overlay", true},
                             {"window_geometry", {{"x", 0}, {"y", 0}, {"w", 1200}, {"h", 1000}}}});
    ProgramOnScreen run(*display_.x, env, QStringLiteral(TEMPOVIA_BINARY));
    const QString failed = run.wait_started();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    ProgramScreen &screen = run.screen;

    // A fixture window in front: a session runs for it.
    FixtureWindows fixture;
    QVERIFY(fixture.start_titled(*display_.x, QStringLiteral(FIXTURE_WINDOW), {QStringLiteral("Relabel fixture")}));
    const QString front = QString::number(fixture.id(0));
    display_.x->run({"xdotool", "windowmove", "--sync", front, "1250", "100"});
    QCOMPARE(display_.x->run({"xdotool", "windowactivate", "--sync", front}), 0);
    // A pass or two of the tracker for the window in front.
    QTest::qWait(3000);

    // The live card shows the category of the running session (upper case).
    const auto shows = [&](const QString &category) {
        return screen
            .wait_for(
                [&](const AccessibleTree::Node &n) {
                    return screen.tree.role(n) == AccessibleTree::label
                           && screen.tree.name(n).startsWith(category.toUpper());
                },
                1000)
            .has_value();
    };

    // The live card's button: the list of the rule categories, its fourth taken.
    QVERIFY2(!shows(QStringLiteral("браузер_исследования")), "the fixture's own category");
    const auto change = screen.wait_for(AccessibleTree::push_button, QStringLiteral("Изменить"));
    QVERIFY2(change, qPrintable(screen.tree.dump(*screen.application(), 8)));
    QVERIFY(screen.click(*change));
    QVERIFY2(XvfbSession::wait_for([&] { return screen.top_window(QStringLiteral("Изменить")).has_value(); }, 20000),
             "no list of categories");
    const auto list = screen.wait_in_window(QStringLiteral("Изменить"), AccessibleTree::combo_box,
                                            QStringLiteral("работа_офис"));
    QVERIFY2(list, qPrintable(screen.tree.dump(*screen.top_window(QStringLiteral("Изменить")), 8)));
    for (int i = 0; i < 3; ++i)
        QVERIFY(screen.key_in_window(QStringLiteral("Изменить"), QStringLiteral("Down")));
    const auto ok = screen.wait_in_window(QStringLiteral("Изменить"), AccessibleTree::push_button, QStringLiteral("OK"));
    QVERIFY(ok);
    QVERIFY(screen.click(*ok));
    QVERIFY2(XvfbSession::wait_for([&] { return shows(QStringLiteral("браузер_исследования")); }, 20000),
             qPrintable(screen.tree.dump(*screen.application(), 8)));

    // The overlay's menu (a right click on it): one of its entries chosen.
    QList<unsigned long> overlays;
    QVERIFY2(XvfbSession::wait_for(
                 [&] {
                     overlays = display_.x->visible_windows_named(QStringLiteral("^Tempovia Overlay$"));
                     return !overlays.isEmpty();
                 },
                 20000),
             "no overlay");
    const QString overlay = QString::number(overlays.first());
    // Off the main window, which the clicks above raised over it.
    QCOMPARE(display_.x->run({"xdotool", "windowmove", "--sync", overlay, "1300", "700"}), 0);
    QCOMPARE(display_.x->run({"xdotool", "mousemove", "1320", "715"}), 0);
    QCOMPARE(display_.x->run({"xdotool", "click", "3"}), 0);
    // The menu opens with no entry chosen under the pointer at its corner
    // (Qt's popups are not in the accessibility tree): the fifth entry, by keys.
    QTest::qWait(1000);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(display_.x->run({"xdotool", "key", "Down"}), 0);
    QCOMPARE(display_.x->run({"xdotool", "key", "Return"}), 0);
    QVERIFY2(XvfbSession::wait_for([&] { return shows(QStringLiteral("видео_обучение")); }, 20000),
             qPrintable(screen.tree.dump(*screen.application(), 8)));
}

QTEST_MAIN(TestRelabelOnScreen)
#include "test_relabel_on_screen.moc"
