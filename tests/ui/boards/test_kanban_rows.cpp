// A long Kanban column on an offscreen shell window: after a theme switch the
// column makes the cards near its view only, and the others as they scroll
// into view. What the user sees stays as with every card made: the scroll
// range, each row's place, the card a row shows (the right task, in the new
// look, pixel for pixel as in a window started in that look), the keyboard's
// selection, the drops and the WIP count. With TEMPOVIA_SHOTS_DIR set, the
// scrolled board is written there as tasks_rows_<look>.png.
#include "core/data_manager.h"
#include "support/shell_window.h"
#include "support/task_support.h"
#include "ui/boards/card_list.h"
#include "ui/boards/kanban_board.h"
#include "ui/boards/kanban_list.h"
#include "ui/boards/task_card.h"
#include "ui/main_window.h"
#include "ui/pages/tasks_page.h"
#include "ui/theme.h"
#include "utils/config_manager.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QtTest>

namespace {

using json = ConfigManager::json;

const QString kTodo = QStringLiteral("todo");
const QString kDoing = QStringLiteral("in_progress");
const QString kDone = QStringLiteral("done");
constexpr int kLong = 40; // open tasks: several screens of cards

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The board's seed and a long "to do" column of cards of varied heights
// (tags, checklists, estimates on some), storage's order newest first.
std::vector<SeedTask> long_seed()
{
    std::vector<SeedTask> tasks;
    for (int i = 0; i < kLong; ++i) {
        SeedTask t{QStringLiteral("Задача %1").arg(i + 1, 2, 10, QLatin1Char('0')),
                   i % 3 ? QStringLiteral("Tempovia") : QStringLiteral("Сайт"),
                   QStringLiteral("k%1").arg(i),
                   kTodo,
                   i % 2 ? QStringLiteral("low") : QStringLiteral("high"),
                   i % 4 ? QStringLiteral("[]") : QStringLiteral(R"(["bug"])"),
                   i % 5 ? QStringLiteral("[]") : QStringLiteral(R"([{"text": "Шаг", "checked": true}])"),
                   i % 3 ? 0 : 3600,
                   0,
                   0.1 + i * 0.01};
        tasks.push_back(t);
    }
    for (const SeedTask &t : board_seed())
        tasks.push_back(t);
    return tasks;
}

struct LongBoard
{
    explicit LongBoard(bool dark) : w(options(dark))
    {
        board = w.window->findChild<KanbanBoardWidget *>();
        w.script();
        w.window->resize(1400, 900);
        w.window->show();
        w.window->open_page(MainWindow::PAGE_TASKS);
        settle();
    }
    static ShellWindow::Options options(bool dark)
    {
        ShellWindow::Options o{true, {}};
        o.configure = [dark](ConfigManager &c) {
            c.set_is_dark_theme(dark);
            c.set("projects", json{{"Tempovia", {{"keywords", json::array({"tempovia"})}, {"budget", 40}}},
                                   {"Сайт", {{"keywords", json::array({"site"})}, {"budget", 0}}}});
        };
        o.seed = [](DataManager &dm) { store_seed(dm, long_seed(), EngineFakes::default_start()); };
        return o;
    }
    KanbanListWidget *list(const QString &status) const
    {
        return board->findChild<KanbanListWidget *>(QStringLiteral("kanban_list_") + status);
    }
    TaskCard *card_at(const QString &status, int row) const
    {
        KanbanListWidget *l = list(status);
        return qobject_cast<TaskCard *>(l->itemWidget(l->item(row)));
    }
    // Each row's place in its column, top to bottom.
    QList<QRect> places(const QString &status) const
    {
        QList<QRect> rects;
        KanbanListWidget *l = list(status);
        for (int r = 0; r < l->count(); ++r)
            rects << l->visualItemRect(l->item(r)).translated(0, l->verticalScrollBar()->value());
        return rects;
    }
    void scroll_to_bottom(const QString &status)
    {
        QScrollBar *bar = list(status)->verticalScrollBar();
        bar->setValue(bar->maximum());
        settle();
    }

    ShellWindow w;
    KanbanBoardWidget *board = nullptr;
};

// A card's own sheet starts with the look's card colour (its border tells a
// dusty task from the others).
bool in_look(const TaskCard *card, const ColorTable &c)
{
    return card->styleSheet().startsWith("QFrame#task_card { background-color: " + c.bg_card + ";");
}

} // namespace

class TestKanbanRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void after_a_switch_rows_are_made_as_they_scroll_in_data();
    void after_a_switch_rows_are_made_as_they_scroll_in();
    void keyboard_selection_makes_the_row_it_reaches();
    void drops_and_counts_with_rows_not_made();
};

void TestKanbanRows::after_a_switch_rows_are_made_as_they_scroll_in_data()
{
    QTest::addColumn<bool>("start_dark");
    QTest::newRow("dark to light") << true;
    QTest::newRow("light to dark") << false;
}

