// The Gantt chart built from storage: the synthetic year with 300 planned tasks
// in 30 projects and 200 links, plain and encrypted. A rebuild (the task read
// included) beside the task read plus the same build from the records in
// memory, at the day and the hour zoom (within 1.3x; under 150 and 200 ms);
// the same rebuild with every title new (nothing laid out yet); and a date
// change of a task with a chain of 100 dependants, its 101 writes and the one
// rebuild included (under 300 ms), beside the 100 dependants' writes alone and
// those in one transaction.
//
// And the actions of a bar's menu on that chart: a status set, a step in
// the task order, links cleared and tracking started, each from the emitted
// signal to the end of the one rebuild it causes, beside that rebuild alone
// (within 1.2x; under 200 ms); and the new-task form opened from the chart
// over 1,000 stored tasks (the handler's read and the form with its
// predecessor list; under 150 ms), beside the task read alone. The run ends
// with a table of the medians against their baselines and targets.
#include "core/data_manager.h"
#include "core/db/connection.h"
#include "core/storage/task_store.h"
#include "core/tracker.h"
#include "core/tracker_wiring.h"
#include "platform/fake/fake_platform.h"
#include "support/engine_stubs.h"
#include "support/gantt_figures.h"
#include "support/gui_bench_main.h"
#include "support/query_year.h"
#include "storage_test_access.h"
#include "ui/app_context.h"
#include "ui/gantt/gantt_signals.h"
#include "ui/gantt/gantt_task_bar.h"
#include "ui/gantt/gantt_widget.h"
#include "ui/prompter.h"
#include "utils/config_manager.h"
#include "utils/data_protector.h"
#include "utils/paths.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QSplitter>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const QString kPassword = QStringLiteral("мастер-пароль");
constexpr int kStoredIterations = 21;
constexpr int kChain = 100; // the dependants of task 1, one after another

SyntheticYear planned_year()
{
    SyntheticYear year = SyntheticYear::of_days(365);
    year.tasks = 300;
    return year;
}

// The plan over the year's 300 tasks (30 projects already): dates around
// today in both stored forms, a milestone now and then, tags and
// priorities; tasks 2 to 101 a chain behind task 1, and 100 more links among
// the last tasks, apart from the chain.
void plan_tasks(DataManager &dm)
{
    static const char *tags[] = {"[]", R"(["urgent"])", R"(["bug", "urgent"])", R"(["idea", "research"])",
                                 R"(["routine"])", R"(["blocked"])"};
    static const char *priorities[] = {"high", "medium", "medium", "low"};
    db::Connection conn = raw_connection(dm);
    db::Transaction tx(conn);
    for (int id = 1; id <= 300; ++id) {
        const QDate day = kNow.date().addDays(-60 + id * 7919 % 330);
        const bool with_time = id % 3 != 0;
        const int hour = 8 + id % 9;
        const double days = 0.25 + id * 31 % 14;
        const LocalDateTime start(day, QTime(with_time ? hour : 0, 0), 0);
        const LocalDateTime end = id % 17 == 0 ? start : start.add_secs(days * 86400);
        const auto form = [with_time](const LocalDateTime &t) {
            return with_time ? t.format(QStringLiteral("yyyy-MM-dd HH:mm")) : t.date_str();
        };
        db::Value depends = std::monostate{};
        if (id >= 2 && id <= kChain + 1)
            depends = QStringLiteral("[%1]").arg(id - 1);
        else if (id >= 102 && id <= 201)
            depends = id % 5 ? db::Value{QStringLiteral("[%1]").arg(202 + id * 37 % 99)}
                             : db::Value{std::int64_t(202 + id * 37 % 99)};
        conn.run("UPDATE tasks SET start_date = ?, end_date = ?, tags = ?, priority = ?, depends_on = ? WHERE id = ?",
                 form(start), form(end), QString::fromLatin1(tags[id % 6]), QString::fromLatin1(priorities[id % 4]),
                 depends, std::int64_t(id));
    }
    tx.commit();
}

