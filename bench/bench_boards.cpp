// The Kanban board over the synthetic year with 300 tasks (a fifth of the
// productive sessions bound to them), plain and encrypted:
//  - the task listing with each task's productive time, beside the same
//    statement forced onto the bare task-id index (which reads each bound
//    session's row), and beside the 300 rows without the time;
//  - the engine's task-cache refresh (under its lock), beside its read of the
//    five fields alone;
//  - one rebuild of the board with 150 cards (the same year, the other tasks
//    removed), beside making and placing the same 150 cards alone;
//  - one rebuild of the Eisenhower matrix with the 300 tasks all open (with
//    deadlines around the day, tags and priorities), beside making and
//    placing its cards alone;
//  - the edit form of a task with 10,000 productive sessions in the year:
//    the history query, beside the task listing, filling a plain 4-column
//    QTableWidget with the rows, and opening the form (query, form, first
//    paint), beside the query alone;
//  - the new-task form with 1,000 tasks offered as predecessors, beside the
//    form with none.
// The histories come from the benchmarks' cache folder (see bench_history).
#include "core/data_manager.h"
#include "core/db/connection.h"
#include "core/tracker.h"
#include "core/tracker_wiring.h"
#include "platform/fake/fake_platform.h"
#include "support/engine_stubs.h"
#include "support/median_table.h"
#include "support/query_year.h"
#include "ui/app_context.h"
#include "ui/boards/kanban_board.h"
#include "ui/boards/kanban_list.h"
#include "ui/boards/matrix_board.h"
#include "ui/boards/matrix_list.h"
#include "ui/boards/task_card.h"
#include "ui/dialogs/task_dialog.h"
#include "ui/dialogs/task_edit_dialog.h"
#include "ui/theme.h"
#include "utils/config_manager.h"
#include "utils/paths.h"
#include "utils/data_protector.h"
#include "storage_test_access.h"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace {

const QString kPassword = QStringLiteral("мастер-пароль");

SyntheticYear board_year()
{
    SyntheticYear year = SyntheticYear::of_days(365);
    year.tasks = 300;
    return year;
}

// The listing's statement (as the task store runs it), forced onto the index
// of the task id alone, and the listing without the time.
const char *kColumns =
    "t.id, t.title, t.project, t.keyword, t.status, t.estimate_sec, t.description, t.checklist, t.tags, "
    "t.created_at, t.start_date, t.end_date, t.depends_on, t.priority";
const std::string kOnTaskIdIndex = std::string("SELECT ") + kColumns
                                   + ", COALESCE((SELECT SUM(a.duration) FROM activities a INDEXED BY idx_task_id "
                                     "WHERE a.task_id = t.id AND +a.productive = ?), 0) AS spent_sec FROM tasks t "
                                     "ORDER BY COALESCE(t.sort_order, 0) DESC, t.created_at DESC, t.id DESC";
const std::string kWithoutTime = std::string("SELECT ") + kColumns
                                 + " FROM tasks t ORDER BY COALESCE(t.sort_order, 0) DESC, t.created_at DESC, t.id DESC";
const std::string kFiveFields = "SELECT id, title, project, keyword, status FROM tasks "
                                "ORDER BY COALESCE(sort_order, 0) DESC, created_at DESC, id DESC";

// Steps through a statement's rows reading every column, as a listing does.
std::size_t read_rows(db::Connection &conn, const std::string &sql, bool bind_mark)
{
    db::Statement st = conn.prepare(sql);
    if (bind_mark)
        st.bind(1, QStringLiteral("Да"));
    std::size_t rows = 0;
    const int columns = st.column_count();
    while (st.step()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(st.value(c));
        ++rows;
    }
    return rows;
}

class NoClassifier final : public TrackerClassifier
{
public:
    WindowClassification classify(const WindowInfo &) override { return {}; }
    bool uses_ml() override { return false; }
};

