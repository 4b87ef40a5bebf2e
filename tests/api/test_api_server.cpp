// The server's life: the token, start, stop and restart, a taken port, the
// serving thread, the read time-out, the size limits, malformed requests, and
// a stop while a client holds a connection.
#include "support/api_fixture.h"
#include "support/engine_fakes.h"
#include "support/log_capture.h"

#include "core/tracker.h"
#include "utils/config_manager.h"
#include "api/local_api_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

bool thread_named(const QString &name)
{
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == name)
            return true;
    }
    return false;
}

std::string auth_get(const std::string &target, const std::string &token)
{
    return http_request("GET", target, token);
}

// Storage whose add_session_data waits until the test opens the gate: a
// route that hands a session record over (POST /pause) is then as slow as
// the test wants, as it would be behind a long write.
class GatedStorage final : public TrackerStorage
{
public:
    explicit GatedStorage(TrackerStorage &inner) : inner_(inner) {}

    void add_session_data(const SessionRecord &record) override
    {
        std::unique_lock lock(m_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        --waiting_;
        lock.unlock();
        inner_.add_session_data(record);
    }
    void flush() override { inner_.flush(); }
    std::map<int, QString> get_habit_profile(int days) override { return inner_.get_habit_profile(days); }
    std::vector<TrackerTask> get_all_tasks_with_time() override { return inner_.get_all_tasks_with_time(); }
    void log_audit_event(const QString &a, const QString &d) override { inner_.log_audit_event(a, d); }
    std::vector<TimelineEntry> get_today_data() override { return inner_.get_today_data(); }
    double get_period_productive_sec(const QString &first, const QString &last) override
    {
        return inner_.get_period_productive_sec(first, last);
    }

    bool wait_for_caller(int ms)
    {
        std::unique_lock lock(m_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return waiting_ > 0; });
    }
    void open()
    {
        std::lock_guard lock(m_);
        open_ = true;
        changed_.notify_all();
    }

private:
    TrackerStorage &inner_;
    std::mutex m_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool open_ = false;
};

// Milliseconds one GET /health takes, answer included (-1 when it failed).
qint64 timed_health(int port)
{
    QElapsedTimer timer;
    timer.start();
    const HttpAnswer a = http_exchange(port, "GET /health HTTP/1.1\r\n\r\n");
    return a.status == 200 ? timer.elapsed() : -1;
}

} // namespace

class TestApiServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void token_is_made_once_and_stored();
    void stored_token_is_used_exactly();
    void lifecycle();
    void taken_port();
    void request_limits_data();
    void request_limits();
    void silent_client_times_out();
    void stop_while_a_client_is_connected();
    void concurrent_clients_are_served();
    void slow_clients_never_hold_up_others();
    void slow_route_never_holds_up_others();
    void expect_continue();
};

void TestApiServer::token_is_made_once_and_stored()
{
    TempAppData appdata;
    LogCapture log;
    QString token;
    {
        ConfigManager config;
        QCOMPARE(config.api_token(), QString());
        LocalAPIServer server(nullptr, nullptr, &config, free_loopback_port());
        token = server.token();
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}$")).match(token).hasMatch(), qPrintable(token));
        QCOMPARE(config.api_token(), token);
        QVERIFY(server.start());
        QCOMPARE(http_exchange(server.port, auth_get("/status", token.toStdString())).status, 503);
        QCOMPARE(http_exchange(server.port, auth_get("/status", "other")).status, 401);
        server.stop();
    }
    // The file holds it; a later object (a later start of the program) uses it.
    ConfigManager reloaded;
    QCOMPARE(reloaded.api_token(), token);
    LocalAPIServer again(nullptr, nullptr, &reloaded);
    QCOMPARE(again.token(), token);
    // The token never reaches the log.
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(token), qPrintable(line));
}