// Each turn of the event loop after a rebuild: posted events, then the
// deletion of the old rows' buttons.
void finish_turn()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The chart over storage in a window whose view shows 1200 x 800.
struct StoredChart
{
    explicit StoredChart(bool encrypted) : clock(kNow)
    {
        const std::optional<QString> password = encrypted ? std::optional<QString>(kPassword) : std::nullopt;
        qputenv("APPDATA", dir.path().toUtf8());
        QDir().mkpath(get_data_dir());
        const QString cached = cached_synthetic_database(planned_year(), password);
        if (!QFile::copy(cached, QDir(get_data_dir()).filePath(QStringLiteral("gantt.db"))))
            throw std::runtime_error("cannot copy the synthetic history");
        dm = std::make_unique<DataManager>(QStringLiteral("gantt.db"), 10, password);
        plan_tasks(*dm);
        config = std::make_unique<ConfigManager>(dir.filePath(QStringLiteral("config.json")));
        adapter = std::make_unique<DataManagerTrackerStorage>(*dm);
        engine = bench_engine(*adapter, classifier, &clock);
        context = std::make_unique<AppContext>(
            AppContext::Services{config.get(), engine.get(), dm.get(), nullptr, qobject_cast<QApplication *>(qApp)});
        context->set_clock(&clock);
        widget = std::make_unique<GanttWidget>(*context);
        auto *view = widget->findChild<QGraphicsView *>(QStringLiteral("gantt_view"));
        widget->resize(1600, 900);
        widget->show();
        finish_turn();
        for (int i = 0; i < 4; ++i) {
            widget->resize(widget->size() + (kViewport - view->viewport()->size()));
            widget->findChild<QSplitter *>(QStringLiteral("gantt_splitter"))->setSizes({300, 4000});
            finish_turn();
        }
    }
    // The year's 300 tasks and `more` further ones, undated, in the same projects.
    void add_tasks(int more)
    {
        db::Connection conn = raw_connection(*dm);
        db::Transaction tx(conn);
        for (int i = 0; i < more; ++i)
            conn.run("INSERT INTO tasks (title, project, keyword, status, estimate_sec, created_at, description, "
                     "checklist, tags, start_date, end_date, sort_order, priority) "
                     "VALUES (?, ?, '', 'todo', 3600, ?, '', '[]', '[]', ?, ?, 0, 'medium')",
                     QStringLiteral("Задача из бэклога %1").arg(i + 1), QStringLiteral("Проект %1").arg(i % 30 + 1),
                     kNow.add_secs(-60.0 * i).to_iso(), kNow.date_str(), kNow.date().addDays(2).toString(Qt::ISODate));
        tx.commit();
    }
    ~StoredChart()
    {
        widget.reset();
        context.reset();
        engine.reset();
    }
    void zoom(int day_width)
    {
        if (widget->day_width != day_width) {
            widget->set_zoom(day_width);
            finish_turn();
        }
    }

    QTemporaryDir dir;
    FixedClock clock;
    NoClassifier classifier;
    std::unique_ptr<DataManager> dm;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<DataManagerTrackerStorage> adapter;
    std::unique_ptr<Tempovia> engine;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<GanttWidget> widget;
};

std::map<bool, std::unique_ptr<StoredChart>> &stored_charts()
{
    static std::map<bool, std::unique_ptr<StoredChart>> charts;
    return charts;
}

StoredChart &stored_chart(bool encrypted)
{
    auto &slot = stored_charts()[encrypted];
    if (!slot)
        slot = std::make_unique<StoredChart>(encrypted);
    return *slot;
}

std::string stored_figure(const char *what, int day_width, bool encrypted)
{
    return std::string(what) + ", " + zoom_name(day_width) + (encrypted ? ", encrypted" : ", plain");
}

