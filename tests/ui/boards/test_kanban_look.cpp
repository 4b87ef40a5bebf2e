// The tasks page of a shell window in both looks, over the board's seed (four
// tasks in progress against a limit of three): the column over the limit has
// a 2 px border in the look's error colour, the others 1 px in its border
// colour, and the cards stand on their own colours. With TEMPOVIA_SHOTS_DIR
// set, the window is written there as tasks_<look>.png.
#include "core/data_manager.h"
#include "support/shell_window.h"
#include "support/task_support.h"
#include "ui/boards/kanban_board.h"
#include "ui/boards/kanban_list.h"
#include "ui/boards/task_card.h"
#include "ui/main_window.h"
#include "ui/theme.h"
#include "utils/config_manager.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QtTest>

namespace {

using json = ConfigManager::json;

void save_shot(const QImage &shot, const QString &name)
{
    const QString folder = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    if (!folder.isEmpty())
        QVERIFY(shot.save(folder + QLatin1Char('/') + name));
}

QString at(const QImage &img, const QPoint &p)
{
    return img.pixelColor(p).name();
}

} // namespace

class TestKanbanLook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void page_in_the_look_data();
    void page_in_the_look();
};

void TestKanbanLook::page_in_the_look_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestKanbanLook::page_in_the_look()
{
    QFETCH(bool, dark);
    ShellWindow::Options o{true, {}};
    o.configure = [dark](ConfigManager &c) {
        c.set_is_dark_theme(dark);
        c.set("projects", json{{"Tempovia", {{"keywords", json::array({"tempovia"})}, {"budget", 40}}},
                               {"Сайт", {{"keywords", json::array({"site"})}, {"budget", 0}}}});
    };
    o.seed = [](DataManager &dm) { store_seed(dm, board_seed(), EngineFakes::default_start()); };
    ShellWindow w(o);
    const ColorTable &colors = dark ? ThemeColors::DARK : ThemeColors::LIGHT;
    w.window->resize(1400, 900);
    w.window->show();
    w.window->open_page(MainWindow::PAGE_TASKS);
    QTest::qWait(50);
    QCoreApplication::processEvents();
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    const QImage shot = w.window->grab().toImage();
    save_shot(shot, dark ? QStringLiteral("tasks_dark.png") : QStringLiteral("tasks_light.png"));

    auto *board = w.window->findChild<KanbanBoardWidget *>();
    const auto frame_rect = [&](const char *status) {
        const QFrame *f = board->findChild<QFrame *>(QStringLiteral("kanban_column_") + QLatin1String(status));
        return QRect(f->mapTo(w.window.get(), QPoint(0, 0)), f->size());
    };
    // The left edge at mid height, from outside in.
    const QRect doing = frame_rect("in_progress");
    const QPoint mid(doing.left(), doing.center().y());
    QCOMPARE(at(shot, mid), colors.error);
    QCOMPARE(at(shot, mid + QPoint(1, 0)), colors.error);
    QCOMPARE(at(shot, mid + QPoint(3, 0)), colors.bg_app);
    const QRect todo = frame_rect("todo");
    const QPoint todo_mid(todo.left(), todo.center().y());
    QCOMPARE(at(shot, todo_mid), colors.border);
    QCOMPARE(at(shot, todo_mid + QPoint(2, 0)), colors.bg_app);

    // A card's own background inside its border, and its title plain on it.
    const auto *list = board->findChild<KanbanListWidget *>(QStringLiteral("kanban_list_todo"));
    const auto *card = qobject_cast<TaskCard *>(list->itemWidget(list->item(0)));
    const QRect card_rect(card->mapTo(w.window.get(), QPoint(0, 0)), card->size());
    QVERIFY2(card_rect.height() >= card->sizeHint().height(), "the card is cut");
    QCOMPARE(at(shot, card_rect.topLeft() + QPoint(card_rect.width() / 2, 4)), colors.bg_card);
    const auto *title = card->findChild<QLabel *>(QStringLiteral("task_title"));
    const QRect title_rect(title->mapTo(w.window.get(), QPoint(0, 0)), title->size());
    // No box around the title or the meta line: their edges show the card's background.
    QCOMPARE(at(shot, QPoint(title_rect.left(), title_rect.center().y())), colors.bg_card);
    QCOMPARE(at(shot, QPoint(title_rect.center().x(), title_rect.top())), colors.bg_card);
    const auto *meta = card->findChild<QLabel *>(QStringLiteral("task_meta"));
    const QRect meta_rect(meta->mapTo(w.window.get(), QPoint(0, 0)), meta->size());
    QCOMPARE(at(shot, QPoint(meta_rect.left(), meta_rect.center().y())), colors.bg_card);
    QCOMPARE(at(shot, QPoint(meta_rect.right(), meta_rect.center().y())), colors.bg_card);
}

QTEST_MAIN(TestKanbanLook)
#include "test_kanban_look.moc"
