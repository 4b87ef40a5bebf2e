// Adding and editing tasks from the Kanban board of a shell window on real
// storage, the forms answered through the scripted prompter: every column of
// the stored row, the refusals (an empty title: warned, nothing stored; a
// cancelled form: nothing at all), storage failures made by triggers that
// abort the write (a critical box, no board changed), what saving an edit
// unchanged writes for the stored forms it rewrites, manual tracking kept in
// step with an edited task (re-pinned once, never started, no other task
// taken), and the history tab over the task's real sessions.
#include "core/data_manager.h"
#include "core/tracker.h"
#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "support/storage_test_access.h"
#include "support/task_support.h"
#include "ui/app_context.h"
#include "ui/boards/kanban_board.h"
#include "ui/boards/kanban_list.h"
#include "ui/boards/task_actions.h"
#include "ui/boards/task_card.h"
#include "ui/dialogs/task_dialog.h"
#include "ui/main_window.h"
#include "ui/pages/tasks_page.h"
#include "utils/config_manager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

namespace {

using json = ConfigManager::json;

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

template <typename T>
T *part(QDialog &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no %s in the form", name);
    return widget;
}

// A row as "column=value" lines, its id and creation time left out.
QStringList columns(const RawRow &row)
{
    QStringList out;
    for (const auto &[name, value] : row)
        if (name != "id" && name != "created_at")
            out << QString::fromStdString(name) + "=" + describe(value);
    return out;
}

struct Board
{
    Board()
        : w([] {
              ShellWindow::Options o{true, {}};
              o.configure = [](ConfigManager &c) {
                  c.set("projects", json{{"Tempovia", {{"keywords", json::array({"tempovia"})}, {"budget", 40}}},
                                         {"Сайт", {{"keywords", json::array({"site"})}, {"budget", 0}}}});
              };
              o.seed = [](DataManager &dm) { store_seed(dm, board_seed(), EngineFakes::default_start()); };
              return o;
          }())
    {
        board = w.window->findChild<KanbanBoardWidget *>();
        page = w.window->findChild<TasksPage *>();
        w.script();
        w.window->resize(1400, 900);
        w.window->show();
        w.window->open_page(MainWindow::PAGE_TASKS);
        settle();
    }

