// The Eisenhower matrix and the task forms of the real program on a private
// X display with openbox, over a seeded database (deadlines around today):
// cards dragged with xdotool between quadrants and each row read back from
// the file (also one that lands in another quadrant than its drop's), a card
// edited through its ✎ (the form's tabs, the history of its sessions, "Отмена"
// once, "Сохранить изменения" once), a card played and deleted, and on the
// Kanban board a task made through every button of the new-task form. Both
// looks of the matrix and the forms are grabbed; set TEMPOVIA_SHOTS_DIR to
// keep the pictures.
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

constexpr unsigned kPageTab = 37; // AT-SPI's roles of a tab and of a list
constexpr unsigned kList = 31;

void seed(const TempAppData &env)
{
    write_quiet_config(env, {{"projects", json{{"Tempovia", json{{"keywords", json::array({"tempovia"})}, {"budget", 40}}},
                                               {"Сайт", json{{"keywords", json::array({"site"})}, {"budget", 10}}}}}});
    DataManager dm(QStringLiteral("activity_data.db"), 10, std::nullopt);
    store_seed(dm, matrix_seed(), LocalDateTime::now());
}

// "priority|end_date" of the task, "-" when it is gone.
QString deadline_row(const TempAppData &env, const QString &title)
{
    return file_row(env, "SELECT priority || '|' || end_date FROM tasks WHERE title = " + sql_quoted(title));
}

QString day(int days_from_today)
{
    return QDate::currentDate().addDays(days_from_today).toString(QStringLiteral("yyyy-MM-dd"));
}

const QStringList kQuadrants = {"🔥 СДЕЛАТЬ СЕЙЧАС", "📅 ЗАПЛАНИРОВАНО", "🛠 РУТИНА / БЫСТРЫЕ ДЕЛА",
                                "🗑 БЭКЛОГ / ОТЛОЖИТЬ"};

} // namespace

class TestMatrixOnScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void matrix_and_forms_used_with_the_mouse();

private:
    QRect card_rect(ProgramScreen &screen, const QString &title, int timeout_ms = 30000)
    {
        const std::optional<Node> row = screen.wait_for(AccessibleTree::list_item, title, timeout_ms);
        return row ? screen.tree.extents(*row) : QRect();
    }
    QRect quadrant_title(ProgramScreen &screen, int q)
    {
        const std::optional<Node> label = screen.wait_for(AccessibleTree::label, kQuadrants[q - 1], 20000);
        return label ? screen.tree.extents(*label) : QRect();
    }
    // The quadrant (1..4) whose list holds the card of `title` (each list is
    // named by its quadrant's title); 0 when no list does.
    int quadrant_of(ProgramScreen &screen, const QString &title)
    {
        const std::optional<Node> app = screen.application(1000);
        for (int q = 1; app && q <= 4; ++q) {
            const std::optional<Node> list = screen.tree.find(*app, kList, kQuadrants[q - 1]);
            if (!list)
                continue;
            for (const Node &item : screen.tree.children(*list))
                if (screen.tree.name(item) == title)
                    return q;
        }
        return 0;
    }
    // Waits until the card of `title` shows in quadrant `q`.
    bool shows_in(ProgramScreen &screen, const QString &title, int q)
    {
        return XvfbSession::wait_for([&] { return quadrant_of(screen, title) == q; }, 20000);
    }
    // A card's buttons where its layout puts them (they are drawn over the
    // list's row, not in the accessibility tree): inside the card's 12 px
    // margins, the header row holds ✎ and × (24 px each) at its right end,
    // below the tag strips when there are any; play spans the card's foot.
    static QPoint edit_point(const QRect &card, bool tagged) { return {card.right() - 54, card.top() + (tagged ? 40 : 28)}; }
    static QPoint delete_point(const QRect &card, bool tagged) { return {card.right() - 24, card.top() + (tagged ? 40 : 28)}; }
    static QPoint play_point(const QRect &card) { return {card.center().x(), card.bottom() - 20}; }
    bool click_at(const QPoint &p)
    {
        return !p.isNull()
               && display_.x->run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QStringLiteral("--sync"),
                           QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"), QStringLiteral("1")})
                      == 0;
    }
    bool click_button(ProgramScreen &screen, const QString &name)
    {
        const std::optional<Node> b = screen.wait_for(AccessibleTree::push_button, name, 20000);
        return b && screen.click(*b);
    }
    bool click_node(ProgramScreen &screen, unsigned role, const QString &name)
    {
        const std::optional<Node> n = screen.wait_for(role, name, 20000);
        return n && screen.click(*n);
    }
    // Types into the focused field.
    bool type_keys(const QString &text)
    {
        return display_.x->run({QStringLiteral("xdotool"), QStringLiteral("type"), QStringLiteral("--delay"),
                        QStringLiteral("40"), text})
               == 0;
    }
    // Drags the card of `title` onto the list of quadrant `q` (below its header).
    bool drag_card(ProgramScreen &screen, const QString &title, int q)
    {
        const QRect from = card_rect(screen, title);
        const QRect to = quadrant_title(screen, q);
        if (from.isNull() || to.isNull())
            return false;
        return screen.drag(QPoint(from.center().x(), from.top() + 30), QPoint(to.center().x(), to.bottom() + 120), 10);
    }
    QImage grab(const QString &window_pattern, const QString &name)
    {
        return display_.grab(window_pattern, name, 400, 10000);
    }

    ScreenTestDisplay display_;
};