void TestKanbanRows::after_a_switch_rows_are_made_as_they_scroll_in()
{
    QFETCH(bool, start_dark);
    LongBoard b(start_dark);
    KanbanListWidget *todo = b.list(kTodo);
    QCOMPARE(todo->count(), kLong + 3);
    const int range = todo->verticalScrollBar()->maximum();
    QVERIFY(range > 3 * todo->viewport()->height()); // far more than the view holds
    const QList<QRect> places = b.places(kTodo);

    b.w.window->toggle_theme();
    settle();
    const ColorTable &colors = start_dark ? ThemeColors::LIGHT : ThemeColors::DARK;
    // Only the rows near the view have cards; the scroll range and every
    // row's place are as before.
    QVERIFY(card_list::made_count(todo) > 0);
    QVERIFY(card_list::made_count(todo) < todo->count());
    QCOMPARE(todo->verticalScrollBar()->maximum(), range);
    QCOMPARE(b.places(kTodo), places);

    // Scrolled down a view at a time: every row reached shows its own task,
    // in the new look, filling its row.
    QStringList titles; // the column's, in storage's order
    for (const TaskRecord &task : b.w.storage->get_all_tasks_with_time())
        if (task.status == kTodo)
            titles << task.title;
    QScrollBar *bar = todo->verticalScrollBar();
    for (int value = 0;; value = std::min(bar->maximum(), value + todo->viewport()->height())) {
        bar->setValue(value);
        settle();
        for (int r = 0; r < todo->count(); ++r) {
            QListWidgetItem *item = todo->item(r);
            if (!todo->visualItemRect(item).intersects(todo->viewport()->rect()))
                continue;
            TaskCard *card = b.card_at(kTodo, r);
            QVERIFY2(card, qPrintable(QStringLiteral("row %1 at %2").arg(r).arg(value)));
            QCOMPARE(card->task().id, item->data(Qt::UserRole).toLongLong());
            QCOMPARE(card->task().title, titles.at(r));
            QCOMPARE(card->findChild<QLabel *>(QStringLiteral("task_title"))->text(), titles.at(r));
            QVERIFY(in_look(card, colors));
            QCOMPARE(card->geometry(), todo->visualItemRect(item));
        }
        if (value == bar->maximum())
            break;
    }
    QCOMPARE(b.places(kTodo), places);

    // At the bottom, the board is drawn as in a window started in the new look.
    b.scroll_to_bottom(kTodo);
    LongBoard fresh(!start_dark);
    fresh.scroll_to_bottom(kTodo);
    QCOMPARE(b.list(kTodo)->verticalScrollBar()->value(), fresh.list(kTodo)->verticalScrollBar()->value());
    const QImage shot = b.board->grab().toImage();
    QCOMPARE(shot, fresh.board->grab().toImage());
    if (const QString folder = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR"); !folder.isEmpty())
        QVERIFY(b.w.window->grab().save(folder + QStringLiteral("/tasks_rows_%1.png")
                                                     .arg(start_dark ? QStringLiteral("light") : QStringLiteral("dark"))));

    // Whatever walks every card can have them all.
    card_list::make_all(todo);
    QCOMPARE(card_list::made_count(todo), todo->count());
    QCOMPARE(b.places(kTodo), places);
}

void TestKanbanRows::keyboard_selection_makes_the_row_it_reaches()
{
    LongBoard b(true);
    b.w.window->toggle_theme();
    settle();
    KanbanListWidget *todo = b.list(kTodo);
    const int last = todo->count() - 1;
    QVERIFY(!b.card_at(kTodo, last));
    todo->setFocus();
    todo->setCurrentRow(0);
    QTest::keyClick(todo, Qt::Key_End);
    settle();
    QCOMPARE(todo->currentRow(), last);
    QVERIFY(b.card_at(kTodo, last));
    QCOMPARE(b.card_at(kTodo, last)->task().id, todo->item(last)->data(Qt::UserRole).toLongLong());
    QVERIFY(todo->visualItemRect(todo->item(last)).intersects(todo->viewport()->rect()));
}

void TestKanbanRows::drops_and_counts_with_rows_not_made()
{
    LongBoard b(true);
    b.w.window->toggle_theme();
    settle();
    KanbanListWidget *todo = b.list(kTodo);
    const int last = todo->count() - 1;
    QVERIFY(!b.card_at(kTodo, last));
    const qint64 id = todo->item(last)->data(Qt::UserRole).toLongLong();
    const QString title = todo->item(last)->data(Qt::AccessibleTextRole).toString();

    // The row whose card is not made yet dropped into "in progress": stored,
    // counted in the WIP mark, its card made there in the look in force.
    b.list(kDoing)->task_dropped(id, kDoing);
    settle();
    QCOMPARE(todo->count(), kLong + 2);
    QCOMPARE(b.board->findChild<QLabel *>(QStringLiteral("kanban_header_in_progress"))->text(),
             QStringLiteral("В РАБОТЕ (5/3) ⚠️"));
    KanbanListWidget *doing = b.list(kDoing);
    int row = -1;
    for (int r = 0; r < doing->count(); ++r)
        if (doing->item(r)->data(Qt::UserRole).toLongLong() == id)
            row = r;
    QVERIFY(row >= 0);
    QCOMPARE(b.card_at(kDoing, row)->task().title, title);
    QVERIFY(in_look(b.card_at(kDoing, row), ThemeColors::LIGHT));
    // The "to do" rows left keep their places: the column's range shrinks by
    // the one row taken out.
    b.scroll_to_bottom(kTodo);
    QVERIFY(b.card_at(kTodo, todo->count() - 1));
}

QTEST_MAIN(TestKanbanRows)
#include "test_kanban_rows.moc"
