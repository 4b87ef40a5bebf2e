// The Gantt chart of the real program on a private X display with openbox,
// used as a new user would: a task made from the empty chart on a chosen
// day (right click, "➕ Создать задачу здесь", the new-task form), then
// duplicated and edited from its bar's menu, tracked and deleted (the
// question answered "Да"), each result read back from the database file.
// The chart with its menus and the forms are grabbed in both looks; set
// TEMPOVIA_SHOTS_DIR to keep the pictures.
#include "core/data_manager.h"
#include "support/program_on_screen.h"
#include "support/temp_appdata.h"
#include "support/test_files.h"
#include "support/xvfb_session.h"
#include "ui/gantt/gantt_signals.h"
#include "utils/local_time.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

namespace {

using json = nlohmann::ordered_json;
using Node = AccessibleTree::Node;

constexpr unsigned kTableCell = 56; // AT-SPI's role of a table cell

QString day(int days_from_today)
{
    return QDate::currentDate().addDays(days_from_today).toString(QStringLiteral("yyyy-MM-dd"));
}

void seed(const TempAppData &env, bool dark)
{
    write_quiet_config(env, {{"is_dark_theme", dark},
                             {"projects", json{{"Сайт", json{{"keywords", json::array({"site"})}, {"budget", 10}}}}}});
    DataManager dm(QStringLiteral("activity_data.db"), 10, std::nullopt);
    // A plan from tomorrow on: the chart then begins three days before today.
    dm.add_task(QStringLiteral("Макет лендинга"), QStringLiteral("Сайт"), QStringLiteral("landing"), 4 * 3600,
                QString(), day(1) + " 10:00", day(3) + " 18:00");
}

} // namespace

class TestGanttProgramOnScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void tasks_made_from_the_chart();
    void light_look();

private:
    bool click_at(const QPoint &p, int button = 1)
    {
        return !p.isNull()
               && display_.x->run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QStringLiteral("--sync"),
                           QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
                           QString::number(button)})
                      == 0;
    }
    bool click_button(ProgramScreen &screen, const QString &name)
    {
        const std::optional<Node> b = screen.wait_for(AccessibleTree::push_button, name, 20000);
        return b && screen.click(*b);
    }
    // The chart's view on the screen (the viewport: the view has no frame).
    QRect chart_rect(ProgramScreen &screen)
    {
        const std::optional<Node> view = screen.wait_for(
            [&](const Node &n) { return screen.tree.name(n) == QStringLiteral("График задач"); }, 20000);
        return view ? screen.tree.extents(*view) : QRect();
    }
    // The screen point of the chart's scene point: the view shows the scene
    // from its origin, since today lies near the chart's first day.
    QPoint on_chart(ProgramScreen &screen, double scene_x, double scene_y)
    {
        const QRect r = chart_rect(screen);
        return r.isNull() ? QPoint() : r.topLeft() + QPoint(qRound(scene_x), qRound(scene_y));
    }
    // The middle of the table row that shows `title`, on the screen.
    int row_y(ProgramScreen &screen, const QString &title)
    {
        const std::optional<Node> cell = screen.wait_for(
            [&](const Node &n) { return screen.tree.role(n) == kTableCell && screen.tree.name(n).trimmed() == title; },
            20000);
        return cell ? screen.tree.extents(*cell).center().y() : -1;
    }
    // A right click on a bar of the task `title` that starts on day
    // `start_day` (days after the chart's first) at `hour`.
    bool right_click_bar(ProgramScreen &screen, const QString &title, int start_day, int hour)
    {
        const int y = row_y(screen, title);
        const QRect r = chart_rect(screen);
        if (y < 0 || r.isNull())
            return false;
        const double x = (start_day + hour / 24.0) * 40 + 8;
        return right_click(QPoint(r.left() + qRound(x), y));
    }
    // The program's windows on the screen (the main window, a menu, a form).
    int shown_windows()
    {
        return static_cast<int>(display_.x->visible_windows_of_class(QStringLiteral("tempovia")).size());
    }
    // A right click at `p` that opens a menu over the main window: its own
    // window on the screen (the menu's entries are not in the accessibility
    // tree).
    bool right_click(const QPoint &p)
    {
        // Away from the bars first, until no tooltip shows (the main window
        // alone); the press then opens the menu before any tooltip could.
        display_.x->run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QStringLiteral("--sync"),
                 QString::number(p.x()), QStringLiteral("5")});
        if (!XvfbSession::wait_for([&] { return shown_windows() == 1; }, 20000))
            return false;
        return click_at(p, 3) && XvfbSession::wait_for([&] { return shown_windows() == 2; }, 20000);
    }
    // Entry `index` of the open menu, chosen with the keys as a user may:
    // Down to it (separators are passed over), Return.
    bool choose(int index)
    {
        QStringList keys{QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("--delay"),
                         QStringLiteral("120")};
        for (int i = 0; i <= index; ++i)
            keys << QStringLiteral("Down");
        keys << QStringLiteral("Return");
        QTest::qWait(300); // the menu takes the keyboard as it maps
        return display_.x->run(keys) == 0;
    }
    // The whole screen: the window with any menu open over it.
    QImage grab_screen(const QString &name)
    {
        QByteArray out;
        display_.x->run({QStringLiteral("xwininfo"), QStringLiteral("-root")}, 20000, &out);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Window id: (0x[0-9a-f]+)")).match(QString::fromLatin1(out));
        if (!m.hasMatch())
            return {};
        QTest::qWait(400);
        const QImage img = display_.x->grab_window(m.captured(1).toULong(nullptr, 16));
        return display_.keep(img, name);
    }
    QImage grab(const QString &window_pattern, const QString &name)
    {
        return display_.grab(window_pattern, name, 400, 10000);
    }
    bool row_is(const TempAppData &env, const QString &sql, const QString &expected)
    {
        return XvfbSession::wait_for([&] { return file_row(env, sql) == expected; }, 20000);
    }

    ScreenTestDisplay display_;
};

