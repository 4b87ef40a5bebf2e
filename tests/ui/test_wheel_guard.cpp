// The mouse wheel over the window's value controls: without the keyboard
// focus the page under them scrolls and their value stays; once the user
// clicked one, it takes the wheel. The rule comes from the application
// context, so the pages built by the window follow it as built.
#include "support/shell_window.h"
#include "ui/main_window.h"
#include "ui/wheel_guard.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QtTest>

namespace {

// What the control shows (its value, its choice).
QString value_of(QWidget *control)
{
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    return qobject_cast<QAbstractSpinBox *>(control)->text();
}

// One notch of the wheel over the middle of `control`, delivered as the
// window system delivers it: to the innermost widget under the pointer, as a
// spontaneous event that Qt hands on to the parents until one takes it.
void turn_wheel(QWidget *control, int notches)
{
    const QPoint middle(control->width() / 2, control->height() / 2);
    QWidget *under = control->childAt(middle);
    QWidget *receiver = under ? under : control;
    const QPointF at = receiver->mapFrom(control, QPointF(middle));
    QWheelEvent event(at, receiver->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::instance()->notify(receiver, &event);
}

// Counts the wheel events that reach the control itself.
struct WheelSpy : QObject
{
    int seen = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        seen += event->type() == QEvent::Wheel;
        return false;
    }
};

QScrollArea *scroll_area_of(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w))
            return area;
    return nullptr;
}

} // namespace

class TestWheelGuard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wheel_scrolls_the_page_unless_the_control_has_focus_data();
    void wheel_scrolls_the_page_unless_the_control_has_focus();
    void installed_once();
};

void TestWheelGuard::wheel_scrolls_the_page_unless_the_control_has_focus_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("untick"); // a box that disables the control while ticked
    QTest::newRow("journal's category filter") << int(MainWindow::PAGE_ANALYTICS) << "filter_cat_combo" << "";
    QTest::newRow("journal's first date") << int(MainWindow::PAGE_ANALYTICS) << "date_from" << "";
    QTest::newRow("rules editor's examples") << int(MainWindow::PAGE_RULES) << "combo_regex_examples" << "";
    QTest::newRow("settings' idle threshold") << int(MainWindow::PAGE_RULES) << "spin_idle" << "";
    QTest::newRow("retention") << int(MainWindow::PAGE_RULES) << "combo_retention" << "";
    QTest::newRow("deletion's first day") << int(MainWindow::PAGE_RULES) << "date_del_from" << "";
    QTest::newRow("limit's category") << int(MainWindow::PAGE_GOALS) << "combo_limit_cat" << "";
    QTest::newRow("limit's start time") << int(MainWindow::PAGE_GOALS) << "time_start" << "chk_all_day";
    QTest::newRow("Tuesday's goal") << int(MainWindow::PAGE_GOALS) << "goal_day_spin_1" << "";
    QTest::newRow("project budget") << int(MainWindow::PAGE_PROJECTS) << "input_proj_budget" << "";
}

void TestWheelGuard::wheel_scrolls_the_page_unless_the_control_has_focus()
{
    QFETCH(int, page);
    QFETCH(QString, control);
    QFETCH(QString, untick);
    ShellWindow w({true, {}, nullptr, true});
    w.script(); // a question that a turned control asks is answered No
    // Low enough for every page to scroll.
    w.window->resize(1100, 420);
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    w.menu_group()->button(page)->click();
    if (!untick.isEmpty())
        w.window->findChild<QCheckBox *>(untick)->setChecked(false);
    auto *target = w.window->findChild<QWidget *>(control);
    QVERIFY(target);
    QVERIFY(target->isEnabled());
    QVERIFY(target->isVisible());
    QScrollArea *area = scroll_area_of(target);
    QVERIFY(area);
    QScrollBar *bar = area->verticalScrollBar();
    QVERIFY2(bar->maximum() > 0, "the page does not scroll");
    bar->setValue(0);
    WheelSpy spy;
    target->installEventFilter(&spy);

    // Without the focus: the page scrolls, the control never sees the wheel
    // (its value stays) and gets no focus.
    const QString before = value_of(target);
    turn_wheel(target, -1);
    QCOMPARE(spy.seen, 0);
    QCOMPARE(value_of(target), before);
    QVERIFY(bar->value() > 0);
    QVERIFY(!target->hasFocus());

    // Clicked into (focused), it takes the wheel and the page stays.
    w.window->activateWindow();
    target->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(target->hasFocus());
    const int scrolled = bar->value();
    turn_wheel(target, -1);
    QCOMPARE(spy.seen, 1);
    QCOMPARE(bar->value(), scrolled);
}

void TestWheelGuard::installed_once()
{
    ShellWindow first;
    ShellWindow second;
    const auto guards = QCoreApplication::instance()->findChildren<WheelGuard *>();
    QCOMPARE(guards.size(), 1);
    QCOMPARE(WheelGuard::install(*QCoreApplication::instance()), guards.first());
}

QTEST_MAIN(TestWheelGuard)
#include "test_wheel_guard.moc"
