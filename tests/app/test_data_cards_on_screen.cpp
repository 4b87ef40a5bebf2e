// The rules page's data and API cards of the real program on a private X
// display with openbox, used as a user would: the boxes and buttons found
// through the program's accessibility tree and clicked with xdotool, the
// passwords typed into its dialogs. What they did is read from outside: the
// database file with the sqlcipher shell, config.json, the REST API with curl,
// the clipboard, the autostart entry.
#include "core/data_manager.h"
#include "support/http_client.h"
#include "support/program_on_screen.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"
#include "support/test_files.h"
#include "support/xvfb_session.h"
#include "utils/local_time.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using json = nlohmann::ordered_json;
using Node = AccessibleTree::Node;

const QString ENCRYPT_BOX = QStringLiteral("Шифрование базы данных (AES-256)");
const QString PASSWORD = QStringLiteral("Kd7-vault-92");

// The config.json of a test: the local API on `port` with `token`, history
// kept for ever (the seeded days must all stay).
void write_config(const TempAppData &env, int port, const QString &token)
{
    write_quiet_config(env, {{"local_api_enabled", true}, {"local_api_port", port}, {"api_token", token.toStdString()}});
}

// `n` sessions over the last three days, titled "seed 0", "seed 1", ...
void seed_sessions(int n)
{
    DataManager dm(QStringLiteral("activity_data.db"), 10, std::nullopt);
    const LocalDateTime now = LocalDateTime::now();
    for (int i = 0; i < n; ++i) {
        SessionRecord r = make_session_record(now.add_days(-(i % 3)).date_str() + QStringLiteral("T08:%1:00")
                                                  .arg(i % 60, 2, 10, QLatin1Char('0')),
                                              30, QStringLiteral("разработка"));
        r.window_title = QStringLiteral("seed %1").arg(i);
        dm.add_session_data(r);
    }
    dm.flush();
}

// The seeded sessions' titles the running program answers over its API.
QStringList seeded_titles(int port, const QString &token)
{
    const LocalDateTime now = LocalDateTime::now();
    const std::string target = "/sessions?from=" + now.add_days(-2).date_str().toStdString()
                               + "&to=" + now.date_str().toStdString() + "&limit=10000";
    const HttpAnswer answer = http_exchange(port, http_request("GET", target, token.toStdString()));
    const json body = answer.json();
    QStringList titles;
    if (body.is_object() && body.contains("sessions"))
        for (const auto &s : body["sessions"])
            if (s.is_object() && s.value("window_title", "").rfind("seed ", 0) == 0)
                titles << QString::fromStdString(s.value("window_title", ""));
    titles.sort();
    return titles;
}

QStringList expected_titles(int n)
{
    QStringList titles;
    for (int i = 0; i < n; ++i)
        titles << QStringLiteral("seed %1").arg(i);
    titles.sort();
    return titles;
}

// Runs the sqlcipher shell on `db` with `sql` on its input; its output, or
// the error text after "ERROR:".
QString sqlcipher(const QString &db, const QString &sql)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), db});
    if (!p.waitForStarted(10000))
        return QStringLiteral("ERROR: sqlcipher did not start");
    p.write(sql.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return QStringLiteral("ERROR: sqlcipher did not end");
    const QString out = QString::fromUtf8(p.readAll()).trimmed();
    return p.exitCode() == 0 ? out : QStringLiteral("ERROR: ") + out;
}

QByteArray file_head(const QString &path, int n)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

// The HTTP status curl got for GET `path`, or minus curl's exit code when it
// got none (-7: the connection was refused).
int curl_status(int port, const QString &path, const std::optional<QString> &token = std::nullopt)
{
    QStringList args = {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
                        QStringLiteral("%{http_code}"), QStringLiteral("--max-time"), QStringLiteral("20")};
    if (token)
        args << QStringLiteral("-H") << QStringLiteral("Authorization: Bearer ") + *token;
    args << QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
    QProcess p;
    p.start(QStringLiteral("curl"), args);
    if (!p.waitForFinished(30000))
        return -1000;
    if (p.exitCode() != 0)
        return -p.exitCode();
    return QString::fromLatin1(p.readAllStandardOutput()).toInt();
}

QString stored_token(const TempAppData &env)
{
    const json c = config_on_disk(env);
    return c.is_object() ? QString::fromStdString(c.value("api_token", "")) : QString();
}

} // namespace

class TestDataCardsOnScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void encryption_on_and_off_with_restarts();
    void api_card_tokens_over_curl_and_the_clipboard();
    void autostart_entry_follows_the_box();

private:
    // The clipboard's text as another client on the display reads it.
    QString clipboard_text() const
    {
        QByteArray out;
        QProcessEnvironment e = display_.x->environment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(CLIPBOARD_READER), {});
        if (!p.waitForFinished(30000))
            return QStringLiteral("(the clipboard reader did not end)");
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The program ended by itself with code 0.
    static bool ended(RunningProgram &p)
    {
        return p.process.state() == QProcess::NotRunning || p.process.waitForFinished(60000);
    }

    ScreenTestDisplay display_;
};

void TestDataCardsOnScreen::initTestCase()
{
    display_.start();
    XVFB_SESSION_OR_SKIP(*display_.x);
}

void TestDataCardsOnScreen::encryption_on_and_off_with_restarts()
{
    TempAppData env;
    const int port = free_loopback_port();
    const QString token = QStringLiteral("cards-test-token");
    write_config(env, port, token);
    constexpr int kSessions = 45;
    seed_sessions(kSessions);
    const QString db = QDir(env.data_dir()).filePath("activity_data.db");
    QCOMPARE(file_head(db, 16), QByteArray("SQLite format 3\0", 16));

    // Switched on: the password typed twice, the success told, the program ends.
    {
        ProgramOnScreen run(*display_.x, env, QStringLiteral(TEMPOVIA_BINARY));
        const QString failed = run.wait_started();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        ProgramScreen &screen = run.screen;
        QVERIFY2(XvfbSession::wait_for([&] { return seeded_titles(port, token) == expected_titles(kSessions); },
                                       20000),
                 qPrintable("the API's sessions: " + seeded_titles(port, token).join(", ") + "\nlog:\n"
                            + QString::fromUtf8(run.program.log_text().right(1500))));
        QVERIFY2(screen.open_page(QStringLiteral("Правила"), QStringLiteral("Правила")),
                 qPrintable(screen.tree.dump(*screen.application(), 8)));
        const auto box = screen.wait_for(AccessibleTree::check_box, ENCRYPT_BOX);
        QVERIFY(box);
        QVERIFY(!screen.tree.checked(*box));
        QVERIFY(screen.click(*box));
        QVERIFY2(screen.type_into_window(QStringLiteral("Шифрование"), PASSWORD, AccessibleTree::password_text),
                 "the first password field");
        const auto asks_again = [&] {
            const auto dialog = screen.top_window(QStringLiteral("Шифрование"));
            return dialog
                   && screen.tree.find(*dialog, AccessibleTree::label, QStringLiteral("Повторите Мастер-пароль:"));
        };
        QVERIFY2(screen.press_until(QStringLiteral("Шифрование"), QStringLiteral("Return"), asks_again),
                 "no second question");
        QVERIFY2(screen.type_into_window(QStringLiteral("Шифрование"), PASSWORD, AccessibleTree::password_text),
                 "the second password field");
        QVERIFY(screen.press_until(QStringLiteral("Шифрование"), QStringLiteral("Return"),
                                   [&] { return !asks_again(); }));
        QVERIFY2(screen.press_until(QStringLiteral("Успех"), QStringLiteral("Return"),
                                    [&] { return run.program.process.state() == QProcess::NotRunning; }),
                 qPrintable("no success box; log:\n" + QString::fromUtf8(run.program.log_text().right(1200))));
        QVERIFY2(ended(run.program), "the program did not end after the switch");
        QCOMPARE(run.program.process.exitCode(), 0);
    }
    QVERIFY(file_head(db, 16) != QByteArray("SQLite format 3\0", 16));
    QCOMPARE(config_on_disk(env).value("db_encryption_enabled", false), true);
    // The shell: refused without the key, every row with it.
    QVERIFY(sqlcipher(db, "SELECT count(*) FROM activities;").startsWith("ERROR:"));
    QCOMPARE(sqlcipher(db, "PRAGMA key = '" + PASSWORD + "';\nPRAGMA kdf_iter = 256000;\n"
                           "SELECT count(*) FROM activities WHERE window_title LIKE 'seed %';"),
             QString::number(kSessions));

    // Restarted: the password is asked, every row is there; then switched off.
    {
        ProgramOnScreen run(*display_.x, env, QStringLiteral(TEMPOVIA_BINARY));
        ProgramScreen &screen = run.screen;
        QVERIFY2(screen.type_into_window(QStringLiteral("Блокировка базы данных"), PASSWORD,
                                         AccessibleTree::password_text),
                 "no password question at start");
        QVERIFY2(screen.press_until(QStringLiteral("Блокировка базы данных"), QStringLiteral("Return"),
                                    [&] { return run.started_up(); }),
                 qPrintable(QString::fromUtf8(run.program.log_text().right(1200))));
        QVERIFY2(XvfbSession::wait_for([&] { return seeded_titles(port, token) == expected_titles(kSessions); },
                                       20000),
                 qPrintable("the API's sessions: " + seeded_titles(port, token).join(", ") + "\nlog:\n"
                            + QString::fromUtf8(run.program.log_text().right(1500))));

        QVERIFY(screen.open_page(QStringLiteral("Правила"), QStringLiteral("Правила")));
        const auto box = screen.wait_for(AccessibleTree::check_box, ENCRYPT_BOX);
        QVERIFY(box);
        QVERIFY(screen.tree.checked(*box));
        QVERIFY(screen.click(*box));
        // Qt's own buttons read in Russian.
        const auto yes = screen.wait_for(AccessibleTree::push_button, QStringLiteral("Да"));
        QVERIFY2(yes, "no question before the switch off");
        QVERIFY(screen.click(*yes));
        QVERIFY2(screen.press_until(QStringLiteral("Успех"), QStringLiteral("Return"),
                                    [&] { return run.program.process.state() == QProcess::NotRunning; }),
                 qPrintable("no success box; log:\n" + QString::fromUtf8(run.program.log_text().right(1200))));
        QVERIFY2(ended(run.program), "the program did not end after the switch");
        QCOMPARE(run.program.process.exitCode(), 0);
    }
    QCOMPARE(file_head(db, 16), QByteArray("SQLite format 3\0", 16));
    QCOMPARE(config_on_disk(env).value("db_encryption_enabled", true), false);
    QCOMPARE(sqlcipher(db, "SELECT count(*) FROM activities WHERE window_title LIKE 'seed %';"),
             QString::number(kSessions));

    // Restarted once more: no password question, every row.
    {
        ProgramOnScreen run(*display_.x, env, QStringLiteral(TEMPOVIA_BINARY));
        QVERIFY2(XvfbSession::wait_for([&] { return run.started_up(); }, 60000),
                 "the start waits (a password question?)");
        QVERIFY(display_.x->visible_windows_named(QStringLiteral("^Блокировка базы данных$")).isEmpty());
        QVERIFY2(XvfbSession::wait_for([&] { return seeded_titles(port, token) == expected_titles(kSessions); },
                                       20000),
                 qPrintable("the API's sessions: " + seeded_titles(port, token).join(", ") + "\nlog:\n"
                            + QString::fromUtf8(run.program.log_text().right(1500))));
    }
}

