// The main window starts the local API when the setting asks for it, logs
// the outcome in its log pane and stops the server when it goes.
#include "support/engine_fakes.h"
#include "support/http_client.h"
#include "support/temp_appdata.h"

#include "ui/app_context.h"
#include "ui/main_window.h"
#include "utils/config_manager.h"
#include "api/local_api_server.h"

#include <QApplication>
#include <QTextEdit>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct WindowFixture
{
    explicit WindowFixture(bool enabled, int port)
    {
        config = std::make_unique<ConfigManager>();
        config->set_local_api_enabled(enabled);
        config->set_local_api_port(port);
        engine = fakes.make_engine();
        context = std::make_unique<AppContext>(AppContext::Services{
            config.get(), engine.get(), nullptr, nullptr, qobject_cast<QApplication *>(QCoreApplication::instance())});
        window = std::make_unique<MainWindow>(*context);
    }
    ~WindowFixture()
    {
        window.reset();
        context.reset();
        engine.reset();
    }
    // The pane is on the analytics page, built here if the window did not yet.
    QString log_text() const
    {
        window->page_at(MainWindow::PAGE_ANALYTICS);
        return window->findChild<QTextEdit *>(QStringLiteral("log_text"))->toPlainText();
    }

    TempAppData env;
    std::unique_ptr<ConfigManager> config;
    EngineFakes fakes;
    std::unique_ptr<Tempovia> engine;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<MainWindow> window;
};

} // namespace

class TestApiWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void starts_when_enabled();
    void stays_off_when_disabled();
    void taken_port_is_logged();
};

void TestApiWindow::starts_when_enabled()
{
    const int port = free_loopback_port();
    auto f = std::make_unique<WindowFixture>(true, port);
    QVERIFY(f->window->local_api());
    QVERIFY(f->window->local_api()->is_running());
    QVERIFY(f->log_text().contains(QStringLiteral("🌐 LocalAPI запущен: http://127.0.0.1:%1").arg(port)));
    // The server made the token and stored it.
    const QString token = f->config->api_token();
    QCOMPARE(token.size(), 43);
    QCOMPARE(http_exchange(port, http_request("GET", "/health")).status, 200);
    QCOMPARE(http_exchange(port, http_request("GET", "/status", token.toStdString())).status, 200);

    f->window->_stop_local_api();
    QVERIFY(!f->window->local_api());
    QVERIFY(f->log_text().contains(QStringLiteral("🌐 LocalAPI остановлен")));
    QVERIFY(!http_exchange(port, http_request("GET", "/health")).answered);
    f->window->_start_local_api();
    QCOMPARE(http_exchange(port, http_request("GET", "/health")).status, 200);
    // The window's end stops the server before the engine goes.
    f.reset();
    QVERIFY(!http_exchange(port, http_request("GET", "/health")).answered);
}

void TestApiWindow::stays_off_when_disabled()
{
    WindowFixture f(false, free_loopback_port());
    QVERIFY(!f.window->local_api());
    QVERIFY(!f.log_text().contains(QStringLiteral("LocalAPI")));
    QCOMPARE(f.config->api_token(), QString());
}

void TestApiWindow::taken_port_is_logged()
{
    // Another program listens on the port.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    QCOMPARE(::listen(fd, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    const int port = ntohs(addr.sin_port);

    WindowFixture f(true, port);
    QVERIFY(f.log_text().contains(QStringLiteral("❌ LocalAPI: не удалось запустить (порт занят?)")));
    QVERIFY(f.window->local_api());
    QVERIFY(!f.window->local_api()->is_running());
    ::close(fd);
}

QTEST_MAIN(TestApiWindow)
#include "test_api_window.moc"
