// The Kanban board of a shell window on real storage and real settings, with
// a realistic seed: the WIP header over counts, stored limits and filters,
// the columns in storage order, deletion after the question, play, stop and
// switch through the window's handler and the engine, drops, and how often
// the board reads storage (one rebuild per change, none written by building).
#include "core/data_manager.h"
#include "core/tracker.h"
#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "support/storage_test_access.h"
#include "support/task_support.h"
#include "support/test_files.h"
#include "ui/app_context.h"
#include "ui/boards/kanban_board.h"
#include "ui/boards/kanban_list.h"
#include "ui/boards/task_card.h"
#include "ui/main_window.h"
#include "ui/pages/tasks_page.h"
#include "ui/theme.h"
#include "utils/config_manager.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>

namespace {

using json = ConfigManager::json;

// Statements run against the tasks: the board's listing (with each task's
// time) and the engine cache's read of the tasks alone.
std::atomic<int> g_listings{0};
std::atomic<int> g_cache_reads{0};

void count_task_reads(std::string_view sql)
{
    if (sql.find("FROM activities a WHERE a.task_id = t.id") != std::string_view::npos)
        ++g_listings;
    else if (sql.rfind("SELECT id, title, project, keyword, status FROM tasks", 0) == 0)
        ++g_cache_reads;
}

// Counts the task reads while it lives.
struct ReadCounter
{
    ReadCounter()
    {
        g_listings = 0;
        g_cache_reads = 0;
        db::set_statement_observer(count_task_reads);
    }
    ~ReadCounter() { db::set_statement_observer(nullptr); }
};

// Lets every queued signal and rebuild of this turn run.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

struct BoardFixture
{
    explicit BoardFixture(std::optional<json> wip = std::nullopt, bool with_storage = true)
        : w(options(std::move(wip), with_storage))
    {
        page = w.window->findChild<TasksPage *>();
        board = w.window->findChild<KanbanBoardWidget *>();
        w.script();
        // On screen, as the user sees it (a board off screen waits to rebuild).
        w.window->resize(1400, 900);
        w.window->show();
        w.window->open_page(MainWindow::PAGE_TASKS);
        settle();
        w.wait_for_jobs();
    }

    static ShellWindow::Options options(std::optional<json> wip, bool with_storage)
    {
        ShellWindow::Options o{with_storage, {}};
        o.configure = [wip](ConfigManager &c) {
            if (wip)
                c.set("kanban_wip_limit", *wip);
            c.set("projects", json{{"Tempovia", {{"keywords", json::array({"tempovia"})}, {"budget", 40}}},
                                   {"Сайт", {{"keywords", json::array({"site"})}, {"budget", 0}}}});
        };
        o.seed = [](DataManager &dm) { store_seed(dm, board_seed(), EngineFakes::default_start()); };
        return o;
    }

    KanbanListWidget *list(const QString &status) const
    {
        return board->findChild<KanbanListWidget *>(QStringLiteral("kanban_list_") + status);
    }
    QLabel *header(const QString &status) const
    {
        return board->findChild<QLabel *>(QStringLiteral("kanban_header_") + status);
    }
    QFrame *frame(const QString &status) const
    {
        return board->findChild<QFrame *>(QStringLiteral("kanban_column_") + status);
    }
    TaskCard *card_at(const QString &status, int row) const
    {
        KanbanListWidget *l = list(status);
        return qobject_cast<TaskCard *>(l->itemWidget(l->item(row)));
    }
    // The titles of a column's cards, top to bottom.
    QStringList column(const QString &status) const
    {
        QStringList titles;
        for (int r = 0; r < list(status)->count(); ++r)
            titles << card_at(status, r)->findChild<QLabel *>(QStringLiteral("task_title"))->text();
        return titles;
    }
    TaskCard *card(const QString &title) const
    {
        for (const QString &status : KanbanBoardWidget::statuses())
            for (int r = 0; r < list(status)->count(); ++r)
                if (card_at(status, r)->task().title == title)
                    return card_at(status, r);
        return nullptr;
    }
    std::int64_t id_of(const QString &title) const
    {
        for (const TaskRecord &t : w.storage->get_all_tasks_with_time())
            if (t.title == title)
                return t.id;
        return -1;
    }
    QString stored_status(std::int64_t id) const { return describe(raw_task(*w.storage, id).at("status")); }
    QString completed_at(std::int64_t id) const { return describe(raw_task(*w.storage, id).at("completed_at")); }
    void click(const QString &title, const char *button)
    {
        TaskCard *c = card(title);
        QVERIFY2(c, qPrintable(title));
        QPushButton *b = c->findChild<QPushButton *>(QString::fromLatin1(button));
        QVERIFY2(b, button);
        b->click();
        settle();
    }
    QByteArray config_bytes() const { return read_bytes(w.config->config_path()); }

