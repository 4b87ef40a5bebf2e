// /status and the control routes against the real engine (on the fake
// platform backend), the real classifier with its default rules and a real
// database, over loopback HTTP.
#include "support/api_fixture.h"
#include "support/storage_support.h"

#include "core/data_manager.h"
#include "core/tracker.h"
#include "utils/local_time.h"
#include "platform/fake/fake_platform.h"
#include "api/local_api_server.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using json = nlohmann::ordered_json;

class TestApiControl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void status_without_session();
    void status_with_session();
    void status_after_a_restart_counts_idle_time();
    void pause_and_resume();
    void category_data();
    void category();
    void category_without_session();
    void context_data();
    void context();
    void context_reaches_the_engine();
    void text_bounds_data();
    void text_bounds();
    void curl_calls();

private:
    std::unique_ptr<ApiFixture> f;
};

void TestApiControl::init()
{
    f = std::make_unique<ApiFixture>();
    QVERIFY(f->start());
}

void TestApiControl::cleanup()
{
    f.reset();
}

void TestApiControl::status_without_session()
{
    QCOMPARE(QString::fromStdString(f->get("/status").body),
             QStringLiteral(R"({"is_tracking": false, "is_paused": false, "is_focus_mode": false, "pause_reason": "", )"
                            R"("productive_time_sec": 0, "unproductive_time_sec": 0, "efficiency_pct": 0.0, )"
                            R"("current_focus_sec": 0, "distractions": 0, "current_session": null})"));
    QVERIFY(f->tracker->start_tracking());
    f->tracker->set_focus_mode(true);
    const json s = f->get("/status").json();
    QCOMPARE(s["is_tracking"], json(true));
    QCOMPARE(s["is_focus_mode"], json(true));
    QCOMPARE(s["current_session"], json(nullptr));
}

void TestApiControl::status_with_session()
{
    QVERIFY(f->tracker->start_tracking());
    // The title carries an e-mail address and is longer than 80 characters.
    const std::string title = "Почта ivan.petrov@example.com — " + std::string(100, 'x');
    f->show_window("code.exe", title);
    const HttpAnswer a = f->get("/status");
    QCOMPARE(a.status, 200);
    const json s = a.json();
    std::vector<std::string> keys;
    for (auto it = s.begin(); it != s.end(); ++it)
        keys.push_back(it.key());
    QCOMPARE(keys, (std::vector<std::string>{"is_tracking", "is_paused", "is_focus_mode", "pause_reason",
                                             "productive_time_sec", "unproductive_time_sec", "efficiency_pct",
                                             "current_focus_sec", "distractions", "current_session"}));
    const json &cs = s["current_session"];
    std::vector<std::string> session_keys;
    for (auto it = cs.begin(); it != cs.end(); ++it)
        session_keys.push_back(it.key());
    QCOMPARE(session_keys,
             (std::vector<std::string>{"app", "title", "category", "productive", "duration_sec", "project"}));
    QCOMPARE(cs["app"], json("code.exe"));
    const auto running = f->tracker->current_session();
    QVERIFY(running);
    QCOMPARE(cs["category"], json(running->category.toStdString()));
    QCOMPARE(cs["productive"], json(running->productive));
    QCOMPARE(cs["project"], json(""));
    // Shown as storage keeps it: masked, then cut to 80 characters.
    const QString shown = QString::fromStdString(cs["title"].get<std::string>());
    QVERIFY2(!shown.contains(QStringLiteral("ivan.petrov@example.com")), qPrintable(shown));
    QVERIFY2(shown.startsWith(QStringLiteral("Почта ")), qPrintable(shown));
    QCOMPARE(shown.size(), 80);
}

void TestApiControl::status_after_a_restart_counts_idle_time()
{
    // Today's stored sessions, read back as at a start: 1800 s productive,
    // 600 s idle, 1200 s productive.
    const QString today = LocalDateTime::now().date_str();
    SessionRecord idle = make_session_record(today + "T09:40:00", 600, Tempovia::kIdleCategory);
    idle.productive = QStringLiteral("Нет");
    f->data_manager->add_session_data(make_session_record(today + "T09:30:00", 1800));
    f->data_manager->add_session_data(idle);
    f->data_manager->add_session_data(make_session_record(today + "T10:00:00", 1200));
    f->data_manager->flush();
    f->tracker->_restore_today_history();

    const json s = f->get("/status").json();
    QCOMPARE(s["productive_time_sec"], json(3000));
    QCOMPARE(s["unproductive_time_sec"], json(600));
    QCOMPARE(s["efficiency_pct"], json(83.3));
    QCOMPARE(s["distractions"], json(0));
}