    std::int64_t id_of(const QString &title) const
    {
        for (const TaskRecord &t : w.storage->get_all_tasks_with_time())
            if (t.title == title)
                return t.id;
        return -1;
    }
    int task_count() const { return int(w.storage->get_all_tasks_with_time().size()); }
    TaskCard *card(const QString &title) const
    {
        for (const QString &status : KanbanBoardWidget::statuses()) {
            auto *list = board->findChild<KanbanListWidget *>(QStringLiteral("kanban_list_") + status);
            for (int r = 0; r < list->count(); ++r) {
                auto *c = qobject_cast<TaskCard *>(list->itemWidget(list->item(r)));
                if (c && c->task().title == title)
                    return c;
            }
        }
        return nullptr;
    }
    void click_new()
    {
        board->findChild<QPushButton *>(QStringLiteral("btn_primary"))->click();
        settle();
    }
    void click_on_card(const QString &title, const char *button)
    {
        TaskCard *c = card(title);
        QVERIFY2(c, qPrintable(title));
        c->findChild<QPushButton *>(QString::fromLatin1(button))->click();
        settle();
    }
    void abort_writes(const char *when)
    {
        raw_connection(*w.storage)
            .exec(std::string("CREATE TRIGGER refuse_writes BEFORE ") + when
                  + " ON tasks BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }

    ShellWindow w;
    KanbanBoardWidget *board = nullptr;
    TasksPage *page = nullptr;
};

// Fills the new-task form as a user would; answers Accepted.
struct FillNewTask
{
    QString title;
    QString project;
    int hours = 0;
    bool end_before_start = false;

    std::optional<int> operator()(QDialog &d)
    {
        part<QLineEdit>(d, "inp_title")->setText(title);
        if (project.isEmpty())
            return QDialog::Accepted;
        part<QComboBox>(d, "combo_project")->setCurrentText(project);
        part<QLineEdit>(d, "inp_keyword")->setText(QStringLiteral(" release-1.3 "));
        part<QSpinBox>(d, "spin_estimate")->setValue(hours);
        part<QComboBox>(d, "combo_priority")->setCurrentIndex(0);
        part<QPlainTextEdit>(d, "inp_desc")->setPlainText(QStringLiteral("Чек-лист релиза: \"заморозка\", сборка"));
        part<QCheckBox>(d, "chk_tag_routine")->click();
        part<QCheckBox>(d, "chk_tag_bug")->click();
        auto *start = part<QDateTimeEdit>(d, "date_start");
        auto *end = part<QDateTimeEdit>(d, "date_end");
        start->setDateTime(QDateTime(QDate(2025, 3, 12), QTime(10, 30), Qt::UTC));
        end->setDateTime(end_before_start ? QDateTime(QDate(2025, 3, 11), QTime(8, 0), Qt::UTC)
                                          : QDateTime(QDate(2025, 3, 14), QTime(17, 45), Qt::UTC));
        auto *combo = part<QComboBox>(d, "combo_all_tasks");
        for (const char *predecessor : {"Релиз 1.2", "Настроить сборку в CI"}) {
            combo->setCurrentText(QString::fromUtf8(predecessor));
            part<QPushButton>(d, "btn_add_dependency")->click();
        }
        part<QLineEdit>(d, "inp_new_check")->setText(QStringLiteral("Заморозить ветку"));
        part<QPushButton>(d, "btn_add_check")->click();
        part<QLineEdit>(d, "inp_new_check")->setText(QStringLiteral("Собрать \"RC\""));
        part<QPushButton>(d, "btn_add_check")->click();
        part<QListWidget>(d, "list_check")->item(0)->setCheckState(Qt::Checked);
        return QDialog::Accepted;
    }
};

} // namespace

class TestTaskActions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void add_stores_every_column_data();
    void add_stores_every_column();
    void add_refused_or_failed_data();
    void add_refused_or_failed();
    void edit_writes_every_field();
    void edit_unchanged_rewrites_the_stored_forms();
    void edit_refused_or_failed_data();
    void edit_refused_or_failed();
    void edit_keeps_tracking_in_step_data();
    void edit_keeps_tracking_in_step();
    void history_tab_shows_the_tasks_sessions();
    void a_preset_period_and_title();
};

void TestTaskActions::add_stores_every_column_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("end_before_start");
    QTest::addColumn<QStringList>("row");
    // The clock stands at Monday 2025-03-10 09:00. The seed's "Релиз 1.2" is
    // task 8, "Настроить сборку в CI" task 7.
    QTest::newRow("title alone") << false << false
                                 << QStringList{"checklist=text:[]",
                                                "completed_at=NULL",
                                                "depends_on=text:[]",
                                                "description=text:",
                                                "end_date=text:2025-03-11 09:00",
                                                "estimate_sec=int:0",
                                                "keyword=text:",
                                                "priority=text:medium",
                                                "project=text:",
                                                "sort_order=int:0",
                                                "start_date=text:2025-03-10 09:00",
                                                "status=text:todo",
                                                "tags=text:[]",
                                                "title=text:Релиз 1.3"};
    const QString checklist =
        R"(text:[{"text": "Заморозить ветку", "checked": true}, {"text": "Собрать \"RC\"", "checked": false}])";
    QTest::newRow("every field") << true << false
                                 << QStringList{"checklist=" + checklist,
                                                "completed_at=NULL",
                                                "depends_on=text:[8, 7]",
                                                "description=text:Чек-лист релиза: \"заморозка\", сборка",
                                                "end_date=text:2025-03-14 17:45",
                                                "estimate_sec=int:3600000",
                                                "keyword=text:release-1.3",
                                                "priority=text:high",
                                                "project=text:Сайт",
                                                "sort_order=int:0",
                                                "start_date=text:2025-03-12 10:30",
                                                "status=text:todo",
                                                R"(tags=text:["bug", "routine"])",
                                                "title=text:Релиз 1.3"};
    // Storage moves an end before the start to the start.
    QTest::newRow("end before start") << true << true
                                      << QStringList{"checklist=" + checklist,
                                                     "completed_at=NULL",
                                                     "depends_on=text:[8, 7]",
                                                     "description=text:Чек-лист релиза: \"заморозка\", сборка",
                                                     "end_date=text:2025-03-12 10:30",
                                                     "estimate_sec=int:3600000",
                                                     "keyword=text:release-1.3",
                                                     "priority=text:high",
                                                     "project=text:Сайт",
                                                     "sort_order=int:0",
                                                     "start_date=text:2025-03-12 10:30",
                                                     "status=text:todo",
                                                     R"(tags=text:["bug", "routine"])",
                                                     "title=text:Релиз 1.3"};
}