    ShellWindow w;
    TasksPage *page = nullptr;
    KanbanBoardWidget *board = nullptr;
};

const QString kTodo = QStringLiteral("todo");
const QString kDoing = QStringLiteral("in_progress");
const QString kDone = QStringLiteral("done");

const QString kReport = QStringLiteral("Подготовить отчёт за квартал");
const QString kMockup = QStringLiteral("Макет главной страницы");
const QString kDeps = QStringLiteral("Обновить зависимости");
const QString kCrash = QStringLiteral("Исправить падение при экспорте");
const QString kReview = QStringLiteral("Ревью пулл-реквестов");
const QString kLanding = QStringLiteral("Тексты для лендинга");
const QString kCi = QStringLiteral("Настроить сборку в CI");

// A column frame's sheet, scoped to the frame (see KanbanBoardWidget).
QString frame_sheet(const QString &status, const QString &background, const QString &border)
{
    return "QFrame#kanban_column_" + status + " { background-color: " + background + "; border-radius: 8px; border: "
           + border + "; }";
}

QString base_frame(const ColorTable &c, const QString &status)
{
    return frame_sheet(status, c.bg_app, "1px solid " + c.border);
}

QString over_frame(const ColorTable &c)
{
    return frame_sheet(QStringLiteral("in_progress"), c.bg_app, "2px solid " + c.error);
}

} // namespace

Q_DECLARE_METATYPE(ConfigManager::json)

class TestKanbanBoard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wip_header_data();
    void wip_header();
    void wip_spin_box_stores_and_marks_at_once();
    void columns_in_storage_order_under_the_filter();
    void building_writes_no_setting_and_refreshes_no_cache();
    void a_write_elsewhere_rebuilds_once();
    void off_screen_the_board_waits_to_show();
    void delete_asks_first_data();
    void delete_asks_first();
    void deleting_the_tracked_task_stops_its_tracking_data();
    void deleting_the_tracked_task_stops_its_tracking();
    void play_stop_and_switch();
    void a_play_from_elsewhere_marks_the_card();
    void drops_store_the_status();
    void drop_from_outside_is_refused();
    void theme_switch_makes_the_cards_anew();
    void a_rebuild_keeps_the_unchanged_cards_data();
    void a_rebuild_keeps_the_unchanged_cards();
    void without_storage_the_board_is_empty();
};

void TestKanbanBoard::wip_header_data()
{
    QTest::addColumn<json>("stored");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("spin");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("over");
    // The seed has four tasks in progress: two of Tempovia, one of Сайт, one without a project.
    QTest::newRow("four over 3") << json(3) << "Все проекты" << 3 << "В РАБОТЕ (4/3) ⚠️" << true;
    QTest::newRow("four at 4 is no mark") << json(4) << "Все проекты" << 4 << "В РАБОТЕ (4/4)" << false;
    QTest::newRow("stored 0 reads as 1") << json(0) << "Все проекты" << 1 << "В РАБОТЕ (4/1) ⚠️" << true;
    QTest::newRow("stored -3 reads as 1") << json(-3) << "Все проекты" << 1 << "В РАБОТЕ (4/1) ⚠️" << true;
    QTest::newRow("stored 50 reads as 20") << json(50) << "Все проекты" << 20 << "В РАБОТЕ (4/20)" << false;
    QTest::newRow("Tempovia alone counts two") << json(3) << "Tempovia" << 3 << "В РАБОТЕ (2/3)" << false;
    QTest::newRow("Tempovia over 1") << json(1) << "Tempovia" << 1 << "В РАБОТЕ (2/1) ⚠️" << true;
    QTest::newRow("Сайт counts one") << json(1) << "Сайт" << 1 << "В РАБОТЕ (1/1)" << false;
}