void TestApiControl::pause_and_resume()
{
    // Stopped: both refuse, as a false result in a 200 answer.
    QCOMPARE(QString::fromStdString(f->post("/pause").body), QStringLiteral(R"({"paused": false})"));
    QCOMPARE(QString::fromStdString(f->post("/resume").body), QStringLiteral(R"({"resumed": false})"));

    QVERIFY(f->tracker->start_tracking());
    f->show_window("code.exe", "main.cpp - project");
    QCOMPARE(QString::fromStdString(f->post("/resume").body), QStringLiteral(R"({"resumed": false})"));
    QCOMPARE(QString::fromStdString(f->post("/pause", std::string("ignored body")).body),
             QStringLiteral(R"({"paused": true})"));
    QCOMPARE(QString::fromStdString(f->post("/pause").body), QStringLiteral(R"({"paused": false})"));
    const json s = f->get("/status").json();
    QCOMPARE(s["is_paused"], json(true));
    QCOMPARE(s["pause_reason"], json("api"));
    QCOMPARE(s["current_session"], json(nullptr)); // the pause closed it
    QCOMPARE(f->tracker->pause_reason(), QStringLiteral("api"));

    QCOMPARE(QString::fromStdString(f->post("/resume").body), QStringLiteral(R"({"resumed": true})"));
    QVERIFY(!f->tracker->is_paused());
    QCOMPARE(f->get("/status").json()["pause_reason"], json(""));
}

void TestApiControl::category_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("category"); // of the running session afterwards
    QTest::addColumn<bool>("productive");
    QTest::newRow("trimmed, productive by default")
        << R"({"category": "  чтение  "})" << R"({"updated": true, "category": "чтение", "productive": true})"
        << "чтение" << true;
    QTest::newRow("false") << R"({"category": "игры", "productive": false})"
                           << R"({"updated": true, "category": "игры", "productive": false})" << "игры" << false;
    QTest::newRow("text false is true") << R"({"category": "игры", "productive": "false"})"
                                        << R"({"updated": true, "category": "игры", "productive": true})" << "игры"
                                        << true;
    QTest::newRow("null is false") << R"({"category": "x", "productive": null})"
                                   << R"({"updated": true, "category": "x", "productive": false})" << "x" << false;
    QTest::newRow("zero is false") << R"({"category": "x", "productive": 0})"
                                   << R"({"updated": true, "category": "x", "productive": false})" << "x" << false;
    QTest::newRow("empty list is false") << R"({"category": "x", "productive": []})"
                                         << R"({"updated": true, "category": "x", "productive": false})" << "x"
                                         << false;
    QTest::newRow("one is true") << R"({"category": "x", "productive": 1})"
                                 << R"({"updated": true, "category": "x", "productive": true})" << "x" << true;
}

void TestApiControl::category()
{
    QFETCH(QString, body);
    QFETCH(QString, answer);
    QFETCH(QString, category);
    QFETCH(bool, productive);
    QVERIFY(f->tracker->start_tracking());
    f->show_window("chrome.exe", "Netflix - сериал");
    const HttpAnswer a = f->post("/category", body.toStdString());
    QCOMPARE(a.status, 200);
    QCOMPARE(QString::fromStdString(a.body), answer);
    const auto session = f->tracker->current_session();
    QVERIFY(session);
    QCOMPARE(session->category, category);
    QCOMPARE(session->productive, productive);
    QCOMPARE(session->classifier, QStringLiteral("Ручная коррекция"));
    QCOMPARE(QString::fromStdString(f->get("/status").json()["current_session"]["category"].get<std::string>()),
             category);
}

void TestApiControl::category_without_session()
{
    QCOMPARE(QString::fromStdString(f->post("/category", std::string(R"({"category": "x"})")).body),
             QStringLiteral(R"({"updated": false, "category": "x", "productive": true})"));
    // Without a body or Content-Length at all, the body reads as empty.
    const HttpAnswer bare = http_exchange(f->port, "POST /category HTTP/1.0\r\nAuthorization: Bearer test-token\r\n\r\n");
    QCOMPARE(bare.status, 400);
    QCOMPARE(QString::fromStdString(bare.body), QStringLiteral(R"({"error": "category is required"})"));
}

