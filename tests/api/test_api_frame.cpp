// The HTTP frame of the local API over real loopback connections: status
// lines and headers, the token check, routing, OPTIONS, methods the API does
// not serve, and every kind of malformed request (each gets an answer).
#include "support/api_fixture.h"

#include "core/tracker.h"
#include "api/local_api_server.h"

#include <QtTest>

class TestApiFrame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void answers_data();
    void answers();
    void json_answer_headers();
    void options_answer();
    void head_is_answered_without_a_body();
    void health_follows_the_engine();
    void sessions_query_defaults();

private:
    std::unique_ptr<ApiFixture> f;
};

void TestApiFrame::init()
{
    f = std::make_unique<ApiFixture>();
    QVERIFY(f->start());
}

void TestApiFrame::cleanup()
{
    f.reset();
}

void TestApiFrame::answers_data()
{
    QTest::addColumn<QString>("request"); // raw request head (CRLF added), body after "\n\n"
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");    // exact body; "*" skips the check

    const QString ok = R"({"ok": true, "version": "4.0.0", "tracking": false})";
    const QString unauthorized = R"({"error": "Unauthorized. Use Bearer token."})";
    const QString auth = "Authorization: Bearer test-token";

    QTest::newRow("health without token") << "GET /health" << 200 << ok;
    QTest::newRow("health with wrong token") << "GET /health|Authorization: Bearer nope" << 200 << ok;
    QTest::newRow("health trailing slash") << "GET /health/" << 200 << ok;
    QTest::newRow("health with query") << "GET /health?x=1" << 200 << ok;
    QTest::newRow("status without token") << "GET /status" << 401 << unauthorized;
    QTest::newRow("status wrong token") << "GET /status|Authorization: Bearer test-tokeN" << 401 << unauthorized;
    QTest::newRow("scheme in lower case") << "GET /status|Authorization: bearer test-token" << 401 << unauthorized;
    QTest::newRow("two blanks") << "GET /status|Authorization: Bearer  test-token" << 401 << unauthorized;
    QTest::newRow("blank after token") << "GET /status|Authorization: Bearer test-token " << 401 << unauthorized;
    QTest::newRow("token prefix") << "GET /status|Authorization: Bearer test" << 401 << unauthorized;
    QTest::newRow("other scheme") << "GET /status|Authorization: Basic dGVzdA==" << 401 << unauthorized;
    QTest::newRow("header name lower case") << "GET /status|authorization: Bearer test-token" << 200 << "*";
    QTest::newRow("first header counts") << "GET /status|" + auth + "|Authorization: Bearer x" << 200 << "*";
    QTest::newRow("unknown path without token") << "GET /nothing" << 401 << unauthorized;
    QTest::newRow("path case counts") << "GET /Status|" + auth << 404 << R"({"error": "Unknown endpoint: /Status"})";
    QTest::newRow("root") << "GET /|" + auth << 404 << R"({"error": "Unknown endpoint: "})";
    QTest::newRow("escapes not decoded") << "GET /st%61tus|" + auth << 404
                                         << R"({"error": "Unknown endpoint: /st%61tus"})";
    QTest::newRow("post health without token") << "POST /health" << 401 << unauthorized;
    QTest::newRow("post health") << "POST /health|" + auth << 404 << R"({"error": "Unknown endpoint: /health"})";
    QTest::newRow("post unknown") << "POST /status|" + auth << 404 << R"({"error": "Unknown endpoint: /status"})";
    QTest::newRow("post without token") << "POST /pause" << 401 << unauthorized;
    QTest::newRow("PUT") << "PUT /status|" + auth << 501 << "*";
    QTest::newRow("DELETE") << "DELETE /status|" + auth << 501 << "*";
    QTest::newRow("method in lower case") << "get /health" << 501 << "*";

    // /sessions limits: refused before storage is asked.
    const QString limit_text = R"({"error": "'limit' must be a whole number"})";
    const QString limit_range = R"({"error": "'limit' must be between 1 and 10000"})";
    QTest::newRow("limit abc") << "GET /sessions?limit=abc|" + auth << 400 << limit_text;
    QTest::newRow("limit 5.0") << "GET /sessions?limit=5.0|" + auth << 400 << limit_text;
    QTest::newRow("limit sign only") << "GET /sessions?limit=-|" + auth << 400 << limit_text;
    QTest::newRow("limit huge") << "GET /sessions?limit=99999999999999999999999|" + auth << 400 << limit_text;
    QTest::newRow("limit 0") << "GET /sessions?limit=0|" + auth << 400 << limit_range;
    QTest::newRow("limit -5") << "GET /sessions?limit=-5|" + auth << 400 << limit_range;
    QTest::newRow("limit 10001") << "GET /sessions?limit=10001|" + auth << 400 << limit_range;
    QTest::newRow("limit without token") << "GET /sessions?limit=abc" << 401 << unauthorized;

    // Bodies of the control routes.
    const QString not_object = R"({"error": "Request body must be a JSON object"})";
    QTest::newRow("category array body") << "POST /category|" + auth + "\n\n[1, 2]" << 400 << not_object;
    QTest::newRow("category string body") << "POST /category|" + auth + "\n\n\"x\"" << 400 << not_object;
    QTest::newRow("context number body") << "POST /context|" + auth + "\n\n5" << 400 << not_object;
    QTest::newRow("category number") << "POST /category|" + auth + "\n\n{\"category\": 5}" << 400
                                     << R"({"error": "'category' must be text"})";
    QTest::newRow("category null") << "POST /category|" + auth + "\n\n{\"category\": null}" << 400
                                   << R"({"error": "'category' must be text"})";
    QTest::newRow("category not json") << "POST /category|" + auth + "\n\ncategory=x" << 400
                                       << R"({"error": "category is required"})";
    QTest::newRow("category empty body") << "POST /category|" + auth << 400 << R"({"error": "category is required"})";
    QTest::newRow("category blanks") << "POST /category|" + auth + "\n\n{\"category\": \"  \"}" << 400
                                     << R"({"error": "category is required"})";
    QTest::newRow("context title number") << "POST /context|" + auth + "\n\n{\"window_title\": 5}" << 400
                                          << R"({"error": "'window_title' must be text"})";
    QTest::newRow("context title list") << "POST /context|" + auth + "\n\n{\"window_title\": [\"a\"]}" << 400
                                        << R"({"error": "'window_title' must be text"})";
    QTest::newRow("context project object") << "POST /context|" + auth + "\n\n{\"project\": {}}" << 400
                                            << R"({"error": "'project' must be text"})";
    const QString provide = R"({"error": "Provide 'project', 'task_hint' or 'window_title'"})";
    QTest::newRow("context empty") << "POST /context|" + auth + "\n\n{}" << 400 << provide;
    QTest::newRow("context all null")
        << "POST /context|" + auth + "\n\n{\"project\": null, \"task_hint\": null, \"window_title\": null}" << 400
        << provide;
}