void TestKanbanBoard::wip_header()
{
    QFETCH(json, stored);
    QFETCH(QString, filter);
    QFETCH(int, spin);
    QFETCH(QString, text);
    QFETCH(bool, over);
    BoardFixture b(stored);
    const QByteArray config = b.config_bytes();
    b.board->findChild<QComboBox *>(QStringLiteral("filter_project"))->setCurrentText(filter);
    QCOMPARE(b.board->findChild<QSpinBox *>(QStringLiteral("spin_wip"))->value(), spin);
    QCOMPARE(b.header(kDoing)->text(), text);
    const ColorTable &c = ThemeColors::DARK;
    QCOMPARE(b.frame(kDoing)->styleSheet(), over ? over_frame(c) : base_frame(c, kDoing));
    QCOMPARE(b.header(kDoing)->styleSheet(),
             "font-weight: bold; color: " + (over ? c.error : c.text_dim) + "; padding: 5px;");
    // The other columns keep their names and base look.
    QCOMPARE(b.header(kTodo)->text(), QStringLiteral("СДЕЛАТЬ"));
    QCOMPARE(b.header(kDone)->text(), QStringLiteral("ГОТОВО"));
    QCOMPARE(b.frame(kDone)->styleSheet(), base_frame(c, kDone));
    QCOMPARE(b.header(kDone)->styleSheet(), "font-weight: bold; color: " + c.text_dim + "; padding: 5px;");
    // Neither building nor filtering wrote the setting.
    QCOMPARE(b.config_bytes(), config);
    QVERIFY(b.w.config->get("kanban_wip_limit") == stored);
}

void TestKanbanBoard::wip_spin_box_stores_and_marks_at_once()
{
    BoardFixture b;
    auto *spin = b.board->findChild<QSpinBox *>(QStringLiteral("spin_wip"));
    QCOMPARE(spin->value(), 3);
    spin->stepUp();
    QCOMPARE(b.w.config->kanban_wip_limit(), 4);
    QVERIFY(b.config_bytes().contains("\"kanban_wip_limit\": 4"));
    QCOMPARE(b.header(kDoing)->text(), QStringLiteral("В РАБОТЕ (4/4)"));
    QCOMPARE(b.frame(kDoing)->styleSheet(), base_frame(ThemeColors::DARK, kDoing));
    spin->setValue(2);
    QCOMPARE(b.w.config->kanban_wip_limit(), 2);
    QCOMPARE(b.header(kDoing)->text(), QStringLiteral("В РАБОТЕ (4/2) ⚠️"));
    QCOMPARE(b.frame(kDoing)->styleSheet(), over_frame(ThemeColors::DARK));
    // The box keeps to 1..20.
    spin->setValue(25);
    QCOMPARE(b.w.config->kanban_wip_limit(), 20);
}