void TestDataCardsOnScreen::api_card_tokens_over_curl_and_the_clipboard()
{
    // No token stored yet: the server of the start makes one.
    TempAppData env;
    const int port = free_loopback_port();
    write_config(env, port, QString());
    ProgramOnScreen run(*display_.x, env, QStringLiteral(TEMPOVIA_BINARY));
    ProgramScreen &screen = run.screen;
    QVERIFY2(XvfbSession::wait_for([&] { return run.started_up() && !stored_token(env).isEmpty(); }, 60000),
             "no start-up, or no token made");
    const QString first = stored_token(env);
    QVERIFY2(XvfbSession::wait_for([&] { return curl_status(port, "/status", first) == 200; }, 20000),
             qPrintable(QString::number(curl_status(port, "/status", first))));
    QCOMPARE(curl_status(port, "/status"), 401);
    QCOMPARE(curl_status(port, "/status", first + "x"), 401);

    // The card shows the token the start made, not "(не сгенерирован)".
    QVERIFY(screen.open_page(QStringLiteral("Правила"), QStringLiteral("Правила")));
    const auto eye = screen.wait_for(AccessibleTree::push_button, QStringLiteral("👁"));
    QVERIFY(eye);
    QVERIFY(screen.click(*eye));
    const auto shows = [&](const QString &token) {
        return screen.wait_for(
            [&](const Node &n) { return screen.tree.role(n) == AccessibleTree::text && screen.tree.text_of(n) == token; },
            1000);
    };
    QVERIFY2(XvfbSession::wait_for([&] { return shows(first).has_value(); }, 20000), "the field does not show the token");

    // Copied: another client on the display reads it from the clipboard.
    const auto copy = screen.wait_for(AccessibleTree::push_button, QStringLiteral("Копировать"));
    QVERIFY(copy);
    QVERIFY(screen.click(*copy));
    QVERIFY2(XvfbSession::wait_for([&] { return clipboard_text() == first; }, 20000), qPrintable(clipboard_text()));

    // Renewed while the server runs: the old token is refused at once, the
    // new one (stored, shown) answers.
    const auto regen = screen.wait_for(AccessibleTree::push_button, QStringLiteral("Перегенерировать"));
    QVERIFY(regen);
    QVERIFY(screen.click(*regen));
    QVERIFY2(XvfbSession::wait_for([&] { return stored_token(env) != first; }, 20000), "no new token stored");
    const QString second = stored_token(env);
    QVERIFY(!second.isEmpty());
    QVERIFY2(XvfbSession::wait_for([&] { return curl_status(port, "/status", second) == 200; }, 20000),
             qPrintable(QString::number(curl_status(port, "/status", second))));
    QCOMPARE(curl_status(port, "/status", first), 401);
    QVERIFY(XvfbSession::wait_for([&] { return shows(second).has_value(); }, 20000));

    // Switched off: nothing listens any more, the setting is stored.
    const auto enabled = screen.wait_for(AccessibleTree::check_box, QStringLiteral("Включить LocalAPI"));
    QVERIFY(enabled);
    QVERIFY(screen.tree.checked(*enabled));
    QVERIFY(screen.click(*enabled));
    QVERIFY2(XvfbSession::wait_for([&] { return curl_status(port, "/status", second) == -7; }, 20000),
             qPrintable(QString::number(curl_status(port, "/status", second))));
    QCOMPARE(config_on_disk(env).value("local_api_enabled", true), false);
}

