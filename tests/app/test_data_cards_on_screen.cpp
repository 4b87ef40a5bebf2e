// The rules page's data and API cards of the real program on a private X
// display with openbox, used as a user would: the boxes and buttons found
// through the program's accessibility tree and clicked with xdotool, the
// passwords typed into its dialogs. What they did is read from outside: the
// database file with the sqlcipher shell, config.json, the REST API with curl,
// the clipboard, the autostart entry.
#include "core/data_manager.h"
#include "support/http_client.h"
#include "support/program_screen.h"
#include "support/running_program.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"
#include "support/test_files.h"
#include "support/xvfb_session.h"
#include "utils/local_time.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

using json = nlohmann::ordered_json;
using Node = AccessibleTree::Node;

const QString ENCRYPT_BOX = QStringLiteral("Шифрование базы данных (AES-256)");
const QString PASSWORD = QStringLiteral("Kd7-vault-92");

// The config.json of a test: the local API on `port` with `token`, history
// kept for ever (the seeded days must all stay).
void write_config(const TempAppData &env, int port, const QString &token, const json &extra = json::object())
{
    QDir().mkpath(env.data_dir());
    json c = {{"data_retention_days", 0},
              {"show_overlay", false},
              {"hotkeys_enabled", false},
              {"local_api_enabled", true},
              {"local_api_port", port},
              {"api_token", token.toStdString()}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        c[it.key()] = it.value();
    write_bytes(QDir(env.data_dir()).filePath("config.json"), QByteArray::fromStdString(c.dump(2)));
}

json read_config(const TempAppData &env)
{
    return json::parse(read_bytes(QDir(env.data_dir()).filePath("config.json")).toStdString(), nullptr, false);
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

} // namespace

class TestDataCardsOnScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void encryption_on_and_off_with_restarts();

private:
    std::unique_ptr<RunningProgram> start(const TempAppData &env)
    {
        starts_before_ = read_bytes(QDir(env.data_dir()).filePath("app.log")).count("✅ Приложение запущено");
        return std::make_unique<RunningProgram>(*x_, env, QStringLiteral(TEMPOVIA_BINARY), QStringList{},
                                                [](QProcessEnvironment &e) {
                                                    ProgramScreen::enable_accessibility(e);
                                                    e.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
                                                });
    }
    // The log has the start-up line of this run (the log goes on across runs).
    bool started(const RunningProgram &p) const { return p.log_text().count("✅ Приложение запущено") > starts_before_; }
    // The program ended by itself with code 0.
    static bool ended(RunningProgram &p)
    {
        return p.process.state() == QProcess::NotRunning || p.process.waitForFinished(60000);
    }

    std::unique_ptr<XvfbSession> x_;
    qsizetype starts_before_ = 0;
};

void TestDataCardsOnScreen::initTestCase()
{
    XvfbSession::Options options;
    options.width = 1600;
    options.height = 1000;
    x_ = std::make_unique<XvfbSession>(options);
    XVFB_SESSION_OR_SKIP(*x_);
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
        auto program = start(env);
        ProgramScreen screen(*x_);
        QVERIFY2(XvfbSession::wait_for([&] { return started(*program); }, 60000), "no start-up");
        QVERIFY2(screen.application(), qPrintable(screen.tree.error()));
        QVERIFY2(XvfbSession::wait_for([&] { return seeded_titles(port, token) == expected_titles(kSessions); },
                                       20000),
                 qPrintable("the API's sessions: " + seeded_titles(port, token).join(", ") + "\nlog:\n"
                            + QString::fromUtf8(program->log_text().right(1500))));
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
                                    [&] { return program->process.state() == QProcess::NotRunning; }),
                 qPrintable("no success box; log:\n" + QString::fromUtf8(program->log_text().right(1200))));
        QVERIFY2(ended(*program), "the program did not end after the switch");
        QCOMPARE(program->process.exitCode(), 0);
    }
    QVERIFY(file_head(db, 16) != QByteArray("SQLite format 3\0", 16));
    QCOMPARE(read_config(env).value("db_encryption_enabled", false), true);
    // The shell: refused without the key, every row with it.
    QVERIFY(sqlcipher(db, "SELECT count(*) FROM activities;").startsWith("ERROR:"));
    QCOMPARE(sqlcipher(db, "PRAGMA key = '" + PASSWORD + "';\nPRAGMA kdf_iter = 256000;\n"
                           "SELECT count(*) FROM activities WHERE window_title LIKE 'seed %';"),
             QString::number(kSessions));

    // Restarted: the password is asked, every row is there; then switched off.
    {
        auto program = start(env);
        ProgramScreen screen(*x_);
        QVERIFY2(screen.type_into_window(QStringLiteral("Блокировка базы данных"), PASSWORD,
                                         AccessibleTree::password_text),
                 "no password question at start");
        QVERIFY2(screen.press_until(QStringLiteral("Блокировка базы данных"), QStringLiteral("Return"),
                                    [&] { return started(*program); }),
                 qPrintable(QString::fromUtf8(program->log_text().right(1200))));
        QVERIFY2(XvfbSession::wait_for([&] { return seeded_titles(port, token) == expected_titles(kSessions); },
                                       20000),
                 qPrintable("the API's sessions: " + seeded_titles(port, token).join(", ") + "\nlog:\n"
                            + QString::fromUtf8(program->log_text().right(1500))));

        QVERIFY(screen.open_page(QStringLiteral("Правила"), QStringLiteral("Правила")));
        const auto box = screen.wait_for(AccessibleTree::check_box, ENCRYPT_BOX);
        QVERIFY(box);
        QVERIFY(screen.tree.checked(*box));
        QVERIFY(screen.click(*box));
        const auto yes = screen.wait_for(AccessibleTree::push_button, QStringLiteral("Yes"));
        QVERIFY2(yes, "no question before the switch off");
        QVERIFY(screen.click(*yes));
        QVERIFY2(screen.press_until(QStringLiteral("Успех"), QStringLiteral("Return"),
                                    [&] { return program->process.state() == QProcess::NotRunning; }),
                 qPrintable("no success box; log:\n" + QString::fromUtf8(program->log_text().right(1200))));
        QVERIFY2(ended(*program), "the program did not end after the switch");
        QCOMPARE(program->process.exitCode(), 0);
    }
    QCOMPARE(file_head(db, 16), QByteArray("SQLite format 3\0", 16));
    QCOMPARE(read_config(env).value("db_encryption_enabled", true), false);
    QCOMPARE(sqlcipher(db, "SELECT count(*) FROM activities WHERE window_title LIKE 'seed %';"),
             QString::number(kSessions));

    // Restarted once more: no password question, every row.
    {
        auto program = start(env);
        QVERIFY2(XvfbSession::wait_for([&] { return started(*program); }, 60000),
                 "the start waits (a password question?)");
        QVERIFY(x_->visible_windows_named(QStringLiteral("^Блокировка базы данных$")).isEmpty());
        QVERIFY2(XvfbSession::wait_for([&] { return seeded_titles(port, token) == expected_titles(kSessions); },
                                       20000),
                 qPrintable("the API's sessions: " + seeded_titles(port, token).join(", ") + "\nlog:\n"
                            + QString::fromUtf8(program->log_text().right(1500))));
    }
}

QTEST_GUILESS_MAIN(TestDataCardsOnScreen)
#include "test_data_cards_on_screen.moc"