// The rebuild as the event loop runs it, beside the task read and the same
// build from the records read, interleaved iteration by iteration.
void BM_Rebuild(benchmark::State &state)
{
    const int dw = static_cast<int>(state.range(0));
    const bool encrypted = state.range(1) != 0;
    StoredChart &c = stored_chart(encrypted);
    c.zoom(dw);
    std::vector<double> rebuild, read, build, ratio;
    std::size_t bars = 0, links = 0;
    bool rebuild_first = true;
    for (auto _ : state) {
        // In turns first and second, so that neither pays for the other.
        double r = 0, t = 0, b = 0;
        const auto run_rebuild = [&] {
            r = seconds_of([&] {
                c.widget->reload_data();
                finish_turn();
            });
        };
        const auto run_from_memory = [&] {
            std::vector<TaskRecord> tasks;
            t = seconds_of([&] { tasks = c.context->tasks()->get_all_tasks_with_time(); });
            b = seconds_of([&] {
                c.widget->build_from(tasks);
                finish_turn();
            });
        };
        if (rebuild_first) {
            run_rebuild();
            run_from_memory();
        } else {
            run_from_memory();
            run_rebuild();
        }
        rebuild_first = !rebuild_first;
        state.SetIterationTime(r);
        rebuild.push_back(r * 1000);
        read.push_back(t * 1000);
        build.push_back(b * 1000);
        ratio.push_back(r / (t + b));
        bars = c.widget->task_bars.size();
        links = static_cast<std::size_t>(c.widget->dependency_arrows.size());
    }
    medians()[stored_figure("rebuild", dw, encrypted)] = median(rebuild);
    medians()[stored_figure("read + build from memory", dw, encrypted)] = median(read) + median(build);
    medians()[stored_figure("task read", dw, encrypted)] = median(read);
    ratios()[stored_figure("rebuild", dw, encrypted)] = median(ratio);
    state.counters["read_ms"] = median(read);
    state.counters["build_ms"] = median(build);
    state.counters["bars"] = double(bars);
    state.counters["links"] = double(links);
}
BENCHMARK(BM_Rebuild)->ArgNames({"day_width", "encrypted"})->Args({40, 0})->Args({480, 0})->Args({40, 1})
    ->Args({480, 1})->UseManualTime()->Iterations(kStoredIterations)->Unit(benchmark::kMillisecond);

// A rebuild in which no title has been laid out before (each renamed, the
// renaming not timed), beside the rebuild of the same titles again.
void BM_RebuildNewTitles(benchmark::State &state)
{
    StoredChart &c = stored_chart(false);
    c.zoom(40);
    std::vector<double> fresh, again, ratio;
    int round = 0;
    for (auto _ : state) {
        raw_connection(*c.dm).run("UPDATE tasks SET title = 'Задача ' || id || ' (' || ? || ')'",
                                  QString::number(++round));
        const double f = seconds_of([&] {
            c.widget->reload_data();
            finish_turn();
        });
        const double a = seconds_of([&] {
            c.widget->reload_data();
            finish_turn();
        });
        state.SetIterationTime(f);
        fresh.push_back(f * 1000);
        again.push_back(a * 1000);
        ratio.push_back(f / a);
    }
    medians()["rebuild, every title new, day, plain"] = median(fresh);
    medians()["rebuild, titles laid out, day, plain"] = median(again);
    ratios()["rebuild, every title new, day, plain"] = median(ratio);
}
BENCHMARK(BM_RebuildNewTitles)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// Task 1 moved a day later, then back: its chain of 100 dependants shifted
// each time, every write and the one rebuild included; beside the same 100
// writes each through update_task_dates (a transaction each), and in one
// transaction on a raw connection.
void BM_DateChange(benchmark::State &state)
{
    const bool encrypted = state.range(0) != 0;
    StoredChart &c = stored_chart(encrypted);
    c.zoom(40);
    c.widget->reload_data();
    finish_turn();
    TaskStore &store = *c.context->tasks();
    std::vector<double> change, writes, one_tx, ratio;
    int direction = 1;
    const auto start_of = [&](std::int64_t id) {
        return raw_connection(*c.dm).query_text("SELECT start_date FROM tasks WHERE id = ?", id).value_or(QString());
    };
    const QString last_before = start_of(kChain + 1);
    int moves = 0;
    for (auto _ : state) {
        GanttTaskBar *bar = c.widget->task_bars.at(1);
        const double offset = bar->pos().x() / c.widget->day_width;
        const double duration = bar->rect().width() / c.widget->day_width;
        const double d = seconds_of([&] {
            c.widget->on_task_date_changed(1, offset + direction, duration);
            finish_turn();
        });
        moves += direction;
        direction = -direction;
        // The dependants' rows as they now stand, written again as they are.
        std::vector<std::pair<QString, QString>> rows;
        for (const TaskRecord &t : store.get_all_tasks_with_time())
            if (t.id >= 2 && t.id <= kChain + 1)
                rows.emplace_back(t.start_date.value_or(QString()), t.end_date.value_or(QString()));
        const double w = seconds_of([&] {
            std::int64_t id = 2;
            for (const auto &[s, e] : rows)
                store.update_task_dates(id++, s, e);
        });
        const double x = seconds_of([&] {
            db::Connection conn = raw_connection(*c.dm);
            db::Transaction tx(conn);
            std::int64_t id = 2;
            for (const auto &[s, e] : rows)
                conn.run("UPDATE tasks SET start_date = ?, end_date = ? WHERE id = ?", s, e, id++);
            tx.commit();
        });
        finish_turn(); // the writes' announcements: one more rebuild, not timed
        state.SetIterationTime(d);
        change.push_back(d * 1000);
        writes.push_back(w * 1000);
        one_tx.push_back(x * 1000);
        ratio.push_back(w / x);
    }
    const char *look = encrypted ? ", encrypted" : ", plain";
    medians()[std::string("date change, 100 shifted") + look] = median(change);
    medians()[std::string("100 update_task_dates") + look] = median(writes);
    medians()[std::string("100 updates in one transaction") + look] = median(one_tx);
    ratios()[std::string("100 update_task_dates") + look] = median(ratio);
    // Back where it began after an even number of moves; the chain's end moved along.
    const QString last_after = start_of(kChain + 1);
    state.counters["chain_end_moved"] = (moves == 0) == (last_after == last_before) ? 1 : 0;
}
BENCHMARK(BM_DateChange)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(kStoredIterations)
    ->Unit(benchmark::kMillisecond);

