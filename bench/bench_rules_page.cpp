// The storage work of the rules page on the synthetic year (250,000 sessions,
// 40 categories), plain and encrypted, each beside its baseline in the same
// run:
//  - the count of hand corrections since the last training, run at each
//    opening of the page: ours (saved after the training, or corrected by
//    hand after it, on the classifier indexes) beside the old
//    statement, which read the whole history (a scan of the sessions);
//  - the rename of the largest category (about 21,000 sessions) with the
//    write buffer flushed first, beside the old store alone (the same update,
//    no flush).
// The histories are private copies of the cached year (the migration adds
// the indexes on the first open: its time is printed), with 3,000 journal
// corrections and 20,000 other events in the audit log.
#include "core/data_manager.h"
#include "support/median_table.h"
#include "support/query_year.h"
#include "utils/local_time.h"
#include "utils/paths.h"
#include "storage_test_access.h"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

const QString kPassword = QStringLiteral("мастер-пароль");
const char *const kOldCount = "SELECT COUNT(*) FROM activities NOT INDEXED "
                              "WHERE classifier_type = 'Ручная коррекция' AND timestamp > ?";
const char *const kOldRename = "UPDATE activities NOT INDEXED SET category = ? WHERE category = ?";

struct History
{
    QTemporaryDir appdata;
    std::unique_ptr<DataManager> dm;
    QString trained_at;     // a training a month before the history's end
    QString large_category; // the category with the most sessions
    double migration_ms = 0;
    bool renamed = false;   // the large category currently carries the other name
};

QString other_name(const History &h) { return h.large_category + QStringLiteral("_новое"); }

// 3,000 category changes of the journal, over the whole year, naming sessions
// of any kind (each made a hand correction at that time, as the journal
// does), and 20,000 other events (starts, stops, project changes).
void add_audit_events(DataManager &dm, const QDate &last_day)
{
    db::Connection conn = raw_connection(dm);
    db::Transaction tx(conn);
    const std::int64_t max_id = conn.query_int("SELECT MAX(id) FROM activities").value_or(1);
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<std::int64_t> row(1, max_id);
    std::uniform_int_distribution<int> day(0, 364);
    db::Statement st = conn.prepare(
        "INSERT INTO audit_log (timestamp, username, action_type, details) VALUES (?, 'bench', ?, ?)");
    db::Statement corrected = conn.prepare("UPDATE activities SET category = 'категория_02', "
                                           "classifier_type = 'Ручная коррекция', corrected_at = ? WHERE id = ?");
    for (int i = 0; i < 23'000; ++i) {
        const LocalDateTime at(last_day.addDays(-day(rng)), QTime(12, 0).addSecs(i % 3600));
        if (i < 3000) {
            const std::int64_t id = row(rng);
            corrected.bind_all(at.to_iso(), id);
            corrected.run();
            corrected.reset();
            st.bind_all(at.to_iso(), QStringLiteral("MANUAL_CATEGORY_CHANGE"),
                        QStringLiteral("Record ID %1 changed to 'категория_02' (Productive: Да)").arg(id));
        } else {
            const QString kind = i % 3 == 0   ? QStringLiteral("TRACKER_STARTED")
                                 : i % 3 == 1 ? QStringLiteral("TRACKER_STOPPED")
                                              : QStringLiteral("MANUAL_PROJECT_ASSIGN");
            st.bind_all(at.to_iso(), kind, QStringLiteral("Record ID %1 assigned to project 'Проект 01'").arg(row(rng)));
        }
        st.run();
        st.reset();
    }
    st = db::Statement();
    corrected = db::Statement();
    tx.commit();
}

History &history(bool encrypted)
{
    static std::map<bool, std::unique_ptr<History>> opened;
    auto &slot = opened[encrypted];
    if (!slot) {
        const SyntheticYear year = SyntheticYear::of_days(365);
        const QString cached =
            cached_synthetic_database(year, encrypted ? std::optional<QString>(kPassword) : std::nullopt);
        slot = std::make_unique<History>();
        qputenv("APPDATA", slot->appdata.path().toUtf8());
        QDir().mkpath(get_data_dir());
        // A copy of its own: the benchmark writes.
        const QString target = QDir(get_data_dir()).filePath(QStringLiteral("history.db"));
        if (!QFile::copy(cached, target))
            throw std::runtime_error("cannot copy the cached history");
        const auto started = std::chrono::steady_clock::now();
        slot->dm = std::make_unique<DataManager>(QStringLiteral("history.db"), 10,
                                                 encrypted ? std::optional<QString>(kPassword) : std::nullopt);
        slot->migration_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        slot->dm->set_reference_date(year.last_day);
        add_audit_events(*slot->dm, year.last_day);
        slot->trained_at = LocalDateTime(year.last_day.addDays(-30), QTime(18, 0)).to_iso();
        db::Connection conn = raw_connection(*slot->dm);
        db::Statement st = conn.prepare(
            "SELECT category FROM activities GROUP BY category ORDER BY COUNT(*) DESC LIMIT 1");
        st.step();
        slot->large_category = st.text(0);
    }
    return *slot;
}