namespace {

// "METHOD /target|Header: v|Header: v\n\nbody" -> raw HTTP/1.1 request bytes.
std::string build(const QString &spec)
{
    const qsizetype split = spec.indexOf(QStringLiteral("\n\n"));
    const QString head = split < 0 ? spec : spec.left(split);
    const std::optional<std::string> body =
        split < 0 ? std::nullopt : std::optional<std::string>(spec.mid(split + 2).toStdString());
    QStringList lines = head.split('|');
    std::string out = lines.takeFirst().toStdString() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const QString &l : lines)
        out += l.toStdString() + "\r\n";
    if (body)
        out += "Content-Length: " + std::to_string(body->size()) + "\r\n";
    out += "\r\n";
    if (body)
        out += *body;
    return out;
}

} // namespace

void TestApiFrame::answers()
{
    QFETCH(QString, request);
    QFETCH(int, status);
    QFETCH(QString, body);
    const HttpAnswer a = http_exchange(f->port, build(request));
    QVERIFY2(a.answered, "no answer");
    QCOMPARE(a.status, status);
    QVERIFY(a.status_line.rfind("HTTP/1.0 ", 0) == 0);
    if (body != QLatin1String("*"))
        QCOMPARE(QString::fromStdString(a.body), body);
    // Every answer is a JSON object, and the server serves the next request.
    QVERIFY(a.json().is_object());
    QCOMPARE(f->get("/health", std::nullopt).status, 200);
}