void TestApiControl::context_data()
{
    QTest::addColumn<QString>("state"); // "stopped", "tracking", "paused"
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("answer");
    QTest::newRow("project only") << "tracking" << R"({"project": "Alpha"})" << 200
                                  << R"({"updated": true, "window_title": null, "is_productive": true, "is_focus_mode": false})";
    QTest::newRow("productive title")
        << "tracking" << R"({"window_title": "Stack Overflow - python"})" << 200
        << R"({"updated": true, "window_title": "Stack Overflow - python", "is_productive": true, "is_focus_mode": false})";
    QTest::newRow("unproductive title")
        << "tracking" << R"({"window_title": "YouTube - развлекательное", "task_hint": null})" << 200
        << R"({"updated": true, "window_title": "YouTube - развлекательное", "is_productive": false, "is_focus_mode": false})";
    QTest::newRow("empty title is not classified")
        << "tracking" << R"({"window_title": ""})" << 200
        << R"({"updated": true, "window_title": "", "is_productive": true, "is_focus_mode": false})";
    QTest::newRow("while paused") << "paused" << R"({"window_title": "YouTube - развлекательное"})" << 200
                                  << R"({"updated": true, "window_title": "YouTube - развлекательное", "is_productive": false, "is_focus_mode": false})";
    QTest::newRow("focus mode") << "focus" << R"({"task_hint": "t"})" << 200
                                << R"({"updated": true, "window_title": null, "is_productive": true, "is_focus_mode": true})";
    QTest::newRow("stopped") << "stopped" << R"({"window_title": "Netflix"})" << 400
                             << R"({"error": "Tracker is stopped or no active session"})";
}

void TestApiControl::context()
{
    QFETCH(QString, state);
    QFETCH(QString, body);
    QFETCH(int, status);
    QFETCH(QString, answer);
    if (state != QLatin1String("stopped")) {
        QVERIFY(f->tracker->start_tracking());
        f->show_window("code.exe", "main.cpp");
    }
    if (state == QLatin1String("paused"))
        QVERIFY(f->tracker->pause_tracking());
    if (state == QLatin1String("focus"))
        f->tracker->set_focus_mode(true);
    const HttpAnswer a = f->post("/context", body.toStdString());
    QCOMPARE(a.status, status);
    QCOMPARE(QString::fromStdString(a.body), answer);
}

void TestApiControl::context_reaches_the_engine()
{
    QVERIFY(f->tracker->start_tracking());
    f->show_window("chrome.exe", "New Tab", 77);
    QCOMPARE(f->post("/context", std::string(R"({"window_title": "Jira board - sprint"})")).status, 200);
    // The next probe of the browser window takes the page title (here it
    // relabels the session that has just begun).
    f->tracker->check_window_change();
    const auto session = f->tracker->current_session();
    QVERIFY(session);
    QCOMPARE(QString::fromStdString(session->window_info.window_title), QStringLiteral("Jira board - sprint"));
    QCOMPARE(session->classifier, QStringLiteral("Local API"));
    QCOMPARE(f->get("/status").json()["current_session"]["title"], json("Jira board - sprint"));
}