void TestApiServer::stored_token_is_used_exactly()
{
    TempAppData appdata;
    ConfigManager config;
    const QString odd = QStringLiteral("x ÿ/+=") + QString(200, QChar('k'));
    config.set_api_token(odd);
    LocalAPIServer server(nullptr, nullptr, &config, free_loopback_port());
    QCOMPARE(server.token(), odd);
    QVERIFY(server.start());
    QCOMPARE(http_exchange(server.port, auth_get("/status", odd.toStdString())).status, 503);
    QCOMPARE(http_exchange(server.port, auth_get("/status", odd.left(50).toStdString())).status, 401);

    // A token changed in the settings while serving takes effect with a new object only.
    config.set_api_token(QStringLiteral("newer"));
    QCOMPARE(http_exchange(server.port, auth_get("/status", "newer")).status, 401);
    QCOMPARE(http_exchange(server.port, auth_get("/status", odd.toStdString())).status, 503);
}

void TestApiServer::lifecycle()
{
    TempAppData appdata;
    ConfigManager config;
    LogCapture log;
    const int port = free_loopback_port();
    LocalAPIServer server(nullptr, nullptr, &config, port);
    QCOMPARE(server.base_url(), QStringLiteral("http://127.0.0.1:%1").arg(port));
    QCOMPARE(LocalAPIServer(nullptr, nullptr, &config).base_url(), QStringLiteral("http://127.0.0.1:7171"));
    QVERIFY(!server.is_running());

    // Stop before any start, and twice: nothing, not even a log line.
    server.stop();
    server.stop();
    QVERIFY(log.lines().isEmpty());

    QVERIFY(server.start());
    QVERIFY(server.is_running());
    QVERIFY(thread_named(QStringLiteral("LocalAPIServer")));
    QCOMPARE(log.matching(QStringLiteral("LocalAPI")),
             QStringList{QStringLiteral("INFO | 🌐 LocalAPI запущен: http://127.0.0.1:%1").arg(port)});
    QCOMPARE(http_exchange(port, "GET /health HTTP/1.1\r\n\r\n").status, 200);

    server.stop();
    QVERIFY(!server.is_running());
    QVERIFY(!thread_named(QStringLiteral("LocalAPIServer")));
    QCOMPARE(log.matching(QStringLiteral("остановлен")), QStringList{QStringLiteral("INFO | LocalAPI остановлен")});
    QVERIFY(!http_exchange(port, "GET /health HTTP/1.1\r\n\r\n").answered);
    server.stop();
    QCOMPARE(log.matching(QStringLiteral("остановлен")).size(), 1);

    // The port is free again at once: the same object and a new one start on it.
    QVERIFY(server.start());
    QCOMPARE(http_exchange(port, "GET /health HTTP/1.1\r\n\r\n").status, 200);
    server.stop();
    LocalAPIServer next(nullptr, nullptr, &config, port);
    QVERIFY(next.start());
    QCOMPARE(http_exchange(port, "GET /health HTTP/1.1\r\n\r\n").status, 200);
    // The object's end stops it.
}

void TestApiServer::taken_port()
{
    TempAppData appdata;
    ConfigManager config;
    const int port = free_loopback_port();
    LocalAPIServer first(nullptr, nullptr, &config, port);
    QVERIFY(first.start());
    LogCapture log;
    LocalAPIServer second(nullptr, nullptr, &config, port);
    QVERIFY(!second.start());
    QVERIFY(!second.is_running());
    const QStringList errors = log.matching(QStringLiteral("ERROR"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("ERROR | LocalAPI: не удалось запустить на порту %1: ").arg(port)),
             qPrintable(errors.first()));
    QVERIFY(errors.first().contains(QStringLiteral("in use")));
    second.stop(); // never started: nothing
    QCOMPARE(log.matching(QStringLiteral("остановлен")).size(), 0);
    QCOMPARE(http_exchange(port, "GET /health HTTP/1.1\r\n\r\n").status, 200);

    // A port outside the range is refused the same way.
    LocalAPIServer bad(nullptr, nullptr, &config, 70000);
    QVERIFY(!bad.start());
    QCOMPARE(log.matching(QStringLiteral("на порту 70000")).size(), 1);
}