void TestApiFrame::json_answer_headers()
{
    // Our own answers (200, 401, 404, 400, 503 alike) carry the CORS header
    // after the two of the server; the HTTP layer's errors do not.
    const HttpAnswer ok = f->get("/health", std::nullopt);
    QCOMPARE(ok.status_line, std::string("HTTP/1.0 200 OK"));
    QCOMPARE(ok.header_names(), (std::vector<std::string>{"Server", "Date", "Content-Type", "Content-Length",
                                                          "Access-Control-Allow-Origin"}));
    QCOMPARE(*ok.header("Content-Type"), std::string("application/json; charset=utf-8"));
    QCOMPARE(*ok.header("Access-Control-Allow-Origin"), std::string("*"));
    QCOMPARE(*ok.header("Content-Length"), std::to_string(ok.body.size()));
    QVERIFY(QRegularExpression(QStringLiteral(R"(^[A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d{4} \d\d:\d\d:\d\d GMT$)"))
                .match(QString::fromStdString(*ok.header("Date")))
                .hasMatch());

    const HttpAnswer denied = f->get("/status", std::nullopt);
    QCOMPARE(denied.status_line, std::string("HTTP/1.0 401 Unauthorized"));
    QCOMPARE(*denied.header("Access-Control-Allow-Origin"), std::string("*"));
    const HttpAnswer missing = f->get("/x");
    QCOMPARE(missing.status_line, std::string("HTTP/1.0 404 Not Found"));
    QCOMPARE(*missing.header("Access-Control-Allow-Origin"), std::string("*"));

    const HttpAnswer put = http_exchange(f->port, "PUT /status HTTP/1.1\r\n\r\n");
    QCOMPARE(put.status_line, std::string("HTTP/1.0 501 Not Implemented"));
    QVERIFY(!put.header("Access-Control-Allow-Origin"));

    // Cyrillic text is written as UTF-8, and Content-Length counts bytes.
    const HttpAnswer cat = f->post("/category", std::string(R"({"category": "  чтение "})"));
    QCOMPARE(cat.status, 200);
    QCOMPARE(QString::fromStdString(cat.body),
             QStringLiteral(R"({"updated": false, "category": "чтение", "productive": true})"));
    QCOMPARE(*cat.header("Content-Length"), std::to_string(cat.body.size()));
    QVERIFY(cat.body.size() > static_cast<std::size_t>(QString::fromStdString(cat.body).size()));
}

void TestApiFrame::options_answer()
{
    for (const char *request : {"OPTIONS /status HTTP/1.1\r\n\r\n", "OPTIONS /anything/at/all HTTP/1.1\r\n\r\n",
                                "OPTIONS / HTTP/1.1\r\nAuthorization: Bearer test-token\r\n\r\n"}) {
        const HttpAnswer a = http_exchange(f->port, request);
        QCOMPARE(a.status_line, std::string("HTTP/1.0 200 OK"));
        QCOMPARE(a.header_names(), (std::vector<std::string>{"Server", "Date", "Access-Control-Allow-Origin",
                                                             "Access-Control-Allow-Methods",
                                                             "Access-Control-Allow-Headers"}));
        QCOMPARE(*a.header("Access-Control-Allow-Origin"), std::string("*"));
        QCOMPARE(*a.header("Access-Control-Allow-Methods"), std::string("GET, POST, OPTIONS"));
        QCOMPARE(*a.header("Access-Control-Allow-Headers"), std::string("Authorization, Content-Type"));
        QVERIFY(a.body.empty());
    }
}

