// Cards dragged on the Kanban board of a shell window with real storage, on
// a private X display (xcb) with openbox: the mouse is pressed, moved and
// released by xdotool while this process runs its own event loop, so Qt's
// real drag and drop carries the card (a drag needs the display: offscreen,
// a drop has no source). A drop on another column stores the status; a drop
// within a column only moves the row until the next rebuild.
#include "core/data_manager.h"
#include "support/program_screen.h"
#include "support/shell_window.h"
#include "support/storage_test_access.h"
#include "support/task_support.h"
#include "support/xvfb_session.h"
#include "ui/boards/kanban_board.h"
#include "ui/boards/kanban_list.h"
#include "ui/boards/task_card.h"
#include "ui/main_window.h"
#include "utils/config_manager.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QtTest>

namespace {

using json = ConfigManager::json;

XvfbSession *g_session = nullptr;

const QString kTodo = QStringLiteral("todo");
const QString kDoing = QStringLiteral("in_progress");
const QString kDone = QStringLiteral("done");

} // namespace

class TestKanbanDrag : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void drag_into_another_column_data();
    void drag_into_another_column();
    void drag_within_a_column_stores_nothing();
    void a_card_scrolled_in_after_a_switch_drags();

private:
    KanbanListWidget *list(const QString &status) const
    {
        return board_->findChild<KanbanListWidget *>(QStringLiteral("kanban_list_") + status);
    }
    QStringList column(const QString &status) const
    {
        QStringList titles;
        KanbanListWidget *l = list(status);
        for (int r = 0; r < l->count(); ++r) {
            const auto *card = qobject_cast<TaskCard *>(l->itemWidget(l->item(r)));
            titles << (card ? card->task().title : QStringLiteral("(no card)"));
        }
        return titles;
    }
    // The middle of the title of the card `title`, on the screen.
    QPoint card_point(const QString &title) const
    {
        for (const QString &status : KanbanBoardWidget::statuses()) {
            KanbanListWidget *l = list(status);
            for (int r = 0; r < l->count(); ++r) {
                auto *card = qobject_cast<TaskCard *>(l->itemWidget(l->item(r)));
                if (card && card->task().title == title) {
                    const auto *label = card->findChild<QLabel *>(QStringLiteral("task_title"));
                    return label->mapToGlobal(label->rect().center());
                }
            }
        }
        return {};
    }
    std::int64_t id_of(const QString &title) const
    {
        for (const TaskRecord &t : w_->storage->get_all_tasks_with_time())
            if (t.title == title)
                return t.id;
        return -1;
    }
    QString stored(std::int64_t id, const char *column) const
    {
        return describe(raw_task(*w_->storage, id).at(column));
    }
    // Runs the drag while this process's event loop keeps going.
    bool drag(const QPoint &from, const QPoint &to)
    {
        const QStringList command = ProgramScreen::drag_command(from, to, 10);
        QProcess p;
        p.setProcessEnvironment(g_session->environment());
        p.start(command.first(), command.mid(1));
        if (!p.waitForStarted(10000))
            return false;
        return XvfbSession::wait_for([&] { return p.state() == QProcess::NotRunning; }, 60000) && p.exitCode() == 0;
    }

    std::unique_ptr<ShellWindow> w_;
    KanbanBoardWidget *board_ = nullptr;
};

void TestKanbanDrag::initTestCase()
{
    XVFB_SESSION_OR_SKIP(*g_session);
}

void TestKanbanDrag::init()
{
    ShellWindow::Options o{true, {}};
    o.configure = [](ConfigManager &c) {
        c.set("projects", json{{"Tempovia", {{"keywords", json::array({"tempovia"})}, {"budget", 40}}},
                               {"Сайт", {{"keywords", json::array({"site"})}, {"budget", 0}}}});
    };
    // A long "to do" column for the case that scrolls: several screens of
    // cards newer than the board's seed.
    const bool long_column = QTest::currentTestFunction() == QLatin1String("a_card_scrolled_in_after_a_switch_drags");
    o.seed = [long_column](DataManager &dm) {
        std::vector<SeedTask> tasks;
        for (int i = 0; long_column && i < 30; ++i)
            tasks.push_back({QStringLiteral("Задача %1").arg(i + 1), "Tempovia", "k", kTodo, "low", "[]", "[]", 0, 0,
                             0.1});
        for (const SeedTask &t : board_seed())
            tasks.push_back(t);
        store_seed(dm, tasks, EngineFakes::default_start());
    };
    w_ = std::make_unique<ShellWindow>(o);
    w_->window->resize(1400, 900);
    w_->window->show();
    w_->window->open_page(MainWindow::PAGE_TASKS);
    QVERIFY(QTest::qWaitForWindowExposed(w_->window.get()));
    QTest::qWait(300);
    board_ = w_->window->findChild<KanbanBoardWidget *>();
}

void TestKanbanDrag::cleanup()
{
    w_.reset();
}

void TestKanbanDrag::drag_into_another_column_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("completed"); // "set" or "NULL"
    QTest::newRow("todo to done") << "Макет главной страницы" << kDone << "set";
    QTest::newRow("done to in progress") << "Релиз 1.2" << kDoing << "NULL";
    QTest::newRow("in progress to todo") << "Ревью пулл-реквестов" << kTodo << "NULL";
}