void TestApiServer::request_limits_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    const std::string big(64 * 1024 + 1, 'a');
    const QByteArray auth = "Authorization: Bearer test-token\r\n";
    QTest::newRow("header block over 64 KiB")
        << QByteArray::fromStdString("GET /status HTTP/1.1\r\nX-Big: " + big + "\r\n\r\n") << 431
        << "Request header too large";
    QTest::newRow("body over 64 KiB")
        << QByteArray::fromStdString("POST /category HTTP/1.1\r\nAuthorization: Bearer test-token\r\nContent-Length: "
                                     + std::to_string(big.size()) + "\r\n\r\n" + big)
        << 413 << "Request body too large";
    QTest::newRow("content length not a number")
        << ("POST /category HTTP/1.1\r\n" + auth + "Content-Length: abc\r\n\r\n{}") << 400 << "Invalid Content-Length";
    QTest::newRow("negative content length")
        << ("POST /category HTTP/1.1\r\n" + auth + "Content-Length: -5\r\n\r\n{}") << 400 << "Invalid Content-Length";
    QTest::newRow("two content lengths")
        << ("POST /category HTTP/1.1\r\n" + auth + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}") << 400
        << "Invalid Content-Length";
    QTest::newRow("garbage request line") << QByteArray("HELLO\r\n\r\n") << 400 << "Malformed request";
    QTest::newRow("bad version") << QByteArray("GET /health HTTP/9\r\n\r\n") << 505 << "HTTP version not supported";
    QTest::newRow("bad header line") << QByteArray("GET /health HTTP/1.1\r\nno colon here\r\n\r\n") << 400
                                     << "Malformed request";
    // Line ends of a bare LF are read like CRLF; blanks at the end of a value stay.
    QTest::newRow("LF only") << QByteArray("GET /health HTTP/1.1\n\n") << 200 << "";
    QTest::newRow("LF only with token") << QByteArray("GET /status HTTP/1.1\nAuthorization: Bearer test-token\n\n") << 200
                                        << "";
    QTest::newRow("LF only, blank after token")
        << QByteArray("GET /status HTTP/1.1\nAuthorization: Bearer test-token \n\n") << 401
        << "Unauthorized. Use Bearer token.";
    QTest::newRow("LF only with body")
        << QByteArray("POST /category HTTP/1.0\nAuthorization: Bearer test-token\nContent-Length: 17\n\n{\"category\": \" \"}")
        << 400 << "category is required";
    QTest::newRow("CRLF lines, LF end") << QByteArray("GET /health HTTP/1.1\r\nHost: x\r\n\n") << 200 << "";
    QTest::newRow("body of exactly 64 KiB is read")
        << QByteArray::fromStdString("POST /category HTTP/1.1\r\nAuthorization: Bearer test-token\r\nContent-Length: "
                                     + std::to_string(64 * 1024) + "\r\n\r\n" + std::string(64 * 1024, ' '))
        << 400 << "category is required";
}

void TestApiServer::request_limits()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QString, error);
    ApiFixture f;
    QVERIFY(f.start());
    const HttpAnswer a = http_exchange(f.port, request.toStdString());
    QVERIFY(a.answered);
    QCOMPARE(a.status, status);
    QCOMPARE(QString::fromStdString(a.json().value("error", std::string())), error);
    // The server goes on serving.
    QCOMPARE(f.get("/status").status, 200);
}