void TestKanbanBoard::columns_in_storage_order_under_the_filter()
{
    BoardFixture b;
    // A status of no column shows nowhere.
    const std::int64_t odd = b.w.storage->add_task(QStringLiteral("В архиве"), QStringLiteral("Tempovia"), QString(), 0);
    QVERIFY(b.w.storage->update_task_status(odd, QStringLiteral("archived")));
    settle();
    QCOMPARE(b.column(kTodo), (QStringList{kReport, kMockup, kDeps}));
    QCOMPARE(b.column(kDoing), (QStringList{kCrash, kReview, kLanding, kCi}));
    QCOMPARE(b.column(kDone), (QStringList{"Релиз 1.2", "Исследовать шифрование базы"}));
    auto *filter = b.board->findChild<QComboBox *>(QStringLiteral("filter_project"));
    QStringList choices;
    for (int i = 0; i < filter->count(); ++i)
        choices << filter->itemText(i);
    QCOMPARE(choices, (QStringList{"Все проекты", "Tempovia", "Сайт"}));

    // Another project's tasks and the one without a project are hidden.
    filter->setCurrentText(QStringLiteral("Tempovia"));
    QCOMPARE(b.column(kTodo), (QStringList{kReport, kDeps}));
    QCOMPARE(b.column(kDoing), (QStringList{kCrash, kReview}));
    QCOMPARE(b.column(kDone), (QStringList{"Релиз 1.2", "Исследовать шифрование базы"}));
    filter->setCurrentText(QStringLiteral("Сайт"));
    QCOMPARE(b.column(kTodo), QStringList{kMockup});
    QCOMPARE(b.column(kDoing), QStringList{kLanding});
    QCOMPARE(b.column(kDone), QStringList{});

    // Each item carries its task's id, its card as the widget and the card's size.
    KanbanListWidget *doing = b.list(kDoing);
    QCOMPARE(doing->item(0)->data(Qt::UserRole).toLongLong(), b.id_of(kLanding));
    QCOMPARE(doing->item(0)->sizeHint(), b.card_at(kDoing, 0)->sizeHint());
}

void TestKanbanBoard::building_writes_no_setting_and_refreshes_no_cache()
{
    BoardFixture b(json(50));
    // A task the engine has not heard of (written past storage's announcements).
    raw_connection(*b.w.storage)
        .run("INSERT INTO tasks (title, project, keyword, status, created_at) VALUES ('Тихая', '', 'quiet', 'todo', ?)",
             EngineFakes::default_start().to_iso());
    const QByteArray config = b.config_bytes();
    const auto cached_titles = [&] {
        QStringList titles;
        for (const TrackerTask &t : b.w.engine->active_tasks_cache())
            titles << t.title;
        return titles;
    };
    QVERIFY(!cached_titles().contains(QStringLiteral("Тихая")));

    ReadCounter reads;
    KanbanBoardWidget fresh(*b.w.context);
    QCOMPARE(fresh.findChild<QSpinBox *>(QStringLiteral("spin_wip"))->value(), 20);
    QCOMPARE(b.config_bytes(), config);
    QCOMPARE(g_listings.load(), 1);
    QCOMPARE(g_cache_reads.load(), 0);
    QVERIFY(!cached_titles().contains(QStringLiteral("Тихая")));
    QCOMPARE(fresh.findChild<KanbanListWidget *>(QStringLiteral("kanban_list_todo"))->count(), 4);

    // Any later rebuild refreshes it.
    fresh.reload_board();
    QCOMPARE(g_cache_reads.load(), 1);
    QVERIFY(cached_titles().contains(QStringLiteral("Тихая")));
}

void TestKanbanBoard::a_write_elsewhere_rebuilds_once()
{
    BoardFixture b;
    const std::int64_t ci = b.id_of(kCi);
    ReadCounter reads;
    // Three changes in one turn, as a dialog or the Gantt chart would make them.
    const std::int64_t id = b.w.storage->add_task(QStringLiteral("Новая"), QStringLiteral("Сайт"), QStringLiteral("new"), 0);
    QVERIFY(b.w.storage->update_task_status(id, kDoing));
    QVERIFY(b.w.storage->update_task_status(ci, kDone));
    QCOMPARE(g_listings.load(), 0); // queued
    settle();
    QCOMPARE(g_listings.load(), 1);
    QCOMPARE(g_cache_reads.load(), 1);
    QCOMPARE(b.column(kDoing), (QStringList{"Новая", kCrash, kReview, kLanding}));
    QCOMPARE(b.column(kDone).first(), kCi);
    bool cached = false;
    for (const TrackerTask &t : b.w.engine->active_tasks_cache())
        cached = cached || (t.id == id && t.status == kDoing && t.keyword == QLatin1String("new"));
    QVERIFY(cached);
    // Nothing changed, nothing read.
    settle();
    QCOMPARE(g_listings.load(), 1);
}