void TestMatrixOnScreen::initTestCase()
{
    display_.start();
    XVFB_SESSION_OR_SKIP(*display_.x);
}

void TestMatrixOnScreen::matrix_and_forms_used_with_the_mouse()
{
    TempAppData env;
    seed(env);
    ProgramOnScreen run(*display_.x, env, QStringLiteral(TEMPOVIA_BINARY));
    const QString failed = run.open_page(QStringLiteral("Матрица"), QStringLiteral("Матрица Эйзенхауэра"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    ProgramScreen &screen = run.screen;

    // The seed where the default threshold of one day puts it.
    QVERIFY(shows_in(screen, QStringLiteral("Исправить падение при экспорте"), 1));
    QCOMPARE(quadrant_of(screen, QStringLiteral("Спланировать релиз 1.3")), 2);
    QCOMPARE(quadrant_of(screen, QStringLiteral("Оплатить хостинг")), 3);
    QCOMPARE(quadrant_of(screen, QStringLiteral("Макет главной страницы")), 4);
    QCOMPARE(quadrant_of(screen, QStringLiteral("Релиз 1.2")), 0);
    const QImage dark = grab(QStringLiteral("^Tempovia$"), QStringLiteral("matrix_dark"));
    QVERIFY(!dark.isNull());

    // Dragged across quadrants: each row stored, the card where its fields put it.
    const struct
    {
        const char *title;
        int target;
        QString row;
        int shown_in;
    } drags[] = {
        // (Each the first card of its quadrant, so that it shows.)
        {"Макет главной страницы", 1, "high|" + day(0), 1},
        {"Спланировать релиз 1.3", 4, "low|" + day(7), 4},
        // Due today (a date alone), dropped on "planned": its deadline becomes
        // tomorrow, which is still urgent.
        {"Ответить на письма поддержки", 2, "high|" + day(1), 1},
    };
    for (const auto &d : drags) {
        const QString title = QString::fromUtf8(d.title);
        QVERIFY2(drag_card(screen, title, d.target), d.title);
        QVERIFY2(XvfbSession::wait_for([&] { return deadline_row(env, title) == d.row; }, 20000),
                 qPrintable(title + ": " + deadline_row(env, title)));
        QVERIFY2(shows_in(screen, title, d.shown_in), qPrintable(title + QString::number(quadrant_of(screen, title))));
    }

    // ✎ on a card, then "Отмена": nothing changes.
    const QString qt = QStringLiteral("Перейти на Qt 6.5");
    const QString qt_row = file_row(env, "SELECT title || '|' || end_date FROM tasks WHERE keyword = 'qt6'");
    QVERIFY(click_at(edit_point(card_rect(screen, qt), false)));
    QVERIFY(screen.wait_for(AccessibleTree::push_button, QStringLiteral("Сохранить изменения")));
    QVERIFY(click_button(screen, QStringLiteral("Отмена")));
    QVERIFY(screen.wait_gone(AccessibleTree::push_button, QStringLiteral("Сохранить изменения")));
    QCOMPARE(file_row(env, "SELECT title || '|' || end_date FROM tasks WHERE keyword = 'qt6'"), qt_row);

    // ✎ again: a new title typed, the history tab seen, saved.
    QVERIFY(click_at(edit_point(card_rect(screen, qt), false)));
    const QString form = QStringLiteral("Карточка задачи: ") + qt;
    QVERIFY(screen.type_into_window(form, QStringLiteral("Qt 6.8 migration"), AccessibleTree::text));
    grab(QStringLiteral("^Карточка задачи"), QStringLiteral("task_edit_main_dark_screen"));
    QVERIFY(click_node(screen, kPageTab, QStringLiteral("История времени")));
    // 45 minutes in sessions of at most 25: two rows, the newest first.
    QVERIFY(screen.wait_for(
        [&](const Node &n) { return screen.tree.name(n) == QStringLiteral("20м 0с"); }, 20000));
    grab(QStringLiteral("^Карточка задачи"), QStringLiteral("task_edit_history_dark_screen"));
    QVERIFY(click_button(screen, QStringLiteral("Сохранить изменения")));
    QVERIFY2(XvfbSession::wait_for(
                 [&] {
                     return file_row(env, "SELECT title || '|' || end_date FROM tasks WHERE keyword = 'qt6'")
                            == "Qt 6.8 migration|" + day(14) + " 12:00";
                 },
                 20000),
             qPrintable(file_row(env, "SELECT title || '|' || end_date FROM tasks WHERE keyword = 'qt6'")));
    QVERIFY(shows_in(screen, QStringLiteral("Qt 6.8 migration"), 2));

    // Played from the matrix (the first card of the backlog now): in progress.
    const QString plan = QStringLiteral("Спланировать релиз 1.3");
    QVERIFY(click_at(play_point(card_rect(screen, plan))));
    QVERIFY2(XvfbSession::wait_for(
                 [&] { return file_row(env, "SELECT status FROM tasks WHERE title = " + sql_quoted(plan)) == "in_progress"; },
                 20000),
             qPrintable(file_row(env, "SELECT status FROM tasks WHERE title = " + sql_quoted(plan))));

    // The tracked task deleted after the question.
    const QString blog = plan;
    QVERIFY(click_at(delete_point(card_rect(screen, blog), true)));
    QVERIFY(click_button(screen, QStringLiteral("Да")));
    QVERIFY2(XvfbSession::wait_for([&] { return deadline_row(env, blog) == QStringLiteral("-"); }, 20000),
             qPrintable(deadline_row(env, blog)));
    QVERIFY(screen.wait_gone(AccessibleTree::list_item, blog));

    // The other look.
    const auto theme = screen.wait_for(AccessibleTree::push_button, QStringLiteral("Сменить тему"));
    QVERIFY(theme && screen.click(*theme));
    QVERIFY(XvfbSession::wait_for([&] { return config_on_disk(env).value("is_dark_theme", true) == false; }, 10000));
    const ColorTable &light = ThemeColors::LIGHT;
    QVERIFY(XvfbSession::wait_for(
        [&] {
            const QImage img = grab(QStringLiteral("^Tempovia$"), QStringLiteral("matrix_light"));
            const QRect t = quadrant_title(screen, 1).translated(-screen.window_rect().topLeft());
            // The page's light background left of the first quadrant.
            return !img.isNull() && img.pixelColor(t.left() - 30, t.center().y()).name() == light.bg_app;
        },
        20000));

    // On the Kanban board: a task made through every button of the form.
    QVERIFY(screen.open_page(QStringLiteral("Задачи"), QStringLiteral("Задачи")));
    QVERIFY(click_button(screen, QStringLiteral("+ Новая задача")));
    QVERIFY(screen.type_into_window(QStringLiteral("Новая задача"), QStringLiteral("Release notes 1.3"),
                                    AccessibleTree::text));
    grab(QStringLiteral("^Новая задача$"), QStringLiteral("task_new_main_light_screen"));
    // The predecessor combo offers the tasks in storage order.
    const QString first = QStringLiteral("🔗 ") + file_row(env, "SELECT title FROM tasks ORDER BY created_at DESC, id DESC LIMIT 1");
    QVERIFY(click_button(screen, QStringLiteral("Добавить связь")));
    QVERIFY(click_node(screen, AccessibleTree::list_item, first));
    QVERIFY(click_button(screen, QStringLiteral("Удалить выбранную связь")));
    QVERIFY(screen.wait_gone(AccessibleTree::list_item, first));
    QVERIFY(click_button(screen, QStringLiteral("Добавить связь")));
    QVERIFY(screen.wait_for(AccessibleTree::list_item, first));
    QVERIFY(click_node(screen, kPageTab, QStringLiteral("Чек-лист")));
    QVERIFY(click_node(screen, AccessibleTree::text, QStringLiteral("Новый пункт чек-листа")));
    QVERIFY(type_keys(QStringLiteral("Draft")));
    QVERIFY(click_button(screen, QStringLiteral("Добавить пункт")));
    QVERIFY(screen.wait_for(AccessibleTree::list_item, QStringLiteral("Draft")));
    // The field was cleared; Enter in it adds the next one.
    QVERIFY(click_node(screen, AccessibleTree::text, QStringLiteral("Новый пункт чек-листа")));
    QVERIFY(type_keys(QStringLiteral("Scratch")));
    QVERIFY(screen.key_in_window(QStringLiteral("Новая задача"), QStringLiteral("Return")));
    QVERIFY(click_node(screen, AccessibleTree::list_item, QStringLiteral("Scratch")));
    QVERIFY(click_button(screen, QStringLiteral("Удалить выбранный пункт")));
    QVERIFY(screen.wait_gone(AccessibleTree::list_item, QStringLiteral("Scratch")));
    grab(QStringLiteral("^Новая задача$"), QStringLiteral("task_new_checklist_light_screen"));
    QVERIFY(click_button(screen, QStringLiteral("Создать")));
    const QString made = "SELECT checklist || '|' || depends_on || '|' || status FROM tasks WHERE title = 'Release notes 1.3'";
    const QString predecessor = file_row(env, "SELECT id FROM tasks WHERE title = " + sql_quoted(first.mid(3)));
    QVERIFY2(XvfbSession::wait_for(
                 [&] {
                     return file_row(env, made)
                            == R"([{"text": "Draft", "checked": false}]|[)" + predecessor + "]|todo";
                 },
                 20000),
             qPrintable(file_row(env, made)));
    QVERIFY(card_rect(screen, QStringLiteral("Release notes 1.3"), 20000).isValid());
}

QTEST_GUILESS_MAIN(TestMatrixOnScreen)
#include "test_matrix_on_screen.moc"
