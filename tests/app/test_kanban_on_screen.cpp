// The tasks page of the real program on a private X display with openbox,
// over a seeded database (four tasks in progress against a limit of three):
// opened from the sidebar, cards dragged with xdotool into other columns
// (press, several moves, release) and each row read back from the file, a
// card played and stopped, the WIP limit stepped, a task deleted after the
// question, the project filter chosen, and the page seen in both looks with
// the 2 px error border of the column over the limit. Set TEMPOVIA_SHOTS_DIR
// to keep the screenshots.
#include "core/data_manager.h"
#include "support/program_on_screen.h"
#include "support/task_support.h"
#include "support/temp_appdata.h"
#include "support/test_files.h"
#include "support/xvfb_session.h"
#include "ui/theme.h"
#include "utils/local_time.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QImage>
#include <QtTest>

namespace {

using json = nlohmann::ordered_json;
using Node = AccessibleTree::Node;

void seed(const TempAppData &env)
{
    write_quiet_config(env, {{"kanban_wip_limit", 3},
                             {"projects", json{{"Tempovia", json{{"keywords", json::array({"tempovia"})}, {"budget", 40}}},
                                               {"Сайт", json{{"keywords", json::array({"site"})}, {"budget", 10}}}}}});
    DataManager dm(QStringLiteral("activity_data.db"), 10, std::nullopt);
    store_seed(dm, board_seed(), LocalDateTime::now());
}

// The task's stored status and whether it has a completion time, as
// "done|1", read from the file by the sqlcipher shell; "-" when it is gone.
QString row_of(const TempAppData &env, const QString &title)
{
    return file_row(env,
                    "SELECT status || '|' || (completed_at IS NOT NULL) FROM tasks WHERE title = " + sql_quoted(title));
}

QString at(const QImage &img, QPoint p)
{
    return img.pixelColor(p).name();
}

} // namespace

class TestKanbanOnScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void board_used_with_the_mouse();

private:
    // The card of the task `title`: its list row, named by the title.
    QRect card_rect(ProgramScreen &screen, const QString &title, int timeout_ms = 30000)
    {
        const std::optional<Node> row = screen.wait_for(AccessibleTree::list_item, title, timeout_ms);
        return row ? screen.tree.extents(*row) : QRect();
    }
    // The column header whose text starts with `prefix` ("В РАБОТЕ (" ...).
    std::optional<Node> header(ProgramScreen &screen, const QString &prefix)
    {
        return screen.wait_for(
            [&](const Node &n) {
                return screen.tree.role(n) == AccessibleTree::label && screen.tree.name(n).startsWith(prefix);
            },
            20000);
    }
    bool click_at(const QPoint &p)
    {
        return display_.x->run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QStringLiteral("--sync"),
                        QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"), QStringLiteral("1")})
               == 0;
    }
    // A card's parts where its layout puts them: the play button spans the
    // card's foot inside its 12 px margins; the delete button is the last
    // 24 px of the header row (a card without tags: the first row).
    static QPoint play_point(const QRect &card) { return {card.center().x(), card.bottom() - 20}; }
    static QPoint delete_point(const QRect &card) { return {card.right() - 24, card.top() + 28}; }
    // Pressed on the card's title, released in the column whose header starts with `column`.
    bool drag_card(ProgramScreen &screen, const QString &title, const QString &column)
    {
        const QRect from = card_rect(screen, title);
        const std::optional<Node> h = header(screen, column);
        if (from.isNull() || !h)
            return false;
        const QRect to = screen.tree.extents(*h);
        return screen.drag(QPoint(from.center().x(), from.top() + 30), QPoint(to.center().x(), to.bottom() + 80), 10);
    }
    // The column frame's left border at the header of `column`, as four
    // colours from the outside in, on the window's picture.
    QStringList border_at(ProgramScreen &screen, const QImage &img, const QString &column, const QString &inside)
    {
        const std::optional<Node> h = header(screen, column);
        if (!h)
            return {QStringLiteral("(no header)")};
        const QRect r = screen.tree.extents(*h).translated(-screen.window_rect().topLeft());
        // From the header leftwards to the first pixel that is not the
        // column's own background: the border.
        int x = r.left() - 1;
        while (x > r.left() - 40 && at(img, QPoint(x, r.center().y())) == inside)
            --x;
        QStringList colours;
        for (int k = 0; k < 4; ++k)
            colours.prepend(at(img, QPoint(x - k + 1, r.center().y())));
        return colours;
    }
    // A pixel of the window at a point on the screen.
    QString colour_at(ProgramScreen &screen, const QPoint &p)
    {
        const QImage img = grab(QString());
        return img.isNull() ? QString() : at(img, p - screen.window_rect().topLeft());
    }
    QImage grab(const QString &name)
    {
        return display_.grab(QStringLiteral("^Tempovia$"), name, 300);
    }

    ScreenTestDisplay display_;
};

void TestKanbanOnScreen::initTestCase()
{
    display_.start();
    XVFB_SESSION_OR_SKIP(*display_.x);
}