// Tags, checklists, priorities and descriptions as users give them, on the
// tasks the generator made without.
void decorate_tasks(DataManager &dm)
{
    static const char *tags[] = {"[]", R"(["urgent"])", R"(["bug", "urgent"])", R"(["idea", "research"])",
                                 R"(["routine"])", R"(["blocked"])"};
    static const char *priorities[] = {"high", "medium", "medium", "low"};
    db::Connection conn = raw_connection(dm);
    db::Transaction tx(conn);
    for (std::int64_t id = 1; id <= 300; ++id) {
        QString checklist = QStringLiteral("[]");
        if (id % 3 == 0)
            checklist = QStringLiteral(R"([{"text": "Черновик", "checked": true}, {"text": "Ревью", "checked": %1}, )"
                                       R"({"text": "Выпуск", "checked": false}])")
                            .arg(id % 2 ? QStringLiteral("true") : QStringLiteral("false"));
        conn.run("UPDATE tasks SET tags = ?, checklist = ?, priority = ?, description = ? WHERE id = ?",
                 QString::fromLatin1(tags[id % 6]), checklist, QString::fromLatin1(priorities[id % 4]),
                 QStringLiteral("Описание задачи %1").arg(id), id);
    }
    tx.commit();
}

// The forms' and the matrix's year: every task open, with a deadline
// between five days ago and a fortnight ahead (some with a time of day),
// and task 1 worked on in 10,000 of the year's productive sessions.
constexpr std::int64_t kHistoryTask = 1;
constexpr int kHistorySessions = 10'000;