std::int64_t old_count(History &h)
{
    db::Connection conn = raw_connection(*h.dm);
    return conn.query_int(kOldCount, h.trained_at).value_or(0);
}

// The names of one rename and of the next, which goes back.
std::pair<QString, QString> rename_pair(History &h)
{
    std::pair<QString, QString> names = {h.large_category, other_name(h)};
    if (h.renamed)
        std::swap(names.first, names.second);
    h.renamed = !h.renamed;
    return names;
}

// A few finished sessions of the category wait in the buffer, as while tracking.
void fill_buffer(History &h, const QString &category)
{
    for (int i = 0; i < 5; ++i) {
        SessionRecord r;
        const LocalDateTime end = LocalDateTime::now();
        r.timestamp = end.to_iso();
        r.date_str = end.date_str();
        r.time_str = end.time_str();
        r.start_time = end.add_secs(-60).to_iso();
        r.end_time = end.to_iso();
        r.duration = 60;
        r.app_name = QStringLiteral("code.exe");
        r.window_title = QStringLiteral("main.cpp - Tempovia - Visual Studio Code");
        r.category = category;
        r.productive = QStringLiteral("Да");
        r.confidence = QStringLiteral("0.900");
        r.classifier_type = QStringLiteral("Правила");
        r.session_id = QStringLiteral("bench_%1").arg(i);
        h.dm->add_session_data(r);
    }
}

struct Case
{
    const char *name;
    void (*ours)(benchmark::State &, History &);
    void (*old)(benchmark::State &, History &);
};

const Case kCases[] = {
    {"corrections since a training",
     [](benchmark::State &state, History &h) {
         for (auto _ : state)
             benchmark::DoNotOptimize(h.dm->get_new_corrections_count(h.trained_at));
         state.counters["count"] = double(h.dm->get_new_corrections_count(h.trained_at));
     },
     [](benchmark::State &state, History &h) {
         for (auto _ : state)
             benchmark::DoNotOptimize(old_count(h));
         state.counters["count"] = double(old_count(h));
     }},
    // The floor of every storage call: a connection of its own.
    {"a connection alone",
     [](benchmark::State &state, History &h) {
         for (auto _ : state) {
             db::Connection conn = raw_connection(*h.dm);
             benchmark::DoNotOptimize(conn.query_int("SELECT 1"));
         }
     },
     nullptr},
    {"corrections, never trained",
     [](benchmark::State &state, History &h) {
         for (auto _ : state)
             benchmark::DoNotOptimize(h.dm->get_new_corrections_count(QString()));
     },
     nullptr},
    {"rename largest category",
     [](benchmark::State &state, History &h) {
         for (auto _ : state) {
             const auto [from, to] = rename_pair(h);
             state.PauseTiming();
             fill_buffer(h, from);
             state.ResumeTiming();
             h.dm->rename_category_in_db(from, to);
         }
     },
     [](benchmark::State &state, History &h) {
         for (auto _ : state) {
             const auto [from, to] = rename_pair(h);
             db::Connection conn = raw_connection(*h.dm);
             db::Transaction tx(conn);
             conn.run(kOldRename, to, from);
             tx.commit();
         }
     }},
};

std::string key(const Case &c, bool encrypted, bool old)
{
    return std::string(c.name) + "/" + (encrypted ? "encrypted" : "plain") + "/" + (old ? "baseline" : "ours");
}

} // namespace

int main(int argc, char **argv)
{
    spdlog::set_level(spdlog::level::warn);
    QTemporaryDir appdata;
    qputenv("APPDATA", appdata.path().toUtf8());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    for (const bool encrypted : {false, true}) {
        for (const Case &c : kCases) {
            for (const bool old : {false, true}) {
                auto *fn = old ? c.old : c.ours;
                if (!fn)
                    continue;
                auto *b = benchmark::RegisterBenchmark(key(c, encrypted, old).c_str(),
                                                       [encrypted, fn](benchmark::State &state) {
                                                           fn(state, history(encrypted));
                                                       });
                b->Unit(benchmark::kMillisecond)->UseRealTime();
                if (std::string(c.name).rfind("rename", 0) == 0)
                    b->Iterations(4)->Repetitions(3)->ReportAggregatesOnly(true);
                else
                    b->Repetitions(5)->ReportAggregatesOnly(true);
            }
        }
    }
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-30s %12s %12s %12s %12s   (ms, medians; targets: the count < 5 ms encrypted,\n"
                "  the rename < 1000 ms encrypted, flush included)\n",
                "operation (1 year)", "plain", "plain old", "encrypted", "enc. old");
    for (const Case &c : kCases)
        std::printf("%-30s %12s %12s %12s %12s\n", c.name, cell(reporter.ms, key(c, false, false)).c_str(),
                    cell(reporter.ms, key(c, false, true)).c_str(), cell(reporter.ms, key(c, true, false)).c_str(),
                    cell(reporter.ms, key(c, true, true)).c_str());
    for (const bool encrypted : {false, true}) {
        History &h = history(encrypted);
        std::printf("index migration on the first open, %s: %.0f ms; largest category %s\n",
                    encrypted ? "encrypted" : "plain", h.migration_ms, qPrintable(h.large_category));
    }
    benchmark::Shutdown();
    return 0;
}