void TestKanbanOnScreen::board_used_with_the_mouse()
{
    TempAppData env;
    seed(env);
    ProgramOnScreen run(*display_.x, env, QStringLiteral(TEMPOVIA_BINARY));
    const QString failed = run.open_page(QStringLiteral("Задачи"), QStringLiteral("Задачи"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    ProgramScreen &screen = run.screen;
    QVERIFY(!card_rect(screen, QStringLiteral("Макет главной страницы")).isNull());

    // Four in progress over the limit of three: the 2 px border in `error`.
    QVERIFY(header(screen, QStringLiteral("В РАБОТЕ (4/3) ⚠️")));
    const ColorTable &dark = ThemeColors::DARK;
    QImage img = grab(QStringLiteral("kanban_dark"));
    QVERIFY(!img.isNull());
    QCOMPARE(border_at(screen, img, QStringLiteral("В РАБОТЕ"), dark.bg_app),
             (QStringList{dark.bg_app, dark.error, dark.error, dark.bg_app}));
    QCOMPARE(border_at(screen, img, QStringLiteral("СДЕЛАТЬ"), dark.bg_app),
             (QStringList{dark.bg_app, dark.bg_app, dark.border, dark.bg_app}));

    // Dragged across columns: each row stored, the completion time with "done" only.
    const struct
    {
        const char *title;
        const char *column;
        const char *row;
        const char *header;
    } drags[] = {
        {"Макет главной страницы", "ГОТОВО", "done|1", "В РАБОТЕ (4/3) ⚠️"},
        {"Релиз 1.2", "В РАБОТЕ", "in_progress|0", "В РАБОТЕ (5/3) ⚠️"},
        {"Ревью пулл-реквестов", "СДЕЛАТЬ", "todo|0", "В РАБОТЕ (4/3) ⚠️"},
    };
    for (const auto &d : drags) {
        const QString title = QString::fromUtf8(d.title);
        QVERIFY2(drag_card(screen, title, QString::fromUtf8(d.column)), d.title);
        QVERIFY2(XvfbSession::wait_for([&] { return row_of(env, title) == QLatin1String(d.row); }, 20000),
                 qPrintable(title + ": " + row_of(env, title)));
        // The board rebuilt from the stored status.
        QVERIFY2(header(screen, QString::fromUtf8(d.header)), d.header);
    }

    // Played: in progress, its button turns into the red stop; stopped: the status stays.
    const QString report = QStringLiteral("Подготовить отчёт за квартал");
    QVERIFY(click_at(play_point(card_rect(screen, report))));
    QVERIFY2(XvfbSession::wait_for([&] { return row_of(env, report) == QLatin1String("in_progress|0"); }, 20000),
             qPrintable(row_of(env, report)));
    QVERIFY(header(screen, QStringLiteral("В РАБОТЕ (5/3) ⚠️")));
    const auto button_colour = [&] {
        const QRect card = card_rect(screen, report);
        return colour_at(screen, QPoint(card.left() + 20, play_point(card).y()));
    };
    QVERIFY2(XvfbSession::wait_for([&] { return button_colour() == dark.error; }, 20000), qPrintable(button_colour()));
    QVERIFY(click_at(play_point(card_rect(screen, report))));
    QVERIFY2(XvfbSession::wait_for([&] { return button_colour() == dark.accent; }, 20000), qPrintable(button_colour()));
    QCOMPARE(row_of(env, report), QStringLiteral("in_progress|0"));

    // The limit stepped up in its box: stored at once, the mark follows.
    const auto spin = screen.wait_for(AccessibleTree::spin_button, QStringLiteral("Лимит 'В работе':"));
    QVERIFY(spin && screen.click(*spin));
    QVERIFY(screen.press_until(QStringLiteral("Tempovia"), QStringLiteral("Up"),
                               [&] { return config_on_disk(env).value("kanban_wip_limit", 0) == 4; }));
    QVERIFY(header(screen, QStringLiteral("В РАБОТЕ (5/4) ⚠️")));

    // The other look: the same border in its own colours.
    const auto theme = screen.wait_for(AccessibleTree::push_button, QStringLiteral("Сменить тему"));
    QVERIFY(theme && screen.click(*theme));
    QVERIFY(XvfbSession::wait_for([&] { return config_on_disk(env).value("is_dark_theme", true) == false; }, 10000));
    const ColorTable &light = ThemeColors::LIGHT;
    QVERIFY(XvfbSession::wait_for(
        [&] {
            img = grab(QStringLiteral("kanban_light"));
            return border_at(screen, img, QStringLiteral("В РАБОТЕ"), light.bg_app)
                   == QStringList{light.bg_app, light.error, light.error, light.bg_app};
        },
        20000));
    QCOMPARE(border_at(screen, img, QStringLiteral("ГОТОВО"), light.bg_app),
             (QStringList{light.bg_app, light.bg_app, light.border, light.bg_app}));

    // Deleted after the question: the row is gone.
    const QString landing = QStringLiteral("Тексты для лендинга");
    QVERIFY(click_at(delete_point(card_rect(screen, landing))));
    const auto yes = screen.wait_for(AccessibleTree::push_button, QStringLiteral("Да"));
    QVERIFY2(yes, "no question");
    QVERIFY(screen.top_window(QStringLiteral("Удаление")));
    QVERIFY(screen.click(*yes));
    QVERIFY2(XvfbSession::wait_for([&] { return row_of(env, landing) == QLatin1String("-"); }, 20000),
             qPrintable(row_of(env, landing)));
    QVERIFY(screen.wait_gone(AccessibleTree::list_item, landing));
    QVERIFY(header(screen, QStringLiteral("В РАБОТЕ (4/4)")));

    // One project chosen in the filter: its cards alone, and the count of its own.
    const auto filter = screen.wait_for(AccessibleTree::combo_box, QStringLiteral("Все проекты"));
    QVERIFY(filter && screen.click(*filter));
    QTest::qWait(500);
    // The list opens on "Все проекты": two down is "Сайт".
    QCOMPARE(display_.x->run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"),
                      QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}),
             0);
    QVERIFY2(header(screen, QStringLiteral("В РАБОТЕ (0/4)")), "the filter did not narrow the board to Сайт");
    QVERIFY(screen.wait_gone(AccessibleTree::list_item, report));
    QVERIFY(!card_rect(screen, QStringLiteral("Макет главной страницы")).isNull());
}

QTEST_GUILESS_MAIN(TestKanbanOnScreen)
#include "test_kanban_on_screen.moc"