void TestGanttProgramOnScreen::initTestCase()
{
    display_.start();
    XVFB_SESSION_OR_SKIP(*display_.x);
}

void TestGanttProgramOnScreen::tasks_made_from_the_chart()
{
    TempAppData env;
    seed(env, true);
    ProgramOnScreen run(*display_.x, env, QStringLiteral(TEMPOVIA_BINARY));
    const QString failed = run.open_page(QStringLiteral("Гант"), QStringLiteral("Диаграмма Ганта"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    ProgramScreen &screen = run.screen;
    QVERIFY(row_y(screen, QStringLiteral("Макет лендинга")) > 0);

    // The empty chart (below the rows) on the day after tomorrow: the
    // chart's first day is three days before today.
    const int chosen = 5;
    QVERIFY(right_click(on_chart(screen, chosen * 40 + 20, 7.5 * ROW_HEIGHT)));
    grab_screen(QStringLiteral("gantt_empty_menu_dark_screen"));
    QVERIFY(choose(0)); // "➕ Создать задачу здесь"
    QVERIFY(screen.type_into_window(QStringLiteral("Новая задача"), QStringLiteral("Client call"),
                                    AccessibleTree::text));
    grab(QStringLiteral("^Новая задача$"), QStringLiteral("gantt_new_task_dark_screen"));
    QVERIFY(click_button(screen, QStringLiteral("Создать")));
    const QString made = "SELECT start_date || '|' || end_date || '|' || status FROM tasks WHERE title = 'Client call'";
    QVERIFY2(row_is(env, made, day(2) + " 09:00|" + day(3) + " 09:00|todo"), qPrintable(file_row(env, made)));

    // Its bar's menu: duplicated, the copy's form opens at once and is saved
    // under a new title.
    QVERIFY(right_click_bar(screen, QStringLiteral("Client call"), chosen, 9));
    grab_screen(QStringLiteral("gantt_bar_menu_dark_screen"));
    QVERIFY(choose(2)); // "📋 Дублировать"
    const QString copy_form = QStringLiteral("Карточка задачи: Client call (Копия)");
    QVERIFY(screen.wait_for(AccessibleTree::push_button, QStringLiteral("Сохранить изменения")));
    QVERIFY(screen.type_into_window(copy_form, QStringLiteral("Client call, follow-up"), AccessibleTree::text));
    grab(QStringLiteral("^Карточка задачи"), QStringLiteral("gantt_duplicate_dark_screen"));
    QVERIFY(click_button(screen, QStringLiteral("Сохранить изменения")));
    const QString copied = "SELECT start_date || '|' || end_date || '|' || keyword FROM tasks "
                           "WHERE title = 'Client call, follow-up'";
    QVERIFY2(row_is(env, copied, day(2) + " 09:00|" + day(3) + " 09:00|"), qPrintable(file_row(env, copied)));
    QCOMPARE(file_row(env, "SELECT COUNT(*) FROM tasks"), QStringLiteral("3"));

    // The copy edited from its bar.
    QVERIFY(right_click_bar(screen, QStringLiteral("Client call, follow-up"), chosen, 9));
    QVERIFY(choose(3)); // "✎ Открыть карточку"
    QVERIFY(screen.type_into_window(QStringLiteral("Карточка задачи: Client call, follow-up"),
                                    QStringLiteral("Follow-up call"), AccessibleTree::text));
    QVERIFY(click_button(screen, QStringLiteral("Сохранить изменения")));
    QVERIFY2(row_is(env, "SELECT COUNT(*) FROM tasks WHERE title = 'Follow-up call'", QStringLiteral("1")),
             qPrintable(file_row(env, "SELECT title FROM tasks")));

    // Tracking started on the first task: in progress, and tracked.
    QVERIFY(right_click_bar(screen, QStringLiteral("Макет лендинга"), 4, 10));
    QVERIFY(choose(4)); // "▶️ Начать трекинг"
    QVERIFY2(row_is(env, "SELECT status FROM tasks WHERE title = 'Макет лендинга'", QStringLiteral("in_progress")),
             qPrintable(file_row(env, "SELECT status FROM tasks WHERE title = 'Макет лендинга'")));
    // Tracking was stopped: the play started it.
    QVERIFY2(row_is(env, "SELECT COUNT(*) FROM audit_log WHERE action_type = 'TRACKER_STARTED'", QStringLiteral("1")),
             qPrintable(file_row(env, "SELECT action_type FROM audit_log")));

    // The made task deleted after the question.
    QVERIFY(right_click_bar(screen, QStringLiteral("Client call"), chosen, 9));
    QVERIFY(choose(11)); // "🗑 Удалить задачу"
    QVERIFY(click_button(screen, QStringLiteral("Да")));
    QVERIFY2(row_is(env, "SELECT COUNT(*) FROM tasks WHERE title = 'Client call'", QStringLiteral("0")),
             qPrintable(file_row(env, "SELECT title FROM tasks")));
    QVERIFY(screen.wait_gone(kTableCell, QStringLiteral("   Client call")));
    grab(QStringLiteral("^Tempovia$"), QStringLiteral("gantt_after_dark_screen"));
}

void TestGanttProgramOnScreen::light_look()
{
    TempAppData env;
    seed(env, false);
    ProgramOnScreen run(*display_.x, env, QStringLiteral(TEMPOVIA_BINARY));
    const QString failed = run.open_page(QStringLiteral("Гант"), QStringLiteral("Диаграмма Ганта"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    ProgramScreen &screen = run.screen;
    QVERIFY(right_click_bar(screen, QStringLiteral("Макет лендинга"), 4, 10));
    const QImage menu = grab_screen(QStringLiteral("gantt_bar_menu_light_screen"));
    QVERIFY(!menu.isNull());
    // Closed without a choice: nothing changes.
    QCOMPARE(display_.x->run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("Escape")}), 0);
    QVERIFY(XvfbSession::wait_for([&] { return shown_windows() == 1; }, 20000));
    QVERIFY(right_click(on_chart(screen, 6 * 40 + 20, 7.5 * ROW_HEIGHT)));
    QVERIFY(choose(1)); // "♦ Создать веху здесь"
    QVERIFY(screen.type_into_window(QStringLiteral("Новая веха"), QStringLiteral("Launch"), AccessibleTree::text));
    grab(QStringLiteral("^Новая веха$"), QStringLiteral("gantt_new_milestone_light_screen"));
    QVERIFY(click_button(screen, QStringLiteral("Создать")));
    const QString made = "SELECT start_date || '|' || end_date FROM tasks WHERE title = 'Launch'";
    QVERIFY2(row_is(env, made, day(3) + " 09:00|" + day(3) + " 09:00"), qPrintable(file_row(env, made)));
    QCOMPARE(file_row(env, "SELECT status FROM tasks WHERE title = 'Макет лендинга'"), QStringLiteral("todo"));
    grab(QStringLiteral("^Tempovia$"), QStringLiteral("gantt_after_light_screen"));
}

QTEST_GUILESS_MAIN(TestGanttProgramOnScreen)
#include "test_gantt_program_on_screen.moc"
