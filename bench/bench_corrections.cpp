// The journal's corrections and the projects page's details over a synthetic
// year (250,000 sessions), plain and encrypted.
//
// Corrections: the 2,000 rows the journal shows at most, corrected at once
// (one storage call: one connection, one transaction), beside the same
// correction made row by row (a keyed connection and a commit each; run over
// 200 rows and given per row, as 2,000 would take half a minute encrypted).
//
// Details: one click on the largest project, with the project index and on a
// copy of the same file without it.
#include "core/data_manager.h"
#include "support/query_year.h"
#include "utils/paths.h"
#include "storage_test_access.h"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace {

const QString kPassword = QStringLiteral("мастер-пароль");

std::optional<QString> password_for(bool encrypted)
{
    return encrypted ? std::optional<QString>(kPassword) : std::nullopt;
}

// A data folder of its own holding a writable copy of the year.
struct Workspace
{
    explicit Workspace(bool encrypted, bool drop_project_index = false)
    {
        qputenv("APPDATA", dir.path().toLocal8Bit());
        const SyntheticYear year = SyntheticYear::of_days(365);
        const QString cached = cached_synthetic_database(year, password_for(encrypted));
        ok = QFile::copy(cached, QDir(get_data_dir()).filePath(QStringLiteral("activity_data.db")));
        dm = std::make_unique<DataManager>(QStringLiteral("activity_data.db"), 10, password_for(encrypted));
        dm->set_reference_date(year.last_day);
        if (drop_project_index) {
            db::Connection conn = raw_connection(*dm);
            conn.exec("DROP INDEX IF EXISTS idx_project_date");
        }
    }
    // The ids of the newest `n` sessions, as the journal lists them.
    std::vector<std::int64_t> newest(int n)
    {
        std::vector<std::int64_t> ids;
        db::Connection conn = raw_connection(*dm);
        db::Statement st = conn.prepare("SELECT id FROM activities ORDER BY timestamp DESC LIMIT ?");
        st.bind(1, n);
        while (st.step())
            ids.push_back(st.int64(0));
        return ids;
    }

    QTemporaryDir dir;
    bool ok = false;
    std::unique_ptr<DataManager> dm;
};

const char *label(bool encrypted)
{
    return encrypted ? "encrypted" : "plain";
}

// 0: category, 1: real project, 2: task.
void correct_all(DataManager &dm, int kind, const std::vector<std::int64_t> &ids, int round)
{
    switch (kind) {
    case 0: dm.update_sessions_category(ids, round % 2 ? "разработка" : "чтение", true); break;
    case 1: {
        // As the journal binds them: each row keeps its shown category.
        std::vector<CorrectionStore::ShownCategory> rows;
        rows.reserve(ids.size());
        for (const std::int64_t id : ids)
            rows.push_back({id, QStringLiteral("разработка")});
        dm.bind_sessions_to_project(rows, round % 2 ? "Проект 01" : "Проект 02");
        break;
    }
    default: dm.update_sessions_task(ids, round % 2 ? 1 : 2); break;
    }
}

void correct_one(DataManager &dm, int kind, std::int64_t id, int round)
{
    switch (kind) {
    case 0: dm.update_session_category(id, round % 2 ? "разработка" : "чтение", true); break;
    case 1:
        // Binding a row to a real project row by row: two writes.
        dm.update_session_project(id, round % 2 ? "Проект 01" : "Проект 02");
        dm.update_session_category(id, "разработка", true);
        break;
    default: dm.update_session_task_and_productivity(id, round % 2 ? 1 : 2); break;
    }
}

void BM_Journal2000_Bulk(benchmark::State &state)
{
    const int kind = static_cast<int>(state.range(0));
    const bool encrypted = state.range(1) != 0;
    Workspace ws(encrypted);
    if (!ws.ok) {
        state.SkipWithError("cannot copy the history");
        return;
    }
    const std::vector<std::int64_t> ids = ws.newest(2000);
    int round = 0;
    for (auto _ : state)
        correct_all(*ws.dm, kind, ids, ++round);
    state.counters["rows"] = static_cast<double>(ids.size());
    state.SetLabel(label(encrypted));
}

void BM_Journal200_RowByRow(benchmark::State &state)
{
    const int kind = static_cast<int>(state.range(0));
    const bool encrypted = state.range(1) != 0;
    Workspace ws(encrypted);
    if (!ws.ok) {
        state.SkipWithError("cannot copy the history");
        return;
    }
    const std::vector<std::int64_t> ids = ws.newest(200);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (const std::int64_t id : ids)
            correct_one(*ws.dm, kind, id, round);
    }
    state.counters["rows"] = static_cast<double>(ids.size());
    state.SetLabel(label(encrypted));
}

void BM_ProjectDetails(benchmark::State &state)
{
    const bool encrypted = state.range(0) != 0;
    const bool indexed = state.range(1) != 0;
    Workspace ws(encrypted, !indexed);
    if (!ws.ok) {
        state.SkipWithError("cannot copy the history");
        return;
    }
    std::int64_t total = 0;
    for (auto _ : state) {
        const ProjectDetails d = ws.dm->get_project_details(QStringLiteral("Проект 01"), 30);
        total = d.total_sec;
        benchmark::DoNotOptimize(d);
    }
    state.counters["total_h"] = static_cast<double>(total) / 3600.0;
    state.SetLabel(QStringLiteral("%1, %2").arg(label(encrypted), indexed ? "project index" : "no project index")
                       .toStdString());
}

} // namespace

// Arguments: kind (0 category, 1 project, 2 task), encrypted.
BENCHMARK(BM_Journal2000_Bulk)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Journal200_RowByRow)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ProjectDetails)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    spdlog::set_level(spdlog::level::off);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