void TestTaskActions::add_stores_every_column()
{
    QFETCH(bool, full);
    QFETCH(bool, end_before_start);
    QFETCH(QStringList, row);
    Board b;
    QCOMPARE(b.id_of(QStringLiteral("Релиз 1.2")), 8);
    QCOMPARE(b.id_of(QStringLiteral("Настроить сборку в CI")), 7);
    FillNewTask fill{QStringLiteral("  Релиз 1.3  "), full ? QStringLiteral("Сайт") : QString(), 1000,
                     end_before_start};
    b.w.script().answer_dialog(fill);
    b.click_new();
    const auto dialogs = b.w.script().asked_of(QStringLiteral("dialog"));
    QCOMPARE(dialogs.size(), std::size_t(1));
    QCOMPARE(dialogs[0].title, QStringLiteral("Новая задача"));
    QCOMPARE(dialogs[0].parent, b.board);
    QVERIFY(b.w.script().unanswered.isEmpty());

    const std::int64_t id = b.id_of(QStringLiteral("Релиз 1.3"));
    QCOMPARE(id, 10);
    const RawRow stored = raw_task(*b.w.storage, id);
    QCOMPARE(columns(stored), row);
    QVERIFY(LocalDateTime::parse(describe(stored.at("created_at")).mid(5)).has_value());
    // The board shows it (it follows the store's change), first in its column.
    auto *todo = b.board->findChild<KanbanListWidget *>(QStringLiteral("kanban_list_todo"));
    QCOMPARE(qobject_cast<TaskCard *>(todo->itemWidget(todo->item(0)))->task().id, id);
    // The engine matches its keyword from now on.
    if (full) {
        bool cached = false;
        for (const TrackerTask &t : b.w.engine->active_tasks_cache())
            cached = cached || (t.id == id && t.keyword == QLatin1String("release-1.3"));
        QVERIFY(cached);
    }
}

void TestTaskActions::add_refused_or_failed_data()
{
    QTest::addColumn<QString>("case_");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("blank title") << "blank" << "warning" << "Название задачи не может быть пустым";
    QTest::newRow("empty title") << "empty" << "warning" << "Название задачи не может быть пустым";
    QTest::newRow("cancelled") << "cancel" << "" << "";
    QTest::newRow("insert fails") << "fail" << "critical" << "Не удалось создать задачу в базе данных.";
}