void TestApiFrame::head_is_answered_without_a_body()
{
    // HEAD is not served, and an answer to HEAD never carries a body: only
    // the status line and the server's own headers, then the connection ends.
    for (const char *request : {"HEAD /health HTTP/1.1\r\n\r\n", "HEAD /health HTTP/1.0\r\n\r\n",
                                "HEAD /status HTTP/1.1\r\nAuthorization: Bearer test-token\r\n\r\n",
                                "HEAD /nothing HTTP/1.1\r\n\r\n"}) {
        const HttpAnswer a = http_exchange(f->port, request);
        QVERIFY2(a.answered, request);
        QCOMPARE(a.status_line, std::string("HTTP/1.0 501 Not Implemented"));
        QCOMPARE(a.header_names(), (std::vector<std::string>{"Server", "Date"}));
        QVERIFY2(a.body.empty(), a.body.c_str());
        QVERIFY(a.raw.size() >= 4 && a.raw.compare(a.raw.size() - 4, 4, "\r\n\r\n") == 0);
    }
    QCOMPARE(f->get("/health", std::nullopt).status, 200);
}

void TestApiFrame::health_follows_the_engine()
{
    QVERIFY(f->tracker->start_tracking());
    QCOMPARE(QString::fromStdString(f->get("/health", std::nullopt).body),
             QStringLiteral(R"({"ok": true, "version": "4.0.0", "tracking": true})"));

    // A server without an engine: tracking is false, the engine's routes 503.
    f->server.reset();
    LocalAPIServer bare(nullptr, nullptr, f->config.get(), f->port);
    QVERIFY(bare.start());
    QCOMPARE(QString::fromStdString(f->get("/health", std::nullopt).body),
             QStringLiteral(R"({"ok": true, "version": "4.0.0", "tracking": false})"));
    const QString no_tracker = R"({"error": "Tracker not available"})";
    for (const char *path : {"/status"}) {
        const HttpAnswer a = f->get(path);
        QCOMPARE(a.status, 503);
        QCOMPARE(QString::fromStdString(a.body), no_tracker);
        QCOMPARE(*a.header("Access-Control-Allow-Origin"), std::string("*"));
    }
    for (const char *path : {"/pause", "/resume", "/category", "/context"}) {
        const HttpAnswer a = f->post(path, std::string("[1]"));
        QCOMPARE(a.status, 503);
        QCOMPARE(QString::fromStdString(a.body), no_tracker);
    }
    QCOMPARE(QString::fromStdString(f->get("/today").body), QStringLiteral(R"({"error": "DataManager not available"})"));
    QCOMPARE(QString::fromStdString(f->get("/sessions").body),
             QStringLiteral(R"({"error": "DataManager not available"})"));
    QCOMPARE(QString::fromStdString(f->get("/projects").body), QStringLiteral(R"({"error": "Not available"})"));
}

void TestApiFrame::sessions_query_defaults()
{
    // Dates are echoed as given; empty values and missing keys mean today.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const HttpAnswer a = f->get("/sessions?from=&to=");
    QCOMPARE(a.status, 200);
    QCOMPARE(QString::fromStdString(a.json()["from"].get<std::string>()), today);
    QCOMPARE(QString::fromStdString(a.json()["to"].get<std::string>()), today);
    const HttpAnswer b = f->get("/sessions?from=2030-01-02&from=2029-01-01&to=2020-01-01&limit=%207%20");
    QCOMPARE(b.status, 200);
    QCOMPARE(QString::fromStdString(b.body),
             QStringLiteral(R"({"from": "2030-01-02", "to": "2020-01-01", "count": 0, "sessions": []})"));
}

QTEST_GUILESS_MAIN(TestApiFrame)
#include "test_api_frame.moc"
