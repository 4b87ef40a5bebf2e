// Storage: the cost of a connection (the derived raw key against a full key
// derivation, side by side) and of appending session records through the
// write buffer: one batch of ten into a one-year history beside the bare
// insert of the same rows, and 10,000 records into a new file.
#include "core/data_manager.h"
#include "core/db/sqlite_api.h"
#include "support/query_year.h"
#include "utils/paths.h"
#include "utils/local_time.h"
#include "storage_test_access.h"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("мастер-пароль");

// Finished sessions of the synthetic history's mix (applications,
// categories, projects, titles, task hints), dated after the one-year history.
const std::vector<SessionRecord> &varied_records()
{
    static const std::vector<SessionRecord> records = [] {
        SyntheticYear later = SyntheticYear::of_days(30);
        later.last_day = QDate(2025, 7, 30);
        later.seed = 7;
        std::vector<SessionRecord> out;
        SyntheticSessions sessions(later);
        SessionRecord r;
        while (sessions.next(r))
            out.push_back(r);
        return out;
    }();
    return records;
}

// A data folder of its own for each benchmark.
struct Workspace
{
    Workspace()
    {
        qputenv("APPDATA", dir.path().toLocal8Bit());
    }
    QTemporaryDir dir;
};

std::optional<QString> password_for(bool encrypted)
{
    return encrypted ? std::optional<QString>(kPassword) : std::nullopt;
}

// What every storage call costs to open its connection with the key it keeps
// (the raw key derived once from the password and the file's salt).
void BM_Connect_DerivedKey(benchmark::State &state)
{
    Workspace ws;
    const bool encrypted = state.range(0) != 0;
    DataManager dm(QStringLiteral("activity_data.db"), 10, password_for(encrypted));
    for (auto _ : state) {
        db::Connection conn = raw_connection(dm);
        benchmark::DoNotOptimize(conn.handle());
    }
    state.SetLabel(encrypted ? "encrypted, raw key" : "plain");
}
BENCHMARK(BM_Connect_DerivedKey)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);

#if TEMPOVIA_HAS_SQLCIPHER
// The naive open of the same file: the passphrase as key, so every connection
// runs the full key derivation (PBKDF2, 256000 iterations).
void BM_Connect_FullDerivation(benchmark::State &state)
{
    Workspace ws;
    DataManager dm(QStringLiteral("activity_data.db"), 10, kPassword);
    const QByteArray key = kPassword.toUtf8();
    for (auto _ : state) {
        db::Connection conn = db::Connection::open(dm.db_name(), std::chrono::seconds(10));
        sqlite3_key_v2(conn.handle(), "main", key.constData(), static_cast<int>(key.size()));
        conn.exec("PRAGMA kdf_iter = 256000");
        conn.query_int("SELECT count(*) FROM sqlite_master");
        conn.exec("PRAGMA journal_mode = WAL");
        benchmark::DoNotOptimize(conn.handle());
    }
    state.SetLabel("encrypted, passphrase");
}
BENCHMARK(BM_Connect_FullDerivation)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
#endif

// One batch of ten varied sessions handed to the buffer of a storage that
// holds a year of history (the tenth record writes the batch).
void BM_BatchOfTen(benchmark::State &state)
{
    const bool encrypted = state.range(0) != 0;
    Workspace ws;
    const QString cached = cached_synthetic_database(SyntheticYear::of_days(365), password_for(encrypted));
    if (!QFile::copy(cached, QDir(get_data_dir()).filePath(QStringLiteral("activity_data.db")))) {
        state.SkipWithError("cannot copy the history");
        return;
    }
    DataManager dm(QStringLiteral("activity_data.db"), 10, password_for(encrypted));
    dm.set_buffer_max_age(std::chrono::hours(1)); // only full batches are written
    const std::vector<SessionRecord> &records = varied_records();
    std::size_t next = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i)
            dm.add_session_data(records[next++ % records.size()]);
    }
    state.SetLabel(encrypted ? "encrypted" : "plain");
}
BENCHMARK(BM_BatchOfTen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1)->Repetitions(5)->ReportAggregatesOnly(true);

// The baseline: the same ten rows inserted with one prepared statement in one
// transaction on a connection kept open, into the same kind of file.
void BM_BatchOfTen_BareInsert(benchmark::State &state)
{
    const bool encrypted = state.range(0) != 0;
    Workspace ws;
    const QString cached = cached_synthetic_database(SyntheticYear::of_days(365), password_for(encrypted));
    if (!QFile::copy(cached, QDir(get_data_dir()).filePath(QStringLiteral("activity_data.db")))) {
        state.SkipWithError("cannot copy the history");
        return;
    }
    DataManager dm(QStringLiteral("activity_data.db"), 10, password_for(encrypted));
    db::Connection conn = raw_connection(dm);
    db::Statement insert = conn.prepare(
        "INSERT INTO activities (timestamp, date_str, time_str, app_name, window_title, app_path, duration, "
        "category, productive, start_time, end_time, session_id, window_id, confidence, classifier_type, "
        "project, task_hint, task_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const std::vector<SessionRecord> &records = varied_records();
    std::size_t next = 0;
    for (auto _ : state) {
        db::Transaction tx(conn);
        for (int i = 0; i < 10; ++i) {
            const SessionRecord &r = records[next++ % records.size()];
            insert.reset();
            insert.bind_all(r.timestamp, r.date_str, r.time_str, r.app_name, r.window_title, r.app_path, r.duration,
                            r.category, r.productive, r.start_time, r.end_time, r.session_id, r.window_id,
                            r.confidence, r.classifier_type, r.project, r.task_hint, r.task_id);
            insert.run();
        }
        insert.reset();
        tx.commit();
    }
    state.SetLabel(encrypted ? "encrypted" : "plain");
}
BENCHMARK(BM_BatchOfTen_BareInsert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1)->Repetitions(5)->ReportAggregatesOnly(true);

// 10,000 varied finished sessions handed to the buffer of a new file
// (batches of ten), then flushed.
void BM_Append10000(benchmark::State &state)
{
    const bool encrypted = state.range(0) != 0;
    const std::vector<SessionRecord> records(varied_records().begin(), varied_records().begin() + 10000);
    for (auto _ : state) {
        state.PauseTiming();
        auto ws = std::make_unique<Workspace>();
        auto dm = std::make_unique<DataManager>(QStringLiteral("activity_data.db"), 10, password_for(encrypted));
        state.ResumeTiming();
        for (const SessionRecord &r : records)
            dm->add_session_data(r);
        dm->flush();
        state.PauseTiming();
        dm.reset();
        ws.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.SetLabel(encrypted ? "encrypted" : "plain");
}
BENCHMARK(BM_Append10000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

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