void TestTaskActions::add_refused_or_failed()
{
    QFETCH(QString, case_);
    QFETCH(QString, box);
    QFETCH(QString, text);
    Board b;
    const int before = b.task_count();
    if (case_ == QLatin1String("fail"))
        b.abort_writes("INSERT");
    const QPointer<TaskCard> card = b.card(QStringLiteral("Релиз 1.2"));
    b.w.script().answer_dialog([&](QDialog &d) -> std::optional<int> {
        part<QLineEdit>(d, "inp_title")->setText(case_ == QLatin1String("blank") ? QStringLiteral(" \t ")
                                                 : case_ == QLatin1String("empty") ? QString()
                                                                                   : QStringLiteral("Новая"));
        part<QLineEdit>(d, "inp_keyword")->setText(QStringLiteral("kw"));
        return case_ == QLatin1String("cancel") ? QDialog::Rejected : QDialog::Accepted;
    });
    TaskReadCounter reads;
    b.click_new();
    // Only the form's own listing was read; the board was not rebuilt.
    QCOMPARE(reads.listings(), 1);
    QCOMPARE(b.task_count(), before);
    QStringList boxes;
    for (const auto &q : b.w.script().asked)
        if (q.kind != QLatin1String("dialog"))
            boxes << q.kind + ": " + q.title + " / " + q.text;
    QCOMPARE(boxes, box.isEmpty() ? QStringList{} : QStringList{box + ": Ошибка / " + text});
    if (!box.isEmpty())
        QCOMPARE(b.w.script().asked.back().parent, b.board);
    QVERIFY(card);
}

void TestTaskActions::edit_writes_every_field()
{
    Board b;
    const std::int64_t id = b.id_of(QStringLiteral("Подготовить отчёт за квартал"));
    const RawRow before = raw_task(*b.w.storage, id);
    b.w.script().answer_dialog([&](QDialog &d) -> std::optional<int> {
        // The form opens on the task as the card holds it.
        if (part<QLineEdit>(d, "inp_title")->text() != QStringLiteral("Подготовить отчёт за квартал"))
            return QDialog::Rejected;
        part<QLineEdit>(d, "inp_title")->setText(QStringLiteral(" Отчёт за I квартал "));
        part<QComboBox>(d, "combo_project")->setCurrentText(QStringLiteral("Сайт"));
        part<QLineEdit>(d, "inp_keyword")->setText(QStringLiteral("q1-report"));
        part<QSpinBox>(d, "spin_estimate")->setValue(6);
        part<QComboBox>(d, "combo_priority")->setCurrentIndex(2);
        part<QPlainTextEdit>(d, "inp_desc")->setPlainText(QStringLiteral("Цифры из \"1С\""));
        part<QCheckBox>(d, "chk_tag_urgent")->click(); // off
        part<QCheckBox>(d, "chk_tag_idea")->click();   // on
        part<QDateTimeEdit>(d, "date_start")->setDateTime(QDateTime(QDate(2025, 3, 10), QTime(9, 30), Qt::UTC));
        part<QDateTimeEdit>(d, "date_end")->setDateTime(QDateTime(QDate(2025, 3, 21), QTime(16, 0), Qt::UTC));
        part<QComboBox>(d, "combo_all_tasks")->setCurrentText(QStringLiteral("Релиз 1.2"));
        part<QPushButton>(d, "btn_add_dependency")->click();
        auto *checks = part<QListWidget>(d, "list_check");
        checks->item(1)->setCheckState(Qt::Checked);
        checks->setCurrentRow(2);
        part<QPushButton>(d, "btn_del_check")->click();
        return QDialog::Accepted;
    });
    QSignalSpy plays(b.page, &TasksPage::task_play_state_changed);
    b.click_on_card(QStringLiteral("Подготовить отчёт за квартал"), "btn_task_edit");
    const auto dialogs = b.w.script().asked_of(QStringLiteral("dialog"));
    QCOMPARE(dialogs.size(), std::size_t(1));
    QCOMPARE(dialogs[0].title, QStringLiteral("Карточка задачи: Подготовить отчёт за квартал"));
    QCOMPARE(dialogs[0].parent, b.board);
    QCOMPARE(b.w.script().asked.size(), std::size_t(1));

    const RawRow after = raw_task(*b.w.storage, id);
    QCOMPARE(columns(after),
             (QStringList{R"(checklist=text:[{"text": "Собрать цифры", "checked": true}, {"text": "Графики", "checked": true}])",
                          "completed_at=NULL",
                          "depends_on=text:[8]",
                          "description=text:Цифры из \"1С\"",
                          "end_date=text:2025-03-21 16:00",
                          "estimate_sec=int:21600",
                          "keyword=text:q1-report",
                          "priority=text:low",
                          "project=text:Сайт",
                          "sort_order=int:0",
                          "start_date=text:2025-03-10 09:30",
                          "status=text:todo",
                          "tags=text:[\"idea\"]",
                          "title=text:Отчёт за I квартал"}));
    // Status, creation and completion are never touched.
    QCOMPARE(describe(after.at("created_at")), describe(before.at("created_at")));
    QVERIFY(b.card(QStringLiteral("Отчёт за I квартал")));
    QCOMPARE(plays.count(), 0);
}