// Cancels every form at once, noting when it was asked to run it.
class CancellingPrompter final : public Prompter
{
public:
    int run_dialog(QDialog &) override
    {
        ++forms;
        return QDialog::Rejected;
    }
    int forms = 0;
};

const char *const kActions[] = {"status set", "order step", "links cleared", "tracking started"};

// A menu action on task 150 (a bar of the chart, in the middle of the
// list): emitted as the bar emits it, its write and the one rebuild it asks
// for; beside the rebuild alone, in turns first and second.
void BM_MenuAction(benchmark::State &state)
{
    const int action = static_cast<int>(state.range(0));
    const bool encrypted = state.range(1) != 0;
    StoredChart &c = stored_chart(encrypted);
    c.zoom(40);
    c.widget->reload_data();
    finish_turn();
    constexpr int kTask = 150;
    std::vector<double> acted, alone, ratio;
    int round = 0;
    bool action_first = true;
    for (auto _ : state) {
        ++round;
        double a = 0, r = 0;
        const auto run_action = [&] {
            GanttSignals *out = c.widget->task_bars.at(kTask)->signals();
            a = seconds_of([&] {
                switch (action) {
                case 0:
                    Q_EMIT out->status_changed(kTask, round % 2 ? QStringLiteral("done") : QStringLiteral("todo"));
                    break;
                case 1: Q_EMIT out->move_requested(kTask, round % 2 ? QStringLiteral("up") : QStringLiteral("down")); break;
                case 2: Q_EMIT out->links_cleared(kTask); break;
                default: Q_EMIT out->tracking_started(kTask); break;
                }
                finish_turn();
            });
        };
        const auto run_rebuild = [&] {
            r = seconds_of([&] {
                c.widget->reload_data();
                finish_turn();
            });
        };
        if (action_first) {
            run_action();
            run_rebuild();
        } else {
            run_rebuild();
            run_action();
        }
        action_first = !action_first;
        state.SetIterationTime(a);
        acted.push_back(a * 1000);
        alone.push_back(r * 1000);
        ratio.push_back(a / r);
    }
    const std::string look = encrypted ? ", encrypted" : ", plain";
    medians()[std::string(kActions[action]) + look] = median(acted);
    medians()[std::string("its rebuild alone (") + kActions[action] + ")" + look] = median(alone);
    ratios()[std::string(kActions[action]) + look] = median(ratio);
}
BENCHMARK(BM_MenuAction)->ArgNames({"action", "encrypted"})->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->UseManualTime()
    ->Iterations(kStoredIterations)->Unit(benchmark::kMillisecond);