void TestApiServer::silent_client_times_out()
{
    ApiFixture f;
    QVERIFY(f.start());
    // Half a request, then silence: the connection is closed without an
    // answer after the read time-out, and the next client is served.
    const int slow = connect_loopback(f.port);
    QVERIFY(slow >= 0);
    QVERIFY(send_all(slow, "GET /status HTTP/1.1\r\nAuthorization: Bearer"));
    QElapsedTimer timer;
    timer.start();
    std::thread waiting([&] { QCOMPARE(f.get("/status").status, 200); });
    const auto [bytes, closed] = read_until_closed(slow, 15000);
    const qint64 elapsed = timer.elapsed();
    waiting.join();
    close_socket(slow);
    QVERIFY(closed);
    QVERIFY(bytes.empty());
    QVERIFY2(elapsed >= 4500 && elapsed < 12000, qPrintable(QString::number(elapsed)));
}

void TestApiServer::stop_while_a_client_is_connected()
{
    ApiFixture f;
    QVERIFY(f.start());
    const int idle = connect_loopback(f.port);
    QVERIFY(idle >= 0);
    QVERIFY(send_all(idle, "POST /pause HTTP/1.1\r\nContent-Length: 10\r\n\r\n{\""));
    QTest::qWait(100); // the server is now waiting for the rest of the body
    QElapsedTimer timer;
    timer.start();
    f.server->stop();
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!f.server->is_running());
    const auto [bytes, closed] = read_until_closed(idle, 2000);
    QVERIFY(closed);
    QVERIFY(bytes.empty());
    close_socket(idle);
    QVERIFY(!f.tracker->is_paused());
    // And again on the same port.
    QVERIFY(f.server->start());
    QCOMPARE(f.get("/health", std::nullopt).status, 200);
}

void TestApiServer::concurrent_clients_are_served()
{
    ApiFixture f;
    QVERIFY(f.start());
    QVERIFY(f.tracker->start_tracking());
    std::atomic<int> ok{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i)
        clients.emplace_back([&, i] {
            for (int k = 0; k < 10; ++k) {
                const HttpAnswer a = (i % 2) ? f.get("/status") : f.post("/pause");
                if (a.status == 200 && a.json().is_object())
                    ++ok;
            }
        });
    for (auto &t : clients)
        t.join();
    QCOMPARE(ok.load(), 80);
    QVERIFY(f.tracker->is_paused());
}

void TestApiServer::slow_clients_never_hold_up_others()
{
    ApiFixture f;
    QVERIFY(f.start());
    // Twenty clients each send one header line a second, well inside the
    // read time-out; meanwhile /health is answered at once.
    std::vector<int> slow;
    for (int i = 0; i < 20; ++i) {
        const int fd = connect_loopback(f.port);
        QVERIFY(fd >= 0);
        QVERIFY(send_all(fd, "GET /health HTTP/1.1\r\n"));
        slow.push_back(fd);
    }
    for (int line = 0; line < 3; ++line) {
        QElapsedTimer second;
        second.start();
        for (const int fd : slow)
            QVERIFY(send_all(fd, "X-Line-" + std::to_string(line) + ": a\r\n"));
        const qint64 ms = timed_health(f.port);
        QVERIFY2(ms >= 0 && ms < 100, qPrintable(QString::number(ms)));
        QTest::qWait(static_cast<int>(std::max<qint64>(0, 1000 - second.elapsed())));
    }
    // Each slow client is answered once its request is whole.
    for (const int fd : slow)
        QVERIFY(send_all(fd, "\r\n"));
    for (const int fd : slow) {
        const auto [bytes, closed] = read_until_closed(fd, 5000);
        close_socket(fd);
        QVERIFY(closed);
        QVERIFY2(bytes.rfind("HTTP/1.0 200 OK\r\n", 0) == 0, bytes.c_str());
    }
}

