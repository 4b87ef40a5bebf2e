// Request targets, query strings, JSON text and bodies, and the token.
#include "api/api_request.h"
#include "api/api_token.h"
#include "api/json_text.h"

#include <QRegularExpression>
#include <QtTest>

using json = nlohmann::ordered_json;
using namespace local_api;

class TestApiParsing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void route_path_data();
    void route_path();
    void query_data();
    void query();
    void json_text_form();
    void json_body_encodings_data();
    void json_body_encodings();
    void token_form_and_comparison();
};

void TestApiParsing::route_path_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::newRow("plain") << "/status" << "/status" << "";
    QTest::newRow("one trailing slash") << "/status/" << "/status" << "";
    QTest::newRow("two trailing slashes") << "/status//" << "/status" << "";
    QTest::newRow("root") << "/" << "" << "";
    QTest::newRow("query") << "/health?x=1" << "/health" << "x=1";
    QTest::newRow("slash before query") << "/sessions/?from=a" << "/sessions" << "from=a";
    QTest::newRow("fragment") << "/status#top" << "/status" << "";
    QTest::newRow("case kept") << "/Status" << "/Status" << "";
    QTest::newRow("escapes kept") << "/st%61tus" << "/st%61tus" << "";
    QTest::newRow("absolute form") << "http://127.0.0.1:7171/status?a=b" << "/status" << "a=b";
}

void TestApiParsing::route_path()
{
    QFETCH(QString, target);
    QFETCH(QString, path);
    QFETCH(QString, query);
    const RequestTarget t = split_target(target.toStdString());
    QCOMPARE(QString::fromStdString(t.path), path);
    QCOMPARE(QString::fromStdString(t.query), query);
}

void TestApiParsing::query_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected"); // name=v1|v2;name2=...
    QTest::newRow("two names") << "from=2024-01-01&to=2024-01-31" << "from=2024-01-01;to=2024-01-31";
    QTest::newRow("repeated keeps order") << "from=b&from=a" << "from=b|a";
    QTest::newRow("empty value dropped") << "from=&to=x" << "to=x";
    QTest::newRow("no equals dropped") << "from&to=x" << "to=x";
    QTest::newRow("plus is blank") << "q=a+b" << "q=a b";
    QTest::newRow("percent utf-8") << "q=%D0%BF%D1%80" << "q=пр";
    QTest::newRow("bad escape kept") << "q=100%zz" << "q=100%zz";
    QTest::newRow("escaped name") << "li%6Dit=5" << "limit=5";
    QTest::newRow("stray ampersands") << "&&a=1&&" << "a=1";
    QTest::newRow("empty") << "" << "";
}

void TestApiParsing::query()
{
    QFETCH(QString, query);
    QFETCH(QString, expected);
    QStringList parts;
    for (const auto &[name, values] : parse_query(query.toStdString())) {
        QStringList vs;
        for (const auto &v : values)
            vs << QString::fromStdString(v);
        parts << QString::fromStdString(name) + "=" + vs.join('|');
    }
    QCOMPARE(parts.join(';'), expected);
}

void TestApiParsing::json_text_form()
{
    json data = json::object();
    data["z"] = true;
    data["a"] = nullptr;
    data["category"] = "разработка";
    data["pct"] = 66.7;
    data["whole"] = 50.0;
    data["n"] = 3;
    data["list"] = json::array({1, "x", json::object()});
    data["empty"] = json::array();
    data["quote"] = "a\"b\\c\n";
    QCOMPARE(QString::fromStdString(json_text(data)),
             QStringLiteral(R"({"z": true, "a": null, "category": "разработка", "pct": 66.7, "whole": 50.0, )"
                            R"("n": 3, "list": [1, "x", {}], "empty": [], "quote": "a\"b\\c\n"})"));
    // Bytes that are not UTF-8 never make the writer fail.
    json bad = json::object();
    bad["t"] = std::string("a\xff" "b");
    QVERIFY(json_text(bad).find("\"t\": \"a") == 1);
}

void TestApiParsing::json_body_encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected"); // compact dump, or "none"
    const QString obj = QStringLiteral(R"({"category":"чтение"})");
    QTest::newRow("utf-8") << obj.toUtf8() << obj;
    QTest::newRow("utf-8 bom") << (QByteArray("\xEF\xBB\xBF") + obj.toUtf8()) << obj;
    auto utf16 = [&](bool big, bool bom) {
        QByteArray out;
        if (bom)
            out += big ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (QChar c : obj) {
            const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode() & 0xFF);
            out += big ? QByteArray(1, hi) + QByteArray(1, lo) : QByteArray(1, lo) + QByteArray(1, hi);
        }
        return out;
    };
    auto utf32 = [&](bool big) {
        QByteArray out;
        for (char32_t c : obj.toUcs4()) {
            char b[4] = {char(c >> 24), char((c >> 16) & 0xFF), char((c >> 8) & 0xFF), char(c & 0xFF)};
            for (int i = 0; i < 4; ++i)
                out += big ? b[i] : b[3 - i];
        }
        return out;
    };
    QTest::newRow("utf-16 le") << utf16(false, false) << obj;
    QTest::newRow("utf-16 be") << utf16(true, false) << obj;
    QTest::newRow("utf-16 le bom") << utf16(false, true) << obj;
    QTest::newRow("utf-32 le") << utf32(false) << obj;
    QTest::newRow("utf-32 be") << utf32(true) << obj;
    QTest::newRow("array") << QByteArray("[1, 2]") << "[1,2]";
    QTest::newRow("not json") << QByteArray("category=x") << "none";
    QTest::newRow("truncated") << QByteArray("{\"a\": ") << "none";
    QTest::newRow("odd utf-16") << QByteArray("{\0\"", 3) << "none";
}

void TestApiParsing::json_body_encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const auto parsed = parse_json_body(bytes.toStdString());
    QCOMPARE(parsed ? QString::fromStdString(parsed->dump()) : QStringLiteral("none"), expected);
}

void TestApiParsing::token_form_and_comparison()
{
    const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    const QString a = make_api_token();
    const QString b = make_api_token();
    QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
    QVERIFY(a != b);

    QVERIFY(tokens_equal("secret-token", "secret-token"));
    QVERIFY(!tokens_equal("secret-tokeN", "secret-token"));
    QVERIFY(!tokens_equal("secret-token ", "secret-token"));
    QVERIFY(!tokens_equal("secret", "secret-token"));
    QVERIFY(!tokens_equal("", "secret-token"));
    QVERIFY(tokens_equal("", ""));
}

QTEST_GUILESS_MAIN(TestApiParsing)
#include "test_api_parsing.moc"
