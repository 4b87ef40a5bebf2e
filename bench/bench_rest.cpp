// The local API under load, on the program's own objects (real storage, real
// classifier, the engine on the fake platform backend with a tracker thread
// that takes a new window every 3 s and its statistics once a second).
//
//  - GET /status round trips (connect, request, answer, close) with an empty
//    day beside a day of 700 stored sessions, and the engine calls behind the
//    route: the full statistics the route used to copy beside the status
//    snapshot it takes now.
//  - GET /status while a whole-history GET /sessions (every date, the
//    route's most rows: 10,000) runs beside it, on histories of 30 days, one
//    year and five years (~685 sessions a day, the benchmarks' cached files,
//    with a day of 700 sessions today), plain and encrypted, beside /status
//    alone on the same file. The journal query alone, the answer's JSON alone, and the
//    wait of a session hand-over to storage during /sessions tell storage's
//    share of the delay from the server's.
//
// With --serve PORT SECONDS [STORED] it is the server that bench/rest_wrk.sh
// drives with wrk: the same objects with STORED sessions today (default 0).
#include "core/classifier.h"
#include "core/data_manager.h"
#include "core/storage_stats.h"
#include "core/tracker.h"
#include "platform/fake/fake_platform.h"
#include "support/query_year.h"
#include "utils/config_manager.h"
#include "api/json_text.h"
#include "api/local_api_server.h"
#include "utils/local_time.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

const char *const kToken = "bench-token";
// The password of the benchmarks' cached encrypted histories.
const char *const kHistoryPassword = "мастер-пароль";

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int free_port()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// One request on a new connection; the answer's size (0 when none came).
std::size_t round_trip(int port, const std::string &request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return 0;
    }
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::size_t total = 0;
    static thread_local char buf[65536];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
        total += static_cast<std::size_t>(n);
    ::close(fd);
    return total;
}

std::string get_request(const std::string &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + kToken + "\r\n\r\n";
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t i = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
    return values[i];
}

// A data folder; APPDATA points at it while the program's objects are made.
struct DataFolder
{
    DataFolder() { use(); }
    void use() const { qputenv("APPDATA", dir.path().toUtf8()); }
    QTemporaryDir dir;
};

// Today's stored sessions: one day of the synthetic mix, begun in the
// morning, handed to storage as the tracking would (plain or encrypted).
void store_today(DataManager &dm, int sessions)
{
    if (sessions <= 0)
        return;
    SyntheticYear day;
    day.sessions = sessions;
    day.days = 1;
    day.tasks = 0;
    day.finished_tasks = 0;
    day.last_day = LocalDateTime::now().date();
    day.seed = 7;
    SyntheticSessions source(day);
    for (SessionRecord r; source.next(r);)
        dm.add_session_data(r);
    dm.flush();
}