void TestApiServer::slow_route_never_holds_up_others()
{
    TempAppData appdata;
    ConfigManager config;
    config.set_api_token(QStringLiteral("test-token"));
    EngineFakes fakes;
    GatedStorage gated(fakes.storage);
    fakes.storage_in_use = &gated;
    auto engine = fakes.make_engine();
    QVERIFY(engine->start_tracking());
    fakes.show("code.exe", "main.cpp", 11);
    engine->check_window_change();
    fakes.clock.advance(30);
    LocalAPIServer server(engine.get(), nullptr, &config, free_loopback_port());
    QVERIFY(server.start());

    // POST /pause closes the session and hands it to storage, which holds it.
    HttpAnswer paused;
    std::thread pause([&] { paused = http_exchange(server.port, http_request("POST", "/pause", "test-token")); });
    std::atomic<bool> stopped{false};
    std::thread stopping;
    const auto release = qScopeGuard([&] {
        gated.open();
        if (pause.joinable())
            pause.join();
        if (stopping.joinable())
            stopping.join();
    });
    QVERIFY(gated.wait_for_caller(5000));
    const qint64 health_ms = timed_health(server.port);
    QVERIFY2(health_ms >= 0 && health_ms < 100, qPrintable(QString::number(health_ms)));
    QElapsedTimer timer;
    timer.start();
    const HttpAnswer status = http_exchange(server.port, http_request("GET", "/status", "test-token"));
    QVERIFY2(timer.elapsed() < 100, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(status.status, 200);
    QCOMPARE(status.json()["is_paused"], nlohmann::ordered_json(true));

    // A stop while the route runs lets it finish and answer first.
    stopping = std::thread([&] {
        server.stop();
        stopped.store(true);
    });
    QTest::qWait(200);
    QVERIFY(!stopped.load());
    gated.open();
    pause.join();
    stopping.join();
    QCOMPARE(QString::fromStdString(paused.body), QStringLiteral(R"({"paused": true})"));
    QVERIFY(!server.is_running());
    QCOMPARE(fakes.storage.records().size(), std::size_t(1));
}

void TestApiServer::expect_continue()
{
    ApiFixture f;
    QVERIFY(f.start());
    QVERIFY(f.tracker->start_tracking());
    f.show_window("code.exe", "main.cpp");
    const std::string body = R"({"category": "чтение"})";
    const std::string head = "POST /category HTTP/1.1\r\nAuthorization: Bearer test-token\r\nExpect: 100-continue\r\n"
                             "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    // HTTP/1.1 with a body to come: "100 Continue" first, the answer after the body.
    const int fd = connect_loopback(f.port);
    QVERIFY(fd >= 0);
    QVERIFY(send_all(fd, head));
    std::string got;
    QElapsedTimer timer;
    timer.start();
    char buf[256];
    while (got.find("\r\n\r\n") == std::string::npos && timer.elapsed() < 2000) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            got.append(buf, static_cast<std::size_t>(n));
        }
    }
    QCOMPARE(got, std::string("HTTP/1.1 100 Continue\r\n\r\n"));
    QVERIFY(send_all(fd, body));
    const auto [rest, closed] = read_until_closed(fd, 5000);
    close_socket(fd);
    QVERIFY(closed);
    QVERIFY2(rest.rfind("HTTP/1.0 200 OK\r\n", 0) == 0, rest.c_str());
    QVERIFY(rest.find(R"({"updated": true, "category": "чтение", "productive": true})") != std::string::npos);

    // HTTP/1.0 knows no interim answers.
    std::string plain = head;
    plain.replace(plain.find("HTTP/1.1"), 8, "HTTP/1.0");
    const HttpAnswer a = http_exchange(f.port, plain + body);
    QVERIFY2(a.raw.rfind("HTTP/1.0 200 OK\r\n", 0) == 0, a.raw.c_str());
    // A body sent along with the head is answered all the same (a "100
    // Continue" before the answer is allowed then, not needed).
    std::string raw = http_exchange(f.port, head + body).raw;
    const std::string interim = "HTTP/1.1 100 Continue\r\n\r\n";
    if (raw.rfind(interim, 0) == 0)
        raw.erase(0, interim.size());
    QVERIFY2(raw.rfind("HTTP/1.0 200 OK\r\n", 0) == 0, raw.c_str());
}

QTEST_GUILESS_MAIN(TestApiServer)
#include "test_api_server.moc"