void open_every_task(DataManager &dm)
{
    db::Connection conn = raw_connection(dm);
    db::Transaction tx(conn);
    for (std::int64_t id = 1; id <= 300; ++id) {
        QString end = QDate(2025, 3, 11).addDays(int(id % 20) - 5).toString(QStringLiteral("yyyy-MM-dd"));
        if (id % 3 == 0)
            end += QStringLiteral(" 18:00");
        conn.run("UPDATE tasks SET status = ?, completed_at = NULL, start_date = '2025-03-01', end_date = ? "
                 "WHERE id = ?",
                 id % 4 == 0 ? QStringLiteral("in_progress") : QStringLiteral("todo"), end, id);
    }
    conn.run("UPDATE activities SET task_id = ? WHERE id IN (SELECT id FROM activities WHERE productive = 'Да' "
             "ORDER BY id DESC LIMIT ?)",
             kHistoryTask, std::int64_t(kHistorySessions));
    conn.run("UPDATE activities SET task_id = NULL WHERE task_id = ? AND productive != 'Да'", kHistoryTask);
    tx.commit();
    // As days of ordinary writes leave it: the changes in the file itself.
    conn.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

struct Year
{
    // `cards`: the tasks kept (the board's year), else all 300. `forms`: the
    // forms' year (see open_every_task).
    Year(bool encrypted, int cards, bool forms = false)
    {
        const std::optional<QString> password = encrypted ? std::optional<QString>(kPassword) : std::nullopt;
        qputenv("APPDATA", appdata.path().toUtf8());
        QDir().mkpath(get_data_dir());
        const QString cached = cached_synthetic_database(board_year(), password);
        if (!QFile::copy(cached, QDir(get_data_dir()).filePath(QStringLiteral("history.db"))))
            throw std::runtime_error("cannot copy the synthetic history");
        // Opening builds the new index over the history once.
        dm = std::make_unique<DataManager>(QStringLiteral("history.db"), 10, password);
        decorate_tasks(*dm);
        if (cards > 0)
            raw_connection(*dm).run("DELETE FROM tasks WHERE id > ?", std::int64_t(cards));
        if (forms)
            open_every_task(*dm);
        config = std::make_unique<ConfigManager>(appdata.filePath(QStringLiteral("config.json")));
        adapter = std::make_unique<DataManagerTrackerStorage>(*dm);
        engine = bench_engine(*adapter, classifier, &clock);
        context = std::make_unique<AppContext>(AppContext::Services{config.get(), engine.get(), dm.get(), nullptr, qApp});
        context->set_theme(true);
    }

    QTemporaryDir appdata;
    FixedClock clock{LocalDateTime(QDate(2025, 3, 11), QTime(15, 0), 0)};
    NoClassifier classifier;
    std::unique_ptr<DataManager> dm;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<DataManagerTrackerStorage> adapter;
    std::unique_ptr<Tempovia> engine;
    std::unique_ptr<AppContext> context;
};

// Opened once each; closed before the application goes.
std::map<std::tuple<bool, int, bool>, std::unique_ptr<Year>> opened;

Year &year(bool encrypted, int cards = 0, bool forms = false)
{
    auto &slot = opened[{encrypted, cards, forms}];
    if (!slot)
        slot = std::make_unique<Year>(encrypted, cards, forms);
    return *slot;
}

Year &forms_year()
{
    return year(false, 0, true);
}

std::string key(const char *what, bool encrypted, const char *which)
{
    return std::string(what) + (encrypted ? "/encrypted/" : "/plain/") + which;
}

// --- Storage -----------------------------------------------------------------------

void register_storage(bool encrypted)
{
    const auto reg = [](const std::string &name, auto fn) {
        benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
    };
    reg(key("listing", encrypted, "ours"), [encrypted](benchmark::State &state) {
        Year &y = year(encrypted);
        for (auto _ : state)
            benchmark::DoNotOptimize(y.dm->get_all_tasks_with_time());
    });
    reg(key("listing", encrypted, "on idx_task_id"), [encrypted](benchmark::State &state) {
        Year &y = year(encrypted);
        for (auto _ : state) {
            db::Connection conn = raw_connection(*y.dm);
            benchmark::DoNotOptimize(read_rows(conn, kOnTaskIdIndex, true));
        }
    });
    reg(key("listing", encrypted, "no time"), [encrypted](benchmark::State &state) {
        Year &y = year(encrypted);
        for (auto _ : state) {
            db::Connection conn = raw_connection(*y.dm);
            benchmark::DoNotOptimize(read_rows(conn, kWithoutTime, false));
        }
    });
    reg(key("cache", encrypted, "ours"), [encrypted](benchmark::State &state) {
        Year &y = year(encrypted);
        for (auto _ : state)
            y.engine->update_tasks_cache();
    });
    reg(key("cache", encrypted, "five fields alone"), [encrypted](benchmark::State &state) {
        Year &y = year(encrypted);
        for (auto _ : state) {
            db::Connection conn = raw_connection(*y.dm);
            benchmark::DoNotOptimize(read_rows(conn, kFiveFields, false));
        }
    });
}

// --- The board ------------------------------------------------------------------------

// The board of 150 cards (plain), built once; its constructor's rebuild is
// not measured.
std::unique_ptr<KanbanBoardWidget> g_board;

// What the event loop does after a rebuild, before the next one: the new
// widgets' posted events (polish, layout) and the old cards' deletion.
void finish_turn()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The same cards made from records already read and placed in three lists
// as the rebuild places them.
struct CardsAlone
{
    explicit CardsAlone(Year &y) : tasks(y.dm->get_all_tasks_with_time()), colors(y.context->colors()), now(y.clock.now())
    {
        auto *layout = new QVBoxLayout(&host);
        for (const QString &status : KanbanBoardWidget::statuses()) {
            lists[status] = new KanbanListWidget(status, &host);
            layout->addWidget(lists[status]);
        }
    }
    void run()
    {
        for (auto &[status, list] : lists)
            list->clear();
        for (const TaskRecord &task : tasks) {
            const auto it = lists.find(task.status);
            if (it == lists.end())
                continue;
            auto *card = new TaskCard(task, colors, false, now, it->second->viewport());
            auto *item = new QListWidgetItem(it->second);
            item->setData(Qt::UserRole, QVariant::fromValue<qint64>(task.id));
            it->second->setItemWidget(item, card);
            card->ensurePolished();
            item->setSizeHint(card->sizeHint());
        }
    }

    const std::vector<TaskRecord> tasks;
    const ColorTable &colors;
    const LocalDateTime now;
    QWidget host;
    std::map<QString, KanbanListWidget *> lists;
};
std::unique_ptr<CardsAlone> g_cards;

// The rebuild and the cards alone, one after the other in each iteration,
// so that a shared machine's load falls on both alike; the iteration's time
// is the rebuild's.
std::vector<double> g_rebuild_ms, g_cards_ms;

void BM_BoardRebuildBesideCards(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    Year &y = year(false, 150);
    if (!g_board)
        g_board = std::make_unique<KanbanBoardWidget>(*y.context);
    if (!g_cards)
        g_cards = std::make_unique<CardsAlone>(y);
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    for (auto _ : state) {
        const auto t0 = Clock::now();
        g_board->reload_board();
        finish_turn();
        const auto t1 = Clock::now();
        g_cards->run();
        finish_turn();
        const auto t2 = Clock::now();
        g_rebuild_ms.push_back(ms(t0, t1));
        g_cards_ms.push_back(ms(t1, t2));
        state.SetIterationTime(ms(t0, t1) / 1000.0);
    }
    int cards = 0;
    for (const QString &status : KanbanBoardWidget::statuses())
        cards += g_board->findChild<KanbanListWidget *>(QStringLiteral("kanban_list_") + status)->count();
    state.counters["cards"] = cards;
}

// --- The matrix ----------------------------------------------------------------------

std::unique_ptr<MatrixBoardWidget> g_matrix;

// The matrix's cards made from records already read and sorted, placed in
// four quadrant lists as the rebuild places them.
struct MatrixCardsAlone
{
    explicit MatrixCardsAlone(Year &y) : colors(y.context->colors()), now(y.clock.now())
    {
        auto *layout = new QVBoxLayout(&host);
        for (int q = 1; q <= 4; ++q) {
            lists[q] = new MatrixListWidget(q, &host);
            layout->addWidget(lists[q]);
        }
        const int days = y.config->urgency_threshold_days();
        for (TaskRecord &task : y.dm->get_all_tasks_with_time())
            if (const std::optional<int> q = MatrixBoardWidget::quadrant_of(task, now.date(), days))
                placed.emplace_back(std::move(task), *q);
    }
    void run()
    {
        for (auto &[q, list] : lists)
            list->clear();
        for (const auto &[task, q] : placed) {
            MatrixListWidget *list = lists.at(q);
            auto *card = new TaskCard(task, colors, false, now, list->viewport());
            auto *item = new QListWidgetItem(list);
            item->setData(Qt::UserRole, QVariant::fromValue<qint64>(task.id));
            list->setItemWidget(item, card);
            card->ensurePolished();
            item->setSizeHint(card->sizeHint());
        }
    }

    const ColorTable &colors;
    const LocalDateTime now;
    std::vector<std::pair<TaskRecord, int>> placed;
    QWidget host;
    std::map<int, MatrixListWidget *> lists;
};
std::unique_ptr<MatrixCardsAlone> g_matrix_cards;
std::vector<double> g_matrix_ms, g_matrix_cards_ms;

double elapsed_ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void BM_MatrixRebuildBesideCards(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    Year &y = forms_year();
    if (!g_matrix)
        g_matrix = std::make_unique<MatrixBoardWidget>(*y.context);
    if (!g_matrix_cards)
        g_matrix_cards = std::make_unique<MatrixCardsAlone>(y);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        g_matrix->reload_matrix();
        finish_turn();
        const auto t1 = Clock::now();
        g_matrix_cards->run();
        finish_turn();
        const auto t2 = Clock::now();
        g_matrix_ms.push_back(elapsed_ms(t0, t1));
        g_matrix_cards_ms.push_back(elapsed_ms(t1, t2));
        state.SetIterationTime(elapsed_ms(t0, t1) / 1000.0);
    }
    int cards = 0;
    for (int q = 1; q <= 4; ++q)
        cards += g_matrix->findChild<MatrixListWidget *>(QStringLiteral("matrix_list_%1").arg(q))->count();
    state.counters["cards"] = cards;
}

