// The new-task and the edit form in both looks, opened from the Kanban board
// of a shell window over the board's seed: each tab drawn on the look's
// dialog background, the fields in the look's input colours, the fixed
// colours of the accept buttons, the history of the edited task in its
// table. With TEMPOVIA_SHOTS_DIR set, each tab is written there as
// task_<form>_<tab>_<look>.png.
#include "core/data_manager.h"
#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "support/task_support.h"
#include "ui/boards/kanban_board.h"
#include "ui/boards/kanban_list.h"
#include "ui/boards/task_card.h"
#include "ui/main_window.h"
#include "ui/theme.h"
#include "utils/config_manager.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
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

// The middle of `child` on the picture of `top`.
QPoint middle(const QWidget *top, const QWidget *child)
{
    return child->mapTo(top, child->rect().center());
}

// Each tab of the dialog drawn and checked; answers Rejected.
struct TabShots
{
    QString form;
    QString look;
    const ColorTable *colors;
    QString accent; // the accept button's fixed colour
    QStringList tabs_seen;
    int history_rows = -1;
    QString failure;

    std::optional<int> operator()(QDialog &dialog)
    {
        dialog.show();
        QTest::qWait(50);
        auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("tabs"));
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            if (QWidget *focused = QApplication::focusWidget())
                focused->clearFocus();
            const QImage shot = dialog.grab().toImage();
            tabs_seen << tabs->tabText(i);
            static const char *names[] = {"main", "second", "third"};
            save_shot(shot, QStringLiteral("task_%1_%2_%3.png").arg(form, QLatin1String(names[i]), look));
            const auto *accept = dialog.findChild<QPushButton *>(QStringLiteral("btn_accept"));
            const QPoint corner = accept->mapTo(&dialog, QPoint(accept->width() / 2, 3));
            if (at(shot, corner) != accent)
                failure += QStringLiteral("accept %1 at tab %2; ").arg(at(shot, corner)).arg(i);
            // The dialog's own background beside the buttons.
            const QPoint gap = accept->mapTo(&dialog, QPoint(accept->width() / 2, accept->height() + 4));
            if (at(shot, gap) != colors->bg_app)
                failure += QStringLiteral("dialog %1 at tab %2; ").arg(at(shot, gap)).arg(i);
            if (i == 0) {
                const auto *title = dialog.findChild<QLineEdit *>(QStringLiteral("inp_title"));
                const QPoint inside = title->mapTo(&dialog, QPoint(title->width() - 8, title->height() / 2));
                if (at(shot, inside) != colors->bg_app && at(shot, inside) != colors->bg_card)
                    failure += QStringLiteral("title field %1; ").arg(at(shot, inside));
            }
        }
        if (auto *table = dialog.findChild<QTableView *>(QStringLiteral("history_table")))
            history_rows = table->model()->rowCount();
        return QDialog::Rejected;
    }
};

} // namespace

class TestTaskFormsLook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void forms_in_the_look_data();
    void forms_in_the_look();
};

void TestTaskFormsLook::forms_in_the_look_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestTaskFormsLook::forms_in_the_look()
{
    QFETCH(bool, dark);
    ShellWindow::Options o{true, {}};
    o.configure = [dark](ConfigManager &c) {
        c.set_is_dark_theme(dark);
        c.set("projects", json{{"Tempovia", {{"keywords", json::array({"tempovia"})}, {"budget", 40}}},
                               {"Сайт", {{"keywords", json::array({"site"})}, {"budget", 0}}}});
    };
    o.seed = [](DataManager &dm) {
        const std::vector<std::int64_t> ids = store_seed(dm, board_seed(), EngineFakes::default_start());
        // The report depends on the crash fix and the CI set-up.
        dm.update_task_details(ids[0], TaskDetails{.depends_on = TaskDependsOn(QString("[%1, %2]").arg(ids[3]).arg(ids[6]))},
                               true);
    };
    ShellWindow w(o);
    const ColorTable &colors = dark ? ThemeColors::DARK : ThemeColors::LIGHT;
    const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
    w.window->resize(1400, 900);
    w.window->show();
    w.window->open_page(MainWindow::PAGE_TASKS);
    QTest::qWait(50);

    TabShots add{QStringLiteral("new"), look, &colors, QStringLiteral("#4f46e5")};
    w.script().answer_dialog(std::ref(add));
    w.window->findChild<KanbanBoardWidget *>()->findChild<QPushButton *>(QStringLiteral("btn_primary"))->click();
    QVERIFY2(add.failure.isEmpty(), qPrintable(add.failure));
    QCOMPARE(add.tabs_seen, (QStringList{"Основное", "Чек-лист"}));

    TabShots edit{QStringLiteral("edit"), look, &colors, QStringLiteral("#10b981")};
    w.script().answer_dialog(std::ref(edit));
    auto *todo = w.window->findChild<KanbanListWidget *>(QStringLiteral("kanban_list_todo"));
    auto *card = qobject_cast<TaskCard *>(todo->itemWidget(todo->item(0)));
    QCOMPARE(card->task().title, QStringLiteral("Подготовить отчёт за квартал"));
    card->findChild<QPushButton *>(QStringLiteral("btn_task_edit"))->click();
    QTRY_VERIFY(!edit.tabs_seen.isEmpty());
    QVERIFY2(edit.failure.isEmpty(), qPrintable(edit.failure));
    QCOMPARE(edit.tabs_seen, (QStringList{"Основное", "История времени", "Чек-лист"}));
    // 70 minutes in sessions of at most 25: three rows.
    QCOMPARE(edit.history_rows, 3);
}

QTEST_MAIN(TestTaskFormsLook)
#include "test_task_forms_look.moc"