void TestKanbanBoard::off_screen_the_board_waits_to_show()
{
    BoardFixture b;
    b.w.window->show_page(MainWindow::PAGE_DASHBOARD);
    settle();
    ReadCounter reads;
    const std::int64_t id = b.w.storage->add_task(QStringLiteral("Новая"), QString(), QStringLiteral("fresh-kw"), 0);
    QVERIFY(b.w.storage->update_task_status(id, kDone));
    settle();
    // No cards are made off screen; the engine knows the task at once.
    QCOMPARE(g_listings.load(), 0);
    QCOMPARE(g_cache_reads.load(), 1);
    bool cached = false;
    for (const TrackerTask &t : b.w.engine->active_tasks_cache())
        cached = cached || t.keyword == QLatin1String("fresh-kw");
    QVERIFY(cached);
    // Shown again (by any way), the board rebuilds once; opened from the
    // sidebar (shown, then reloaded) too.
    b.w.window->show_page(MainWindow::PAGE_TASKS);
    settle();
    QVERIFY(b.w.wait_for_jobs()); // the read runs in the background
    QCOMPARE(g_listings.load(), 1);
    QCOMPARE(b.column(kDone).first(), QStringLiteral("Новая"));
    b.w.window->show_page(MainWindow::PAGE_DASHBOARD);
    QVERIFY(b.w.storage->update_task_status(id, kTodo));
    settle();
    QCOMPARE(g_listings.load(), 1);
    b.w.window->open_page(MainWindow::PAGE_TASKS);
    settle();
    QVERIFY(b.w.wait_for_jobs());
    QCOMPARE(g_listings.load(), 2);
    QCOMPARE(b.column(kTodo).first(), QStringLiteral("Новая"));
}

void TestKanbanBoard::delete_asks_first_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes") << int(QMessageBox::Yes);
    QTest::newRow("No") << int(QMessageBox::No);
    QTest::newRow("closed") << int(QMessageBox::Cancel);
}

void TestKanbanBoard::delete_asks_first()
{
    QFETCH(int, answer);
    BoardFixture b;
    const std::int64_t id = b.id_of(kReview);
    const QPointer<TaskCard> before = b.card(kReview);
    b.w.script().answer_button(static_cast<QMessageBox::StandardButton>(answer));
    ReadCounter reads;
    b.click(kReview, "btn_task_delete");

    const auto asked = b.w.script().asked_of(QStringLiteral("question"));
    QCOMPARE(asked.size(), std::size_t(1));
    QCOMPARE(asked[0].title, QStringLiteral("Удаление"));
    QCOMPARE(asked[0].text, QStringLiteral("Удалить задачу?\nВремя в журнале останется, удалится только карточка."));
    QCOMPARE(asked[0].parent, b.board);
    const bool yes = answer == QMessageBox::Yes;
    QCOMPARE(raw_task(*b.w.storage, id).empty(), yes);
    // The sessions stay in the journal either way.
    QCOMPARE(raw_connection(*b.w.storage).query_int("SELECT count(*) FROM activities WHERE task_id = ?", id).value_or(0),
             qint64(3));
    if (yes) {
        QCOMPARE(b.column(kDoing), (QStringList{kCrash, kLanding, kCi}));
        QCOMPARE(b.header(kDoing)->text(), QStringLiteral("В РАБОТЕ (3/3)"));
        QCOMPARE(g_listings.load(), 1);
    } else {
        // No rebuild: the very card is still there.
        QCOMPARE(g_listings.load(), 0);
        QVERIFY(before);
        QCOMPARE(b.card(kReview), before.data());
    }
}

void TestKanbanBoard::deleting_the_tracked_task_stops_its_tracking_data()
{
    QTest::addColumn<bool>("from_the_board");
    QTest::newRow("played on the board") << true;
    QTest::newRow("pinned elsewhere (the dashboard's suggestion)") << false;
}