// --- The forms -------------------------------------------------------------------------

// Shown and drawn once, as it opens on the screen.
void open_and_draw(QDialog &dialog)
{
    dialog.show();
    QCoreApplication::processEvents();
    dialog.repaint();
}

void register_forms()
{
    const auto reg = [](const std::string &name, auto fn) {
        benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
    };
    reg("history/query", [](benchmark::State &state) {
        Year &y = forms_year();
        std::size_t rows = 0;
        for (auto _ : state)
            rows = y.dm->get_task_time_history(kHistoryTask).size();
        state.counters["rows"] = double(rows);
    });
    reg("history/task listing", [](benchmark::State &state) {
        Year &y = forms_year();
        for (auto _ : state)
            benchmark::DoNotOptimize(y.dm->get_all_tasks_with_time());
    });
    reg("history/QTableWidget fill", [](benchmark::State &state) {
        Year &y = forms_year();
        const std::vector<TaskTimeHistoryRow> rows = y.dm->get_task_time_history(kHistoryTask);
        for (auto _ : state) {
            QTableWidget table(0, 4);
            table.setRowCount(int(rows.size()));
            for (int r = 0; r < int(rows.size()); ++r) {
                const TaskTimeHistoryRow &row = rows[std::size_t(r)];
                table.setItem(r, 0, new QTableWidgetItem(row.date_str));
                table.setItem(r, 1, new QTableWidgetItem(row.time_str));
                table.setItem(r, 2, new QTableWidgetItem(TaskEditDialog::duration_text(row.duration)));
                table.setItem(r, 3, new QTableWidgetItem(row.app_name + QStringLiteral(": ") + row.window_title));
            }
            benchmark::DoNotOptimize(table.rowCount());
        }
    });
}