void TestKanbanDrag::drag_into_another_column()
{
    QFETCH(QString, title);
    QFETCH(QString, target);
    QFETCH(QString, completed);
    const std::int64_t id = id_of(title);
    // Into the target list's empty lower part.
    KanbanListWidget *to = list(target);
    const QPoint drop = to->viewport()->mapToGlobal(QPoint(to->viewport()->width() / 2, to->viewport()->height() - 40));
    QVERIFY(drag(card_point(title), drop));
    QVERIFY2(XvfbSession::wait_for([&] { return stored(id, "status") == "text:" + target; }, 20000),
             qPrintable(stored(id, "status")));
    if (completed == QLatin1String("set"))
        QVERIFY(stored(id, "completed_at").startsWith(QStringLiteral("text:") + QDate::currentDate().toString(Qt::ISODate)));
    else
        QCOMPARE(stored(id, "completed_at"), QStringLiteral("NULL"));
    // The board rebuilt from storage: the card in its new column, once,
    // every card with its widget.
    QVERIFY(XvfbSession::wait_for([&] { return column(target).count(title) == 1; }, 20000));
    int cards = 0;
    for (const QString &status : KanbanBoardWidget::statuses()) {
        QVERIFY(!column(status).contains(QStringLiteral("(no card)")));
        cards += column(status).size();
        if (status != target)
            QVERIFY(!column(status).contains(title));
    }
    QCOMPARE(cards, 9);
}

void TestKanbanDrag::drag_within_a_column_stores_nothing()
{
    const QStringList before = column(kTodo);
    QCOMPARE(before, (QStringList{"Подготовить отчёт за квартал", "Макет главной страницы", "Обновить зависимости"}));
    const QByteArray rows_before = raw_connection(*w_->storage)
                                       .query_text("SELECT group_concat(id || status || ifnull(completed_at, ''), ';') "
                                                   "FROM tasks")
                                       .value_or(QString())
                                       .toUtf8();
    // The last card dropped onto the first one's upper half.
    KanbanListWidget *todo = list(kTodo);
    const QRect first = todo->visualItemRect(todo->item(0));
    const QPoint top = todo->viewport()->mapToGlobal(QPoint(first.center().x(), first.top() + 6));
    QVERIFY(drag(card_point(before.last()), top));
    // Qt moved the row (with its card); nothing was stored.
    QVERIFY2(XvfbSession::wait_for([&] { return column(kTodo).first() == before.last(); }, 20000),
             qPrintable(column(kTodo).join(" / ")));
    QCOMPARE(column(kTodo).size(), 3);
    QVERIFY(!column(kTodo).contains(QStringLiteral("(no card)")));
    QCOMPARE(raw_connection(*w_->storage)
                 .query_text("SELECT group_concat(id || status || ifnull(completed_at, ''), ';') FROM tasks")
                 .value_or(QString())
                 .toUtf8(),
             rows_before);
    // The next rebuild (its read in the background) shows the storage order again.
    w_->window->open_page(MainWindow::PAGE_TASKS);
    QVERIFY2(XvfbSession::wait_for([&] { return column(kTodo) == before; }, 20000),
             qPrintable(column(kTodo).join(" / ")));
}

void TestKanbanDrag::a_card_scrolled_in_after_a_switch_drags()
{
    // After a theme switch the column's lower cards are made only as they
    // scroll into view; the oldest one, reached at the bottom, drags as any.
    w_->window->toggle_theme();
    QTest::qWait(300);
    KanbanListWidget *todo = list(kTodo);
    QCOMPARE(todo->count(), 33);
    const QString title = QStringLiteral("Обновить зависимости");
    QCOMPARE(todo->item(32)->data(Qt::AccessibleTextRole).toString(), title);
    QVERIFY(!todo->itemWidget(todo->item(32)));
    todo->verticalScrollBar()->setValue(todo->verticalScrollBar()->maximum());
    QVERIFY(XvfbSession::wait_for([&] { return todo->itemWidget(todo->item(32)) != nullptr; }, 5000));
    QTest::qWait(200);
    const std::int64_t id = id_of(title);
    KanbanListWidget *done = list(kDone);
    const QPoint drop =
        done->viewport()->mapToGlobal(QPoint(done->viewport()->width() / 2, done->viewport()->height() - 40));
    QVERIFY(drag(card_point(title), drop));
    QVERIFY2(XvfbSession::wait_for([&] { return stored(id, "status") == QStringLiteral("text:done"); }, 20000),
             qPrintable(stored(id, "status")));
    QVERIFY(XvfbSession::wait_for([&] { return column(kDone).count(title) == 1; }, 20000));
    QCOMPARE(todo->count(), 32);
    QVERIFY(!column(kDone).contains(QStringLiteral("(no card)")));
}

int main(int argc, char **argv)
{
    // The display exists before the application, which then runs on it.
    XvfbSession::Options options;
    options.width = 1600;
    options.height = 1000;
    XvfbSession session(options);
    if (session.ok())
        session.apply_to_process(true);
    g_session = &session;
    QApplication app(argc, argv);
    TestKanbanDrag test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_kanban_drag.moc"