namespace {

QByteArray body_with(const char *key, const std::string &text)
{
    json body = json::object();
    body[key] = text;
    return QByteArray::fromStdString(body.dump());
}

std::string repeat(const std::string &piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

void TestApiControl::text_bounds_data()
{
    // Outside texts are bounded where they enter: names (category, project,
    // task hint) to 200 characters and no NUL, page titles cut to 511
    // characters as the window probe cuts them (a surrogate pair is one
    // character and never split).
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");   // of a refusal
    QTest::addColumn<QString>("applied"); // the session's category (/category) or title (/context) afterwards

    const std::string emoji = "\xF0\x9F\x98\x80"; // U+1F600, two UTF-16 units
    const QString tab = QStringLiteral("New Tab");
    const QString classified; // the session keeps its own category
    const QString nul = QStringLiteral("'%1' must not contain NUL characters");
    const QString too_long = QStringLiteral("'%1' must be at most 200 characters");

    QTest::newRow("category with NUL") << "/category" << body_with("category", std::string("work\0secret", 11))
                                       << 400 << nul.arg("category") << classified;
    QTest::newRow("category of 200") << "/category" << body_with("category", repeat("я", 200)) << 200 << QString()
                                     << QString::fromStdString(repeat("я", 200));
    QTest::newRow("category of 200 emoji") << "/category" << body_with("category", repeat(emoji, 200)) << 200
                                           << QString() << QString::fromStdString(repeat(emoji, 200));
    QTest::newRow("category of 200 between blanks")
        << "/category" << body_with("category", "  " + repeat("a", 200) + "  ") << 200 << QString()
        << QString::fromStdString(repeat("a", 200));
    QTest::newRow("category of 201") << "/category" << body_with("category", repeat("я", 201)) << 400
                                     << too_long.arg("category") << classified;
    QTest::newRow("category of 65000") << "/category" << body_with("category", repeat("a", 65000)) << 400
                                       << too_long.arg("category") << classified;

    QTest::newRow("project with NUL") << "/context" << body_with("project", std::string("A\0B", 3)) << 400
                                      << nul.arg("project") << tab;
    QTest::newRow("project of 200") << "/context" << body_with("project", repeat("п", 200)) << 200 << QString()
                                    << tab;
    QTest::newRow("project of 201") << "/context" << body_with("project", repeat("п", 201)) << 400
                                    << too_long.arg("project") << tab;
    QTest::newRow("task hint with NUL") << "/context" << body_with("task_hint", std::string("\0", 1)) << 400
                                        << nul.arg("task_hint") << tab;
    QTest::newRow("task hint of 201") << "/context" << body_with("task_hint", repeat(emoji, 201)) << 400
                                      << too_long.arg("task_hint") << tab;

    QTest::newRow("title with NUL") << "/context" << body_with("window_title", std::string("Jira\0board", 10))
                                    << 400 << nul.arg("window_title") << tab;
    QTest::newRow("title of 511") << "/context" << body_with("window_title", repeat("x", 511)) << 200 << QString()
                                  << QString::fromStdString(repeat("x", 511));
    QTest::newRow("title of 600 is cut") << "/context" << body_with("window_title", repeat("ж", 600)) << 200
                                         << QString() << QString::fromStdString(repeat("ж", 511));
    QTest::newRow("emoji as character 511 is kept")
        << "/context" << body_with("window_title", repeat("x", 510) + emoji + "tail") << 200 << QString()
        << QString::fromStdString(repeat("x", 510) + emoji);
    QTest::newRow("emoji as character 512 is cut off")
        << "/context" << body_with("window_title", repeat("x", 511) + emoji) << 200 << QString()
        << QString::fromStdString(repeat("x", 511));
}

void TestApiControl::text_bounds()
{
    QFETCH(QString, route);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(QString, applied);
    QVERIFY(f->tracker->start_tracking());
    f->show_window("chrome.exe", "New Tab", 77);
    const QString category_before = f->tracker->current_session()->category;

    const HttpAnswer a = f->post(route.toStdString(), body.toStdString());
    QVERIFY(a.answered);
    QCOMPARE(a.status, status);
    const json answer = a.json();
    if (status != 200)
        QCOMPARE(QString::fromStdString(answer.value("error", std::string())), error);

    if (route == QLatin1String("/category")) {
        const auto session = f->tracker->current_session();
        QVERIFY(session);
        QCOMPARE(session->category, applied.isEmpty() ? category_before : applied);
        if (status == 200)
            QCOMPARE(QString::fromStdString(answer["category"].get<std::string>()), applied);
        else
            QVERIFY(session->classifier != QStringLiteral("Ручная коррекция"));
        return;
    }
    // /context: the answer names the title the engine took, and the next
    // probe of the browser window shows it (or the browser's own title).
    if (status == 200 && answer["window_title"].is_string())
        QCOMPARE(QString::fromStdString(answer["window_title"].get<std::string>()), applied);
    f->tracker->check_window_change();
    const auto session = f->tracker->current_session();
    QVERIFY(session);
    QCOMPARE(QString::fromStdString(session->window_info.window_title), applied);
}

void TestApiControl::curl_calls()
{
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty())
        QSKIP("curl is not installed");
    QVERIFY(f->tracker->start_tracking());
    f->show_window("code.exe", "main.cpp");
    const QString base = f->server->base_url();
    auto run = [&](const QStringList &args) {
        QProcess p;
        p.start(curl, QStringList{QStringLiteral("-sS"), QStringLiteral("--max-time"), QStringLiteral("10")} + args);
        p.waitForFinished(15000);
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()));
    };
    const auto health = run({base + QStringLiteral("/health")});
    QCOMPARE(health.first, 0);
    QCOMPARE(health.second, QStringLiteral(R"({"ok": true, "version": "4.0.0", "tracking": true})"));

    const auto denied = run({QStringLiteral("-w"), QStringLiteral("\n%{http_code}"), base + QStringLiteral("/status")});
    QCOMPARE(denied.second, QStringLiteral("{\"error\": \"Unauthorized. Use Bearer token.\"}\n401"));

    const QString auth = QStringLiteral("Authorization: Bearer ") + QString::fromLatin1(ApiFixture::kToken);
    const auto status = run({QStringLiteral("-H"), auth, base + QStringLiteral("/status")});
    QCOMPARE(status.first, 0);
    const json s = json::parse(status.second.toStdString());
    QCOMPARE(s["current_session"]["app"], json("code.exe"));

    const auto relabel = run({QStringLiteral("-H"), auth, QStringLiteral("-H"), QStringLiteral("Content-Type: application/json"),
                              QStringLiteral("-d"), QStringLiteral(R"({"category": "чтение"})"),
                              base + QStringLiteral("/category")});
    QCOMPARE(relabel.second, QStringLiteral(R"({"updated": true, "category": "чтение", "productive": true})"));

    const auto pause = run({QStringLiteral("-X"), QStringLiteral("POST"), QStringLiteral("-H"), auth,
                            base + QStringLiteral("/pause/")});
    QCOMPARE(pause.second, QStringLiteral(R"({"paused": true})"));
    QVERIFY(f->tracker->is_paused());
}

QTEST_GUILESS_MAIN(TestApiControl)
#include "test_api_control.moc"