// The edit form opened (the history read, the form made, shown and drawn)
// and the history query alone, interleaved.
std::vector<double> g_edit_ms, g_history_ms;

void BM_EditFormBesideHistoryQuery(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    Year &y = forms_year();
    const std::vector<TaskRecord> tasks = y.dm->get_all_tasks_with_time();
    const auto it = std::find_if(tasks.begin(), tasks.end(), [](const TaskRecord &t) { return t.id == kHistoryTask; });
    const QStringList projects = {QStringLiteral("Tempovia"), QStringLiteral("Сайт")};
    int rows = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(y.dm->get_task_time_history(kHistoryTask));
        const auto t1 = Clock::now();
        {
            TaskEditDialog dialog(*it, projects, tasks, y.dm->get_task_time_history(kHistoryTask), y.clock.now());
            open_and_draw(dialog);
            const auto t2 = Clock::now();
            g_history_ms.push_back(elapsed_ms(t0, t1));
            g_edit_ms.push_back(elapsed_ms(t1, t2));
            state.SetIterationTime(elapsed_ms(t1, t2) / 1000.0);
            rows = dialog.findChild<QAbstractItemView *>(QStringLiteral("history_table"))->model()->rowCount();
        }
        finish_turn();
    }
    state.counters["rows"] = rows;
}

// The new-task form with 1,000 predecessors offered, and with none.
std::vector<double> g_new_form_ms, g_empty_form_ms;