void TestKanbanBoard::deleting_the_tracked_task_stops_its_tracking()
{
    QFETCH(bool, from_the_board);
    BoardFixture b;
    const std::int64_t id = b.id_of(kMockup);
    QSignalSpy plays(b.page, &TasksPage::task_play_state_changed);
    if (from_the_board) {
        b.click(kMockup, "btn_task_play");
        QCOMPARE(b.board->active_task_id(), std::optional<std::int64_t>(id));
    } else {
        b.w.engine->set_manual_task(id, QStringLiteral("figma"), kMockup, QStringLiteral("Сайт"));
        b.w.engine->start_tracking();
    }
    QCOMPARE(b.w.engine->manual_task_id(), std::optional<std::int64_t>(id));
    plays.clear();

    b.w.script().answer_button(QMessageBox::Yes);
    b.click(kMockup, "btn_task_delete");
    QVERIFY(raw_task(*b.w.storage, id).empty());
    QCOMPARE(plays.count(), 1);
    QCOMPARE(plays.at(0), (QVariantList{int(id), QStringLiteral("figma"), kMockup, QStringLiteral("Сайт"), false}));
    QCOMPARE(b.w.engine->manual_task_id(), std::nullopt);
    QCOMPARE(b.board->active_task_id(), std::nullopt);
    // Tracking itself goes on.
    QVERIFY(b.w.engine->is_tracking());
    QCOMPARE(b.w.log_lines().last(), QStringLiteral("⏹ Ручной трекинг остановлен"));
    QVERIFY(!b.card(kMockup));
}

void TestKanbanBoard::play_stop_and_switch()
{
    BoardFixture b;
    const std::int64_t mockup = b.id_of(kMockup);
    const std::int64_t report = b.id_of(kReport);
    QSignalSpy plays(b.page, &TasksPage::task_play_state_changed);
    QVERIFY(!b.w.engine->is_tracking());

    // Start: stored in progress, the engine on the task, tracking started.
    b.click(kMockup, "btn_task_play");
    QCOMPARE(b.stored_status(mockup), QStringLiteral("text:in_progress"));
    QCOMPARE(b.w.engine->manual_task_id(), std::optional<std::int64_t>(mockup));
    QCOMPARE(b.w.engine->manual_task_title(), kMockup);
    QVERIFY(b.w.engine->is_tracking());
    QCOMPARE(plays.count(), 1);
    QCOMPARE(plays.at(0), (QVariantList{int(mockup), QStringLiteral("figma"), kMockup, QStringLiteral("Сайт"), true}));
    QVERIFY(b.w.log_lines().contains(QStringLiteral("▶ Ручной трекинг задачи: ") + kMockup));
    QCOMPARE(b.column(kDoing), (QStringList{kCrash, kMockup, kReview, kLanding, kCi}));
    TaskCard *active = b.card(kMockup);
    QVERIFY(active->is_active());
    QCOMPARE(active->findChild<QPushButton *>(QStringLiteral("btn_task_play"))->text(), QStringLiteral("⏹ Остановить"));
    QCOMPARE(b.header(kDoing)->text(), QStringLiteral("В РАБОТЕ (5/3) ⚠️"));

    // Stop: the status stays; dragged to todo first, it stays todo.
    b.list(kTodo)->task_dropped(mockup, kTodo);
    settle();
    QCOMPARE(b.board->active_task_id(), std::optional<std::int64_t>(mockup));
    b.click(kMockup, "btn_task_play");
    QCOMPARE(b.stored_status(mockup), QStringLiteral("text:todo"));
    QCOMPARE(b.w.engine->manual_task_id(), std::nullopt);
    QVERIFY(b.w.engine->is_tracking());
    QCOMPARE(plays.count(), 2);
    QCOMPARE(plays.at(1).last().toBool(), false);
    QCOMPARE(b.w.log_lines().last(), QStringLiteral("⏹ Ручной трекинг остановлен"));
    QCOMPARE(b.card(kMockup)->findChild<QPushButton *>(QStringLiteral("btn_task_play"))->text(),
             QStringLiteral("▶ В работу"));

    // Started again it is in progress; another start switches at once.
    b.click(kMockup, "btn_task_play");
    b.click(kReport, "btn_task_play");
    QCOMPARE(plays.count(), 4);
    QCOMPARE(plays.at(2), (QVariantList{int(mockup), QStringLiteral("figma"), kMockup, QStringLiteral("Сайт"), true}));
    QCOMPARE(plays.at(3), (QVariantList{int(report), QStringLiteral("отчёт"), kReport, QStringLiteral("Tempovia"), true}));
    QCOMPARE(b.w.engine->manual_task_id(), std::optional<std::int64_t>(report));
    QCOMPARE(b.stored_status(mockup), QStringLiteral("text:in_progress"));
    QCOMPARE(b.stored_status(report), QStringLiteral("text:in_progress"));
    QVERIFY(b.card(kReport)->is_active());
    QVERIFY(!b.card(kMockup)->is_active());
    QCOMPARE(b.board->active_task_id(), std::optional<std::int64_t>(report));
}

