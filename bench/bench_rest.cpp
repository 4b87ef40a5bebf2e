// The local API under load. As a benchmark: one GET /status round trip over
// loopback (connect, request, answer, close) while the engine tracks. With
// --serve PORT SECONDS it is the server that bench/rest_wrk.sh drives with
// wrk: the real engine on the fake platform backend, tracking a window that
// changes every few seconds, with the tracker thread's pass once a second.
#include "core/classifier.h"
#include "core/data_manager.h"
#include "core/tracker.h"
#include "platform/fake/fake_platform.h"
#include "utils/config_manager.h"
#include "utils/local_api/local_api_server.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

const char *const kToken = "bench-token";

// The program's objects in a temporary data folder, tracking.
struct TrackingApp
{
    explicit TrackingApp(int port)
    {
        qputenv("APPDATA", dir.path().toUtf8());
        config = std::make_unique<ConfigManager>();
        config->set_api_token(QString::fromLatin1(kToken));
        data_manager = std::make_unique<DataManager>();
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

    QTemporaryDir dir;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<DataManager> data_manager;
    std::unique_ptr<MLCategoryClassifier> classifier;
    std::shared_ptr<platform::FakePlatform> platform;
    std::unique_ptr<Tempovia> tracker;
    std::unique_ptr<LocalAPIServer> server;
    std::atomic<bool> stop{false};
    std::thread poller;
};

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

// One request on a new connection; the answer's size.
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
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
        total += static_cast<std::size_t>(n);
    ::close(fd);
    return total;
}

long rss_kib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

void BM_status_round_trip(benchmark::State &state)
{
    const int port = free_port();
    TrackingApp app(port);
    const std::string request = std::string("GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer ")
                                + kToken + "\r\n\r\n";
    for (auto _ : state) {
        const std::size_t n = round_trip(port, request);
        if (n == 0)
            state.SkipWithError("no answer");
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_status_round_trip)->Unit(benchmark::kMicrosecond)->UseRealTime();

int serve(int port, int seconds)
{
    TrackingApp app(port);
    std::printf("serving on %d, rss_kib %ld\n", port, rss_kib());
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long peak = 0;
    int tick = 0;
    while (std::chrono::steady_clock::now() < end) {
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
        return serve(std::atoi(argv[2]), std::atoi(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