void BM_NewFormBesideEmpty(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    Year &y = forms_year();
    std::vector<TaskRecord> tasks;
    const std::vector<TaskRecord> listed = y.dm->get_all_tasks_with_time();
    for (int i = 0; i < 1000; ++i) {
        TaskRecord t = listed[std::size_t(i) % listed.size()];
        t.id = i + 1;
        t.title = QStringLiteral("%1 — этап %2").arg(t.title).arg(i / int(listed.size()) + 1);
        tasks.push_back(std::move(t));
    }
    const QStringList projects = {QStringLiteral("Tempovia"), QStringLiteral("Сайт")};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            TaskDialog dialog(projects, {}, y.clock.now());
            open_and_draw(dialog);
        }
        const auto t1 = Clock::now();
        finish_turn();
        const auto t2 = Clock::now();
        {
            TaskDialog dialog(projects, tasks, y.clock.now());
            open_and_draw(dialog);
            const auto t3 = Clock::now();
            g_empty_form_ms.push_back(elapsed_ms(t0, t1));
            g_new_form_ms.push_back(elapsed_ms(t2, t3));
            state.SetIterationTime(elapsed_ms(t2, t3) / 1000.0);
        }
        finish_turn();
    }
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ratio(const std::map<std::string, double> &ms, const std::string &a, const std::string &b)
{
    const auto x = ms.find(a), y = ms.find(b);
    return x == ms.end() || y == ms.end() || y->second <= 0 ? 0.0 : x->second / y->second;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    spdlog::set_level(spdlog::level::warn);
    QTemporaryDir appdata;
    qputenv("APPDATA", appdata.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    for (const bool encrypted : {false, true})
        register_storage(encrypted);
    benchmark::RegisterBenchmark("board/150 cards/reload_board beside the cards alone", BM_BoardRebuildBesideCards)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(21);
    benchmark::RegisterBenchmark("matrix/300 open tasks/reload_matrix beside the cards alone",
                                 BM_MatrixRebuildBesideCards)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(21);
    register_forms();
    benchmark::RegisterBenchmark("forms/TaskEditDialog open beside the history query", BM_EditFormBesideHistoryQuery)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(21);
    benchmark::RegisterBenchmark("forms/TaskDialog with 1,000 tasks beside none", BM_NewFormBesideEmpty)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(21);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &ms = reporter.ms;

    std::printf("\n%-36s %10s %12s %8s   (ms, median of 7)\n", "", "ours", "baseline", "ratio");
    for (const bool encrypted : {false, true}) {
        const char *look = encrypted ? "encrypted" : "plain";
        std::printf("%-36s %10s %12s %8.2f   target%s <= 0.3; baseline: the statement on idx_task_id\n",
                    (std::string("task listing, 300 tasks, ") + look).c_str(),
                    cell(ms, key("listing", encrypted, "ours"), 2).c_str(),
                    cell(ms, key("listing", encrypted, "on idx_task_id"), 2).c_str(),
                    ratio(ms, key("listing", encrypted, "ours"), key("listing", encrypted, "on idx_task_id")),
                    encrypted ? " < 20 ms," : "");
        std::printf("%-36s %10s %12s %8.2f   reference: the 300 rows without the time\n", "",
                    cell(ms, key("listing", encrypted, "ours"), 2).c_str(),
                    cell(ms, key("listing", encrypted, "no time"), 2).c_str(),
                    ratio(ms, key("listing", encrypted, "ours"), key("listing", encrypted, "no time")));
        std::printf("%-36s %10s %12s %8.2f   target <= 3; baseline: its five fields read alone\n",
                    (std::string("engine task cache refresh, ") + look).c_str(),
                    cell(ms, key("cache", encrypted, "ours"), 3).c_str(),
                    cell(ms, key("cache", encrypted, "five fields alone"), 3).c_str(),
                    ratio(ms, key("cache", encrypted, "ours"), key("cache", encrypted, "five fields alone")));
    }
    const double rebuild = median(g_rebuild_ms), cards = median(g_cards_ms);
    std::printf("%-36s %10.1f %12.1f %8.2f   target < 400 ms, <= 1.3; baseline: the cards made alone "
                "(median of %zu, interleaved)\n",
                "reload_board, 150 cards, plain", rebuild, cards, cards > 0 ? rebuild / cards : 0.0,
                g_rebuild_ms.size());
    const double matrix = median(g_matrix_ms), matrix_cards = median(g_matrix_cards_ms);
    std::printf("%-36s %10.1f %12.1f %8.2f   target <= 1.3; baseline: its cards made alone "
                "(median of %zu, interleaved)\n",
                "reload_matrix, 300 open tasks", matrix, matrix_cards, matrix_cards > 0 ? matrix / matrix_cards : 0.0,
                g_matrix_ms.size());
    std::printf("%-36s %10s %12s %8.2f   reference 0.2-0.3; baseline: the task listing\n",
                "history query, 10,000 sessions", cell(ms, "history/query", 2).c_str(),
                cell(ms, "history/task listing", 2).c_str(), ratio(ms, "history/query", "history/task listing"));
    std::printf("%-36s %10s %12s %8.2f   reference 1.7-2.1; baseline: the history query\n",
                "QTableWidget filled with them", cell(ms, "history/QTableWidget fill", 2).c_str(),
                cell(ms, "history/query", 2).c_str(), ratio(ms, "history/QTableWidget fill", "history/query"));
    const double edit = median(g_edit_ms), history = median(g_history_ms);
    std::printf("%-36s %10.1f %12.1f %8.2f   target < 100 ms, <= 4; baseline: the history query alone "
                "(median of %zu, interleaved)\n",
                "TaskEditDialog opens (query + form)", edit, history, history > 0 ? edit / history : 0.0,
                g_edit_ms.size());
    const double form = median(g_new_form_ms), empty = median(g_empty_form_ms);
    std::printf("%-36s %10.1f %12.1f %8.2f   target < 100 ms; baseline: the form with no task offered "
                "(median of %zu, interleaved)\n",
                "TaskDialog, 1,000 predecessors", form, empty, empty > 0 ? form / empty : 0.0, g_new_form_ms.size());
    g_matrix_cards.reset();
    g_matrix.reset();
    g_cards.reset();
    g_board.reset();
    opened.clear();
    benchmark::Shutdown();
    return 0;
}