void TestTaskActions::edit_unchanged_rewrites_the_stored_forms()
{
    Board b;
    const std::int64_t id = b.id_of(QStringLiteral("Обновить зависимости"));
    const std::int64_t ci = b.id_of(QStringLiteral("Настроить сборку в CI"));
    raw_connection(*b.w.storage)
        .run("UPDATE tasks SET start_date = '2025-03-03', end_date = '2025-03-20', depends_on = ?, "
             "estimate_sec = 5400, project = 'Прошлогодний', priority = 'someday', tags = 'not json' WHERE id = ?",
             QString("[%1, %2, 404]").arg(id).arg(ci), id);
    raw_connection(*b.w.storage).run("UPDATE tasks SET depends_on = 3 WHERE id = ?", ci);
    // Written past storage's announcements: the cards are made anew by hand.
    b.board->reload_board();
    settle();
    b.w.script().answer_dialog([](QDialog &) { return QDialog::Accepted; });
    b.w.script().answer_dialog([](QDialog &) { return QDialog::Accepted; });
    b.click_on_card(QStringLiteral("Обновить зависимости"), "btn_task_edit");
    b.click_on_card(QStringLiteral("Настроить сборку в CI"), "btn_task_edit");
    QVERIFY(b.w.script().unanswered.isEmpty());
    const RawRow row = raw_task(*b.w.storage, id);
    QCOMPARE(describe(row.at("start_date")), QStringLiteral("text:2025-03-03 09:00"));
    QCOMPARE(describe(row.at("end_date")), QStringLiteral("text:2025-03-20 18:00"));
    QCOMPARE(describe(row.at("estimate_sec")), QStringLiteral("int:3600"));
    QCOMPARE(describe(row.at("project")), QStringLiteral("text:"));
    QCOMPARE(describe(row.at("priority")), QStringLiteral("text:medium"));
    QCOMPARE(describe(row.at("tags")), QStringLiteral("text:[]"));
    // Itself and the deleted task left out.
    QCOMPARE(describe(row.at("depends_on")), QStringLiteral("text:[%1]").arg(ci));
    // One id stored as an integer: written back as a list.
    QCOMPARE(describe(raw_task(*b.w.storage, ci).at("depends_on")), QStringLiteral("text:[3]"));
}

void TestTaskActions::edit_refused_or_failed_data()
{
    QTest::addColumn<QString>("case_");
    QTest::addColumn<QString>("box");
    QTest::newRow("blank title") << "blank" << "warning: Ошибка / Название задачи не может быть пустым";
    QTest::newRow("cancelled") << "cancel" << "";
    QTest::newRow("update fails") << "fail" << "critical: Ошибка / Не удалось обновить задачу в базе данных.";
}

void TestTaskActions::edit_refused_or_failed()
{
    QFETCH(QString, case_);
    QFETCH(QString, box);
    Board b;
    const QString title = QStringLiteral("Ревью пулл-реквестов");
    const std::int64_t id = b.id_of(title);
    const RawRow before = raw_task(*b.w.storage, id);
    if (case_ == QLatin1String("fail"))
        b.abort_writes("UPDATE");
    b.w.script().answer_dialog([&](QDialog &d) -> std::optional<int> {
        part<QLineEdit>(d, "inp_title")->setText(case_ == QLatin1String("blank") ? QStringLiteral("   ")
                                                                                 : QStringLiteral("Ревью"));
        part<QSpinBox>(d, "spin_estimate")->setValue(9);
        return case_ == QLatin1String("cancel") ? QDialog::Rejected : QDialog::Accepted;
    });
    const QPointer<TaskCard> card = b.card(title);
    TaskReadCounter reads;
    b.click_on_card(title, "btn_task_edit");
    QStringList boxes;
    for (const auto &q : b.w.script().asked)
        if (q.kind != QLatin1String("dialog"))
            boxes << q.kind + ": " + q.title + " / " + q.text;
    QCOMPARE(boxes, box.isEmpty() ? QStringList{} : QStringList{box});
    QCOMPARE(columns(raw_task(*b.w.storage, id)), columns(before));
    // The form's listing and history were read; no board was rebuilt.
    QCOMPARE(reads.listings(), 1);
    QCOMPARE(reads.histories(), 1);
    QVERIFY(card);
}

