// The local API card over a real window and the real server on a free
// loopback port: the token (made, shown, copied, renewed), the switch, the
// port taken at the next start, and the log lines in order.
#include "support/http_client.h"
#include "support/shell_window.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/pages/local_api_card.h"
#include "utils/config_manager.h"
#include "api/local_api_server.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int status_with(int port, const QString &token)
{
    return http_exchange(port, http_request("GET", "/status", token.toStdString())).status;
}

// The card's and the server's log lines (the tracker thread logs its own start).
QStringList api_lines(const ShellWindow &w)
{
    QStringList lines = w.log_lines();
    lines.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("🚀")); });
    return lines;
}

bool token_of_the_form(const QString &token)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    return form.match(token).hasMatch();
}

// A loopback port held by a listening socket of the test.
struct PortOccupant
{
    int fd = -1;
    int port = 0;
    PortOccupant()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::listen(fd, 1) == 0 && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~PortOccupant()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

class TestLocalApiCard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void enabling_makes_shows_and_serves_a_token();
    void renewal_while_running_restarts_and_refuses_the_old_token();
    void renewal_while_stopped_starts_nothing();
    void a_new_port_is_taken_at_the_next_start();
    void a_busy_port_is_logged_and_the_box_stays();
    void the_field_follows_a_token_made_elsewhere();
    void show_and_copy();
};

void TestLocalApiCard::enabling_makes_shows_and_serves_a_token()
{
    ShellWindow w;
    const int port = free_loopback_port();
    w.config->set_local_api_port(port);
    LocalApiCard card(*w.context);
    QCOMPARE(card.input_api_token->text(), QStringLiteral("(не сгенерирован)"));
    // No token yet: the field says so in plain letters.
    QCOMPARE(card.input_api_token->echoMode(), QLineEdit::Normal);
    QVERIFY(card.curl_example->text().contains(QStringLiteral("http://127.0.0.1:7171/status")));

    card.chk_api_enabled->setChecked(true);
    const QString token = w.config->api_token();
    QVERIFY(token_of_the_form(token));
    QCOMPARE(card.input_api_token->text(), token);
    QCOMPARE(card.input_api_token->echoMode(), QLineEdit::Password);
    QCOMPARE(w.config->local_api_enabled(), true);
    QCOMPARE(api_lines(w),
             QStringList{QStringLiteral("🌐 LocalAPI запущен: http://127.0.0.1:%1").arg(port)});
    QCOMPARE(status_with(port, token), 200);
    QCOMPARE(status_with(port, QStringLiteral("wrong")), 401);

    card.chk_api_enabled->setChecked(false);
    QCOMPARE(w.config->local_api_enabled(), false);
    QVERIFY(!w.window->local_api());
    QCOMPARE(api_lines(w).last(), QStringLiteral("🌐 LocalAPI остановлен"));
}

void TestLocalApiCard::renewal_while_running_restarts_and_refuses_the_old_token()
{
    ShellWindow w;
    const int port = free_loopback_port();
    w.config->set_local_api_port(port);
    LocalApiCard card(*w.context);
    card.chk_api_enabled->setChecked(true);
    const QString old_token = w.config->api_token();
    card._toggle_token_echo(); // the echo mode survives the renewal

    card.btn_regen_token->click();
    const QString new_token = w.config->api_token();
    QVERIFY(token_of_the_form(new_token));
    QVERIFY(new_token != old_token);
    QCOMPARE(card.input_api_token->text(), new_token);
    QCOMPARE(card.input_api_token->echoMode(), QLineEdit::Normal);
    QCOMPARE(api_lines(w).mid(1), (QStringList{QStringLiteral("🌐 LocalAPI остановлен"),
                                                QStringLiteral("🌐 LocalAPI запущен: http://127.0.0.1:%1").arg(port),
                                                QStringLiteral("🔑 API токен перегенерирован")}));
    QCOMPARE(status_with(port, old_token), 401);
    QCOMPARE(status_with(port, new_token), 200);
}