void TestKanbanBoard::a_play_from_elsewhere_marks_the_card()
{
    BoardFixture b;
    const std::int64_t ci = b.id_of(kCi);
    // The Gantt chart's tracking entry reaches the same handler.
    b.w.window->_on_task_play_toggled(int(ci), QString(), kCi, QString(), true);
    settle();
    QVERIFY(b.card(kCi)->is_active());
    QCOMPARE(b.w.engine->manual_task_id(), std::optional<std::int64_t>(ci));
    b.w.window->_on_task_play_toggled(int(ci), QString(), kCi, QString(), false);
    settle();
    QVERIFY(!b.card(kCi)->is_active());
    QCOMPARE(b.board->active_task_id(), std::nullopt);
}

void TestKanbanBoard::drops_store_the_status()
{
    BoardFixture b;
    const std::int64_t crash = b.id_of(kCrash);
    QSignalSpy plays(b.page, &TasksPage::task_play_state_changed);
    b.click(kCrash, "btn_task_play");
    QCOMPARE(plays.count(), 1);

    // The active task dragged into done: stored with its completion time, the
    // mark kept, nothing sent, no play control on the done card.
    ReadCounter reads;
    b.list(kDone)->task_dropped(crash, kDone);
    QCOMPARE(b.stored_status(crash), QStringLiteral("text:done"));
    QVERIFY(b.completed_at(crash).startsWith(QStringLiteral("text:")));
    settle();
    QCOMPARE(g_listings.load(), 1);
    QCOMPARE(b.column(kDone).first(), kCrash);
    QCOMPARE(b.board->active_task_id(), std::optional<std::int64_t>(crash));
    QCOMPARE(b.w.engine->manual_task_id(), std::optional<std::int64_t>(crash));
    QCOMPARE(plays.count(), 1);
    QVERIFY(!b.card(kCrash)->findChild<QPushButton *>(QStringLiteral("btn_task_play")));
    QCOMPARE(b.header(kDoing)->text(), QStringLiteral("В РАБОТЕ (3/3)"));

    // Out of done again: the completion time is cleared; the card takes its
    // place in storage order, not where it was dropped.
    b.list(kTodo)->task_dropped(crash, kTodo);
    settle();
    QCOMPARE(b.stored_status(crash), QStringLiteral("text:todo"));
    QCOMPARE(b.completed_at(crash), QStringLiteral("NULL"));
    QCOMPARE(b.column(kTodo), (QStringList{kReport, kCrash, kMockup, kDeps}));
}

void TestKanbanBoard::drop_from_outside_is_refused()
{
    BoardFixture b;
    const std::int64_t report = b.id_of(kReport);
    ReadCounter reads;
    // Text dragged from another program: no drag of ours started it.
    QMimeData mime;
    mime.setText(QString::number(report));
    KanbanListWidget *done = b.list(kDone);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(done->viewport(), &drop);
    QVERIFY(!drop.isAccepted());
    settle();
    QCOMPARE(g_listings.load(), 0);
    QCOMPARE(b.stored_status(report), QStringLiteral("text:todo"));
    QCOMPARE(done->count(), 2);
}