void TestDataCardsOnScreen::autostart_entry_follows_the_box()
{
    TempAppData env;
    QTemporaryDir xdg;
    QVERIFY(xdg.isValid());
    write_config(env, free_loopback_port(), QStringLiteral("autostart-test-token"));
    ProgramOnScreen run(*display_.x, env, QStringLiteral(TEMPOVIA_BINARY),
                        [&](QProcessEnvironment &e) { e.insert(QStringLiteral("XDG_CONFIG_HOME"), xdg.path()); });
    ProgramScreen &screen = run.screen;
    QVERIFY2(XvfbSession::wait_for([&] { return run.started_up(); }, 60000), "no start-up");
    QVERIFY(screen.open_page(QStringLiteral("Правила"), QStringLiteral("Правила")));
    const auto box = screen.wait_for(AccessibleTree::check_box, QStringLiteral("Запускать вместе с Windows"));
    QVERIFY(box);
    QVERIFY(!screen.tree.checked(*box));

    const QString entry = QDir(xdg.path()).filePath(QStringLiteral("autostart/Tempovia.desktop"));
    QVERIFY(screen.click(*box));
    QVERIFY2(XvfbSession::wait_for([&] { return QFile::exists(entry); }, 20000), "no autostart entry");
    const QString text = QString::fromUtf8(read_bytes(entry));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
    QVERIFY(lines.contains(QStringLiteral("Type=Application")));
    // The program that runs, started hidden in the tray.
    const QString binary = QFileInfo(QStringLiteral(TEMPOVIA_BINARY)).canonicalFilePath();
    QVERIFY2(lines.contains(QStringLiteral("Exec=\"") + binary + QStringLiteral("\" --minimized"))
                 || lines.contains(QStringLiteral("Exec=") + binary + QStringLiteral(" --minimized")),
             qPrintable(text));
    QVERIFY(XvfbSession::wait_for([&] { return config_on_disk(env).value("auto_start_enabled", false); }, 10000));

    QVERIFY(screen.click(*box));
    QVERIFY2(XvfbSession::wait_for([&] { return !QFile::exists(entry); }, 20000), "the entry stayed");
    QVERIFY(XvfbSession::wait_for([&] { return !config_on_disk(env).value("auto_start_enabled", true); }, 10000));
}

QTEST_GUILESS_MAIN(TestDataCardsOnScreen)
#include "test_data_cards_on_screen.moc"