// The new-task form opened from the chart's empty area over 1,000 stored
// tasks (cancelled at once), beside the task read alone.
void BM_NewTaskForm(benchmark::State &state)
{
    static std::unique_ptr<StoredChart> big;
    if (!big) {
        big = std::make_unique<StoredChart>(false);
        big->add_tasks(700);
    }
    auto prompter = std::make_unique<CancellingPrompter>();
    CancellingPrompter *script = prompter.get();
    big->context->set_prompter(std::move(prompter));
    TaskStore &store = *big->context->tasks();
    std::vector<double> opened, read;
    std::size_t tasks = 0;
    for (auto _ : state) {
        const double o = seconds_of([&] { big->widget->on_create_requested(85.0); });
        const double t = seconds_of([&] { tasks = store.get_all_tasks_with_time().size(); });
        finish_turn();
        state.SetIterationTime(o);
        opened.push_back(o * 1000);
        read.push_back(t * 1000);
    }
    medians()["new-task form, 1000 tasks, plain"] = median(opened);
    medians()["task read, 1000 tasks, plain"] = median(read);
    state.counters["tasks"] = double(tasks);
    state.counters["forms"] = double(script->forms);
    big->context->set_prompter(nullptr);
    big.reset();
}
BENCHMARK(BM_NewTaskForm)->UseManualTime()->Iterations(kStoredIterations)->Unit(benchmark::kMillisecond);

void print_stored_table()
{
    struct Row
    {
        std::string name;
        std::string baseline; // empty: an absolute target only
        double ratio_target;  // 0: none
        double ms_target;     // 0: none
    };
    std::vector<Row> rows;
    for (const bool encrypted : {false, true}) {
        for (const int dw : {40, 480})
            rows.push_back({stored_figure("rebuild", dw, encrypted), stored_figure("read + build from memory", dw,
                                                                                    encrypted),
                            1.3, dw == 40 ? 150.0 : 200.0});
        rows.push_back({stored_figure("task read", 40, encrypted), "", 0, encrypted ? 20.0 : 0});
    }
    rows.push_back({"rebuild, every title new, day, plain", "rebuild, titles laid out, day, plain", 0, 0});
    for (const char *look : {", plain", ", encrypted"}) {
        rows.push_back({std::string("date change, 100 shifted") + look, std::string("100 update_task_dates") + look,
                        0, 300});
        rows.push_back({std::string("100 update_task_dates") + look, std::string("100 updates in one transaction") + look,
                        0, 0});
        for (const char *action : kActions)
            rows.push_back({std::string(action) + look, std::string("its rebuild alone (") + action + ")" + look,
                            1.2, 200});
    }
    rows.push_back({"new-task form, 1000 tasks, plain", "task read, 1000 tasks, plain", 0, 150});
    std::printf("\n%-40s %9s %-44s %9s %7s  %s\n", "figure (median)", "ms", "baseline", "ms", "ratio", "target");
    for (const Row &r : rows) {
        const auto it = medians().find(r.name);
        if (it == medians().end())
            continue;
        const auto base = r.baseline.empty() ? medians().end() : medians().find(r.baseline);
        const auto own_ratio = ratios().find(r.name);
        double ratio = 0;
        if (own_ratio != ratios().end())
            ratio = own_ratio->second;
        else if (base != medians().end())
            ratio = it->second / base->second;
        std::string target;
        bool ok = true;
        if (r.ratio_target > 0) {
            target += "<= " + std::to_string(r.ratio_target).substr(0, 3) + "x";
            ok = ok && ratio <= r.ratio_target;
        }
        if (r.ms_target > 0) {
            target += (target.empty() ? "< " : ", < ") + std::to_string(static_cast<int>(r.ms_target)) + " ms";
            ok = ok && it->second < r.ms_target;
        }
        if (base != medians().end())
            std::printf("%-40s %9.2f %-44s %9.2f %6.2fx  %s%s\n", r.name.c_str(), it->second, r.baseline.c_str(),
                        base->second, ratio, target.c_str(), target.empty() ? "" : ok ? "  ok" : "  OVER");
        else
            std::printf("%-40s %9.2f %-44s %9s %7s  %s%s\n", r.name.c_str(), it->second, "", "", "", target.c_str(),
                        target.empty() ? "" : ok ? "  ok" : "  OVER");
    }
    std::printf("(the rebuild: reload_data and the turn of the event loop that runs it, the task read included;\n"
                " its ratio: the median of the iterations' own ratios to the read plus the build from the records\n"
                " read, measured right after it. 300 tasks in 30 projects, 200 links, in the synthetic year)\n");
}

} // namespace

int main(int argc, char **argv)
{
    return run_gui_benchmarks(
        argc, argv,
        [] {
            print_stored_table();
            stored_charts().clear();
        },
        true);
}