void TestKanbanBoard::theme_switch_makes_the_cards_anew()
{
    BoardFixture b;
    const QPointer<TaskCard> dark_card = b.card(kReport);
    b.w.window->toggle_theme();
    settle();
    const ColorTable &light = ThemeColors::LIGHT;
    QVERIFY(!dark_card);
    QCOMPARE(b.frame(kTodo)->styleSheet(), base_frame(light, kTodo));
    QCOMPARE(b.header(kTodo)->styleSheet(), "font-weight: bold; color: " + light.text_dim + "; padding: 5px;");
    QCOMPARE(b.frame(kDoing)->styleSheet(), over_frame(light));
    QCOMPARE(b.card(kReport)->styleSheet(),
             "QFrame#task_card { background-color: " + light.bg_card + "; border: 1px solid " + light.border
                 + "; border-radius: 8px; }");
}

void TestKanbanBoard::a_rebuild_keeps_the_unchanged_cards_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("status");
    // A field the card shows, fields only its edit form gets, and a move.
    QTest::newRow("title") << kDeps << "UPDATE tasks SET title = 'Зависимости 2' WHERE id = ?" << kTodo;
    QTest::newRow("description") << kDeps << "UPDATE tasks SET description = 'новое' WHERE id = ?" << kTodo;
    QTest::newRow("depends_on") << kDeps << "UPDATE tasks SET depends_on = '[1]' WHERE id = ?" << kTodo;
    QTest::newRow("end date") << kDeps << "UPDATE tasks SET end_date = '2030-01-01' WHERE id = ?" << kTodo;
    QTest::newRow("to another column") << kDeps << "UPDATE tasks SET status = 'done' WHERE id = ?" << kDone;
}

void TestKanbanBoard::a_rebuild_keeps_the_unchanged_cards()
{
    QFETCH(QString, title);
    QFETCH(QString, sql);
    QFETCH(QString, status);
    BoardFixture b;
    const std::int64_t id = b.id_of(title);
    std::map<std::int64_t, QPointer<TaskCard>> before;
    for (const QString &s : KanbanBoardWidget::statuses())
        for (int r = 0; r < b.list(s)->count(); ++r)
            before[b.card_at(s, r)->task().id] = b.card_at(s, r);
    QVERIFY(before.size() > 3);

    raw_connection(*b.w.storage).run(sql.toStdString(), id);
    b.board->reload_board();
    settle();

    // The changed task's card is made anew from what is stored now, where
    // storage puts it; every other card is the one it was.
    QVERIFY(before.at(id).isNull());
    const std::vector<TaskRecord> stored = b.w.storage->get_all_tasks_with_time();
    for (const QString &s : KanbanBoardWidget::statuses()) {
        QStringList expected;
        for (const TaskRecord &t : stored)
            if (t.status == s)
                expected << t.title;
        QCOMPARE(b.column(s), expected);
        for (int r = 0; r < b.list(s)->count(); ++r) {
            TaskCard *card = b.card_at(s, r);
            const TaskRecord &now = *std::find_if(stored.begin(), stored.end(),
                                                  [&](const TaskRecord &t) { return t.id == card->task().id; });
            QCOMPARE(card->task().description, now.description);
            QCOMPARE(card->task().end_date, now.end_date);
            if (card->task().id == id)
                QCOMPARE(s, status);
            else
                QCOMPARE(card, before.at(card->task().id).data());
        }
    }
}

void TestKanbanBoard::without_storage_the_board_is_empty()
{
    BoardFixture b(std::nullopt, false);
    for (const QString &status : KanbanBoardWidget::statuses())
        QCOMPARE(b.list(status)->count(), 0);
    QCOMPARE(b.header(kDoing)->text(), QStringLiteral("В РАБОТЕ (0/3)"));
    QCOMPARE(b.frame(kDoing)->styleSheet(), base_frame(ThemeColors::DARK, kDoing));
    b.page->on_page_selected();
    QCOMPARE(b.list(kTodo)->count(), 0);
}

QTEST_MAIN(TestKanbanBoard)
#include "test_kanban_board.moc"