void TestLocalApiCard::renewal_while_stopped_starts_nothing()
{
    ShellWindow w;
    LocalApiCard card(*w.context);
    card.btn_regen_token->click();
    QVERIFY(token_of_the_form(w.config->api_token()));
    QCOMPARE(card.input_api_token->text(), w.config->api_token());
    QVERIFY(!w.window->local_api());
    QCOMPARE(api_lines(w), QStringList{QStringLiteral("🔑 API токен перегенерирован")});
}

void TestLocalApiCard::a_new_port_is_taken_at_the_next_start()
{
    ShellWindow w;
    const int first = free_loopback_port();
    w.config->set_local_api_port(first);
    LocalApiCard card(*w.context);
    card.chk_api_enabled->setChecked(true);
    const QString token = w.config->api_token();

    int second = free_loopback_port();
    while (second == first)
        second = free_loopback_port();
    card.spin_api_port->setValue(second);
    QCOMPARE(w.config->local_api_port(), second);
    QCOMPARE(status_with(first, token), 200); // the running server stays
    QCOMPARE(api_lines(w).size(), 1);

    card.chk_api_enabled->setChecked(false);
    card.chk_api_enabled->setChecked(true);
    QCOMPARE(status_with(second, token), 200);
    QCOMPARE(w.window->local_api()->base_url(), QStringLiteral("http://127.0.0.1:%1").arg(second));
    // The example keeps the default port.
    QVERIFY(card.curl_example->text().contains(QStringLiteral(":7171/status")));
}

void TestLocalApiCard::a_busy_port_is_logged_and_the_box_stays()
{
    ShellWindow w;
    PortOccupant occupant;
    QVERIFY(occupant.port > 0);
    w.config->set_local_api_port(occupant.port);
    LocalApiCard card(*w.context);
    card.chk_api_enabled->setChecked(true);
    QVERIFY(card.chk_api_enabled->isChecked());
    QCOMPARE(w.config->local_api_enabled(), true);
    QCOMPARE(api_lines(w), QStringList{QStringLiteral("❌ LocalAPI: не удалось запустить (порт занят?)")});
    card.chk_api_enabled->setChecked(false);
    QCOMPARE(api_lines(w).last(), QStringLiteral("🌐 LocalAPI остановлен"));
}

void TestLocalApiCard::the_field_follows_a_token_made_elsewhere()
{
    // The page is built before the window's start-up starts the server.
    ShellWindow w;
    const int port = free_loopback_port();
    w.config->set_local_api_port(port);
    LocalApiCard card(*w.context);
    QCOMPARE(card.input_api_token->text(), QStringLiteral("(не сгенерирован)"));
    // Read as it is, not as dots.
    QCOMPARE(card.input_api_token->echoMode(), QLineEdit::Normal);
    w.window->_start_local_api();
    QTRY_COMPARE(card.input_api_token->text(), w.config->api_token());
    QVERIFY(token_of_the_form(card.input_api_token->text()));
    // A token is masked.
    QCOMPARE(card.input_api_token->echoMode(), QLineEdit::Password);
}

void TestLocalApiCard::show_and_copy()
{
    ShellWindow w;
    w.config->set_api_token(QStringLiteral("stored-token"));
    LocalApiCard card(*w.context);
    QCOMPARE(card.btn_show_token->toolTip(), QStringLiteral("Показать/скрыть токен"));
    card.btn_show_token->click();
    QCOMPARE(card.input_api_token->echoMode(), QLineEdit::Normal);
    card.btn_show_token->click();
    QCOMPARE(card.input_api_token->echoMode(), QLineEdit::Password);

    // The stored token, whatever the field shows.
    card.input_api_token->setText(QStringLiteral("(не сгенерирован)"));
    card.btn_copy_token->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("stored-token"));
    QCOMPARE(api_lines(w), QStringList{QStringLiteral("📋 API токен скопирован в буфер обмена")});
}

QTEST_MAIN(TestLocalApiCard)
#include "test_local_api_card.moc"