// The program's objects over one database, tracking, with the API serving.
struct TrackingApp
{
    TrackingApp(const DataFolder &folder, const QString &db_name, const std::optional<QString> &password,
                int stored_today, int port)
    {
        folder.use();
        config = std::make_unique<ConfigManager>();
        config->set_api_token(QString::fromLatin1(kToken));
        data_manager = std::make_unique<DataManager>(db_name, 10, password);
        store_today(*data_manager, stored_today);
        classifier = std::make_unique<MLCategoryClassifier>();
        platform = std::make_shared<platform::FakePlatform>();
        tracker = std::make_unique<Tempovia>(*classifier, *data_manager, platform);
        tracker->set_config(config.get());
        show(0);
        tracker->start_tracking();
        tracker->check_window_change();
        server = std::make_unique<LocalAPIServer>(tracker.get(), data_manager.get(), config.get(), port);
        if (!server->start())
            std::abort();
        // The tracker thread: a pass once a second, a new window every 3 s.
        poller = std::thread([this] {
            int pass = 0;
            while (!stop.load()) {
                if (pass % 3 == 0)
                    show(pass / 3);
                tracker->check_window_change();
                (void)tracker->get_current_stats();
                ++pass;
                for (int i = 0; i < 10 && !stop.load(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~TrackingApp()
    {
        stop.store(true);
        poller.join();
        server->stop();
        tracker->stop_tracking();
    }
    void show(int n)
    {
        platform::FakePlatform::Window w;
        w.handle = 100 + n % 4;
        w.pid = 5000 + n % 4;
        w.app_name = (n % 2) ? "chrome.exe" : "code.exe";
        w.title = "Документ " + std::to_string(n) + " — ivan@example.com";
        w.app_path = "C:\\Apps\\" + w.app_name;
        platform->set_foreground(w);
    }
    std::size_t today_sessions() { return tracker->get_current_stats().today_sessions.size(); }

    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<DataManager> data_manager;
    std::unique_ptr<MLCategoryClassifier> classifier;
    std::shared_ptr<platform::FakePlatform> platform;
    std::unique_ptr<Tempovia> tracker;
    std::unique_ptr<LocalAPIServer> server;
    std::atomic<bool> stop{false};
    std::thread poller;
};

// --- /status on an empty day and on a day of 700 sessions ------------------

void BM_status_round_trip(benchmark::State &state)
{
    DataFolder folder;
    const int port = free_port();
    TrackingApp app(folder, QStringLiteral("activity_data.db"), std::nullopt, static_cast<int>(state.range(0)), port);
    const std::string request = get_request("/status");
    for (auto _ : state) {
        const std::size_t n = round_trip(port, request);
        if (n == 0)
            state.SkipWithError("no answer");
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["today_sessions"] = static_cast<double>(app.today_sessions());
}
BENCHMARK(BM_status_round_trip)->ArgName("stored")->Arg(0)->Arg(700)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The engine's part of /status: what the route copied before (the full
// statistics) beside what it takes now (the status snapshot).
template <bool kSnapshot>
void BM_engine_status(benchmark::State &state)
{
    DataFolder folder;
    const int port = free_port();
    TrackingApp app(folder, QStringLiteral("activity_data.db"), std::nullopt, static_cast<int>(state.range(0)), port);
    for (auto _ : state) {
        if constexpr (kSnapshot) {
            StatusSnapshot s = app.tracker->get_status_snapshot();
            benchmark::DoNotOptimize(s);
        } else {
            CurrentStats s = app.tracker->get_current_stats();
            benchmark::DoNotOptimize(s);
        }
    }
    state.counters["today_sessions"] = static_cast<double>(app.today_sessions());
}
void BM_current_stats(benchmark::State &state) { BM_engine_status<false>(state); }
void BM_status_snapshot(benchmark::State &state) { BM_engine_status<true>(state); }
BENCHMARK(BM_current_stats)->ArgName("stored")->Arg(0)->Arg(700)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_status_snapshot)->ArgName("stored")->Arg(0)->Arg(700)->Unit(benchmark::kMicrosecond);

// --- /status beside a whole-history /sessions, 30 days to five years ---------

// A synthetic history (the benchmarks' cached files, ~685 sessions a day) of
// 30 days, one year or five years, plain or encrypted, copied into a data
// folder of its own (the tracking writes into it) with a day of 700
// sessions added for today.
struct History
{
    static History &get(int days, bool encrypted)
    {
        static std::map<std::pair<int, bool>, std::unique_ptr<History>> opened;
        auto &slot = opened[{days, encrypted}];
        if (!slot)
            slot.reset(new History(days, encrypted));
        return *slot;
    }
    static std::optional<QString> password_for(bool encrypted)
    {
        return encrypted ? std::optional<QString>(QString::fromUtf8(kHistoryPassword)) : std::nullopt;
    }

    DataFolder folder;
    std::optional<QString> password;
    QString db_name = QStringLiteral("history.db");
    QString first_day;

private:
    History(int days, bool encrypted) : password(password_for(encrypted))
    {
        const SyntheticYear years = SyntheticYear::of_days(days);
        first_day = years.last_day.addDays(-(years.days - 1)).toString(QStringLiteral("yyyy-MM-dd"));
        const QString cached = cached_synthetic_database(years, password);
        folder.use();
        QElapsedTimer timer;
        timer.start();
        {
            DataManager scratch(QStringLiteral("scratch.db")); // makes the data folder
            const QString target = QDir(scratch.data_dir()).filePath(db_name);
            if (!QFile::copy(cached, target))
                std::abort();
        }
        DataManager dm(db_name, 10, password);
        store_today(dm, 700);
        std::printf("%d days%s: %s, copied in %.1f s\n", days, encrypted ? " (encrypted)" : "",
                    qPrintable(QFileInfo(cached).fileName()), timer.elapsed() / 1000.0);
        std::fflush(stdout);
    }
};

// The histories' sizes (days) by their encryption.
void history_args(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"days", "encrypted"});
    for (const int days : {30, 365, 5 * 365})
        for (const int encrypted : {0, 1})
            b->Args({days, encrypted});
}

// Back-to-back /status round trips until `done`; their latencies in ms.
std::vector<double> status_latencies(int port, const std::atomic<bool> &done, double at_least_ms)
{
    std::vector<double> out;
    const std::string request = get_request("/status");
    const auto begin = Clock::now();
    while (!done.load() || ms_since(begin) < at_least_ms) {
        const auto start = Clock::now();
        if (round_trip(port, request) == 0)
            return {};
        out.push_back(ms_since(start));
        if (done.load() && at_least_ms <= 0)
            break;
    }
    return out;
}

void report_latencies(benchmark::State &state, const std::vector<double> &ms)
{
    state.counters["status_n"] = static_cast<double>(ms.size());
    state.counters["status_p50_ms"] = percentile(ms, 0.50);
    state.counters["status_p99_ms"] = percentile(ms, 0.99);
    state.counters["status_max_ms"] = ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end());
}

// Baseline: /status alone on the same file, for two seconds an iteration.
void BM_status_alone(benchmark::State &state)
{
    History &data = History::get(static_cast<int>(state.range(0)), state.range(1) != 0);
    const int port = free_port();
    TrackingApp app(data.folder, data.db_name, data.password, 0, port);
    std::vector<double> all;
    for (auto _ : state) {
        const std::atomic<bool> done{true};
        const std::vector<double> ms = status_latencies(port, done, 2000.0);
        if (ms.empty())
            state.SkipWithError("no answer");
        all.insert(all.end(), ms.begin(), ms.end());
    }
    report_latencies(state, all);
    state.counters["today_sessions"] = static_cast<double>(app.today_sessions());
}
BENCHMARK(BM_status_alone)->Apply(history_args)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// /status back to back while one whole-history /sessions runs; a session
// record is handed to storage every 50 ms meanwhile (the tracker thread's
// part), and its longest wait is storage's share of the delay.
void BM_status_beside_sessions(benchmark::State &state)
{
    History &data = History::get(static_cast<int>(state.range(0)), state.range(1) != 0);
    const int port = free_port();
    TrackingApp app(data.folder, data.db_name, data.password, 0, port);
    const std::string today = LocalDateTime::now().date_str().toStdString();
    const std::string sessions = get_request("/sessions?from=" + data.first_day.toStdString() + "&to=" + today
                                             + "&limit=10000");
    std::vector<double> all, sessions_ms, sessions_alone_ms, query_ms, build_ms, handover_ms;
    std::size_t answer_bytes = 0;
    for (auto _ : state) {
        // Storage alone: the journal query the route runs.
        auto q = Clock::now();
        const auto rows = app.data_manager->get_log_for_period(data.first_day, LocalDateTime::now().date_str(), 10000);
        query_ms.push_back(ms_since(q));
        // The server's own work on it: the answer's JSON text.
        const auto b = Clock::now();
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const JournalRow &row : rows)
            list.push_back(to_json(row));
        const std::string text = local_api::json_text(list);
        build_ms.push_back(ms_since(b));
        benchmark::DoNotOptimize(text);

        // The route alone over HTTP: the query, the answer's JSON and its transfer.
        const auto alone = Clock::now();
        if (round_trip(port, sessions) == 0)
            state.SkipWithError("no answer");
        sessions_alone_ms.push_back(ms_since(alone));

        std::atomic<bool> done{false};
        std::thread whole_history([&] {
            const auto start = Clock::now();
            answer_bytes = round_trip(port, sessions);
            sessions_ms.push_back(ms_since(start));
            done.store(true);
        });
        std::thread handover([&] {
            SessionRecord r;
            r.app_name = QStringLiteral("code.exe");
            r.window_title = QStringLiteral("main.cpp");
            r.category = QStringLiteral("разработка");
            r.productive = QStringLiteral("Да");
            r.duration = 5;
            r.confidence = QStringLiteral("0.900");
            r.classifier_type = QStringLiteral("Правила");
            int n = 0;
            while (!done.load()) {
                const LocalDateTime now = LocalDateTime::now();
                r.timestamp = now.to_iso();
                r.date_str = now.date_str();
                r.time_str = now.time_str();
                r.start_time = now.add_secs(-5).to_iso();
                r.end_time = now.to_iso();
                r.session_id = QStringLiteral("bench_%1").arg(++n);
                const auto start = Clock::now();
                app.data_manager->add_session_data(r);
                handover_ms.push_back(ms_since(start));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // /sessions is under way
        const std::vector<double> ms = status_latencies(port, done, 0.0);
        whole_history.join();
        handover.join();
        if (ms.empty() || answer_bytes == 0)
            state.SkipWithError("no answer");
        all.insert(all.end(), ms.begin(), ms.end());
    }
    report_latencies(state, all);
    state.counters["sessions_ms"] = percentile(sessions_ms, 0.5);
    state.counters["sessions_alone_ms"] = percentile(sessions_alone_ms, 0.5);
    state.counters["journal_query_ms"] = percentile(query_ms, 0.5);
    state.counters["answer_json_ms"] = percentile(build_ms, 0.5);
    state.counters["handover_max_ms"] = handover_ms.empty() ? 0.0 : *std::max_element(handover_ms.begin(), handover_ms.end());
    state.counters["answer_MB"] = static_cast<double>(answer_bytes) / 1e6;
}
BENCHMARK(BM_status_beside_sessions)->Apply(history_args)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

long rss_kib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

int serve(int port, int seconds, int stored_today)
{
    DataFolder folder;
    TrackingApp app(folder, QStringLiteral("activity_data.db"), std::nullopt, stored_today, port);
    std::printf("serving on %d, today_sessions %zu, rss_kib %ld\n", port, app.today_sessions(), rss_kib());
    std::fflush(stdout);
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    long peak = 0;
    int tick = 0;
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const long rss = rss_kib();
        peak = std::max(peak, rss);
        if (++tick % 4 == 0) {
            std::printf("rss_kib %ld\n", rss);
            std::fflush(stdout);
        }
    }
    std::printf("end rss_kib %ld peak_kib %ld\n", rss_kib(), peak);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--serve") == 0)
        return serve(std::atoi(argv[2]), std::atoi(argv[3]), argc >= 5 ? std::atoi(argv[4]) : 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