void TestTaskActions::edit_keeps_tracking_in_step_data()
{
    QTest::addColumn<QString>("played");   // the task played first, or none
    QTest::addColumn<bool>("stop_tracking"); // tracking stopped before the edit
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("manual_title");
    QTest::addColumn<bool>("tracking");
    QTest::newRow("the tracked task") << "Ревью пулл-реквестов" << false << "Ревью пулл-реквестов" << "Ревью PR"
                                      << true;
    QTest::newRow("the tracked task, tracking stopped")
        << "Ревью пулл-реквестов" << true << "Ревью пулл-реквестов" << "Ревью PR" << false;
    QTest::newRow("another task") << "Ревью пулл-реквестов" << false << "Тексты для лендинга"
                                  << "Ревью пулл-реквестов" << true;
    QTest::newRow("nothing tracked") << "" << false << "Ревью пулл-реквестов" << "" << false;
}

void TestTaskActions::edit_keeps_tracking_in_step()
{
    QFETCH(QString, played);
    QFETCH(bool, stop_tracking);
    QFETCH(QString, edited);
    QFETCH(QString, manual_title);
    QFETCH(bool, tracking);
    Board b;
    const std::int64_t played_id = played.isEmpty() ? -1 : b.id_of(played);
    if (!played.isEmpty()) {
        b.click_on_card(played, "btn_task_play");
        QCOMPARE(b.w.engine->manual_task_id(), std::optional<std::int64_t>(played_id));
        QVERIFY(b.w.engine->is_tracking());
    }
    if (stop_tracking) {
        QVERIFY(b.w.engine->stop_tracking());
        settle();
    }
    const std::int64_t edited_id = b.id_of(edited);
    b.w.script().answer_dialog([&](QDialog &d) -> std::optional<int> {
        part<QLineEdit>(d, "inp_title")->setText(edited == played ? QStringLiteral("Ревью PR") : QStringLiteral("Лендинг"));
        part<QLineEdit>(d, "inp_keyword")->setText(QStringLiteral("pull-request"));
        part<QComboBox>(d, "combo_project")->setCurrentText(QStringLiteral("Сайт"));
        return QDialog::Accepted;
    });
    QSignalSpy plays(b.page, &TasksPage::task_play_state_changed);
    const QStringList log_before = b.w.log_lines();
    b.click_on_card(edited, "btn_task_edit");

    QCOMPARE(plays.count(), 0);
    QCOMPARE(b.w.engine->is_tracking(), tracking);
    QCOMPARE(b.w.engine->manual_task_title(), manual_title);
    QCOMPARE(b.w.engine->manual_task_id(),
             played.isEmpty() ? std::nullopt : std::optional<std::int64_t>(played_id));
    QCOMPARE(b.board->active_task_id(), played.isEmpty() ? std::nullopt : std::optional<std::int64_t>(played_id));
    // Re-pinned once, with the new keyword and project; sessions now go there.
    const QStringList added = b.w.log_lines().mid(log_before.size());
    const QStringList pins = added.filter(QStringLiteral("▶ Ручной трекинг задачи: "));
    QCOMPARE(pins, edited == played ? QStringList{"▶ Ручной трекинг задачи: Ревью PR"} : QStringList{});
    Q_UNUSED(edited_id);
}

