// Storage: the cost of a connection (the derived raw key against a full key
// derivation, side by side) and of appending session records through the
// write buffer.
#include "core/data_manager.h"
#include "core/db/sqlite_api.h"
#include "utils/local_time.h"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <QTemporaryDir>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("мастер-пароль");

SessionRecord sample_record(int i)
{
    const LocalDateTime end = LocalDateTime::parse(QStringLiteral("2024-03-01T10:00:00"))->add_secs(i * 30);
    const LocalDateTime start = end.add_secs(-30);
    SessionRecord r;
    r.timestamp = end.to_iso();
    r.date_str = end.date_str();
    r.time_str = end.time_str();
    r.app_name = QStringLiteral("code.exe");
    r.window_title = QStringLiteral("data_manager.cpp — Tempovia — Visual Studio Code");
    r.app_path = QStringLiteral("C:\\Users\\***\\AppData\\Local\\Programs\\VS Code\\code.exe");
    r.duration = 30;
    r.category = QStringLiteral("разработка");
    r.productive = QStringLiteral("Да");
    r.start_time = start.to_iso();
    r.end_time = end.to_iso();
    r.session_id = QStringLiteral("sess_%1").arg(1709280000 + i * 30);
    r.window_id = QStringLiteral("win_%1").arg(i % 7);
    r.confidence = QStringLiteral("0.850");
    r.classifier_type = QStringLiteral("Правила");
    r.project = QStringLiteral("Tempovia");
    return r;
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
        db::Connection conn = dm._connect();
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

// 10,000 finished sessions handed to the buffer (batches of ten), then flushed.
void BM_Append10000(benchmark::State &state)
{
    const bool encrypted = state.range(0) != 0;
    std::vector<SessionRecord> records;
    for (int i = 0; i < 10000; ++i)
        records.push_back(sample_record(i));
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