void TestTaskActions::history_tab_shows_the_tasks_sessions()
{
    Board b;
    const std::int64_t id = b.id_of(QStringLiteral("Макет главной страницы"));
    const std::int64_t other = b.id_of(QStringLiteral("Обновить зависимости"));
    // Saved in this order; the history lists the latest saved first.
    insert_task_session(*b.w.storage, id, 45, "Да", "2025-03-07T10:00:45", "Главная – Figma");
    insert_task_session(*b.w.storage, id, 3725, "Да", "2025-03-07T16:02:05", "Экран входа – Figma");
    insert_task_session(*b.w.storage, id, 900, "Нет", "2025-03-08T11:00:00", "YouTube");
    insert_task_session(*b.w.storage, other, 600, "Да", "2025-03-08T12:00:00", "deps");
    insert_task_session(*b.w.storage, id, 125, "Да", "2025-03-09T09:02:05", "Иконки – Figma");
    insert_task_session(*b.w.storage, id, 60, "Да", "2025-03-06T09:01:00", "Сетка – Figma");
    QStringList rows;
    b.w.script().answer_dialog([&](QDialog &d) -> std::optional<int> {
        QAbstractItemModel *model = part<QTableView>(d, "history_table")->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data().toString();
            rows << cells.join(" | ");
        }
        return QDialog::Rejected;
    });
    b.click_on_card(QStringLiteral("Макет главной страницы"), "btn_task_edit");
    QCOMPARE(rows, (QStringList{"2025-03-09 | 09:02:05 | 2м 5с | VS Code: Иконки – Figma",
                                "2025-03-07 | 16:02:05 | 62м 5с | VS Code: Экран входа – Figma",
                                "2025-03-07 | 10:00:45 | 45с | VS Code: Главная – Figma",
                                "2025-03-06 | 09:01:00 | 1м 0с | VS Code: Сетка – Figma"}));
}

void TestTaskActions::a_preset_period_and_title()
{
    // A view that opens the form on a day of its own (as the Gantt chart does).
    Board b;
    QString title, start, end;
    b.w.script().answer_dialog([&](QDialog &d) -> std::optional<int> {
        title = d.windowTitle();
        part<QLineEdit>(d, "inp_title")->setText(QStringLiteral("Веха: релиз"));
        return QDialog::Accepted;
    });
    task_actions::NewTaskPreset preset;
    preset.start = LocalDateTime(QDate(2025, 4, 1), QTime(0, 0), 0);
    preset.end = LocalDateTime(QDate(2025, 4, 1), QTime(23, 59, 40), 0);
    preset.window_title = QStringLiteral("Новая веха");
    const std::optional<std::int64_t> id = task_actions::add_task(*b.w.context, b.board, preset);
    QVERIFY(id);
    QCOMPARE(title, QStringLiteral("Новая веха"));
    const RawRow row = raw_task(*b.w.storage, *id);
    QCOMPARE(describe(row.at("start_date")), QStringLiteral("text:2025-04-01 00:00"));
    QCOMPARE(describe(row.at("end_date")), QStringLiteral("text:2025-04-01 23:59"));
    // A start alone keeps the form's own end.
    b.w.script().answer_dialog([&](QDialog &d) -> std::optional<int> {
        part<QLineEdit>(d, "inp_title")->setText(QStringLiteral("С одной датой"));
        return QDialog::Accepted;
    });
    const std::optional<std::int64_t> second =
        task_actions::add_task(*b.w.context, b.board, {LocalDateTime(QDate(2025, 3, 10), QTime(6, 0), 0), {}, {}});
    QVERIFY(second);
    QCOMPARE(describe(raw_task(*b.w.storage, *second).at("start_date")), QStringLiteral("text:2025-03-10 06:00"));
    QCOMPARE(describe(raw_task(*b.w.storage, *second).at("end_date")), QStringLiteral("text:2025-03-11 09:00"));
}

QTEST_MAIN(TestTaskActions)
#include "test_task_actions.moc"
