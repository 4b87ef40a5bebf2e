// The storage routes (/today, /sessions, /projects) over loopback HTTP
// against a real database seeded with known rows.
#include "support/api_fixture.h"
#include "support/storage_support.h"

#include "core/data_manager.h"
#include "utils/config_manager.h"
#include "api/local_api_server.h"

#include <QDate>
#include <QtTest>

using json = nlohmann::ordered_json;

namespace {

QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

void seed(DataManager &dm, int day_offset, const char *time, std::int64_t duration, const char *category,
          bool productive, const char *app, const std::optional<QString> &project, const QString &id)
{
    SessionRecord r = make_session_record(day(day_offset) + QStringLiteral("T") + QLatin1String(time), duration,
                                          QString::fromUtf8(category), id);
    r.productive = productive ? QStringLiteral("Да") : QStringLiteral("Нет");
    r.app_name = QString::fromLatin1(app);
    r.project = project;
    dm.add_session_data(r);
}

} // namespace

class TestApiRead : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void today();
    void today_without_sessions();
    void sessions();
    void projects();
    void projects_without_settings_entries();
    void buffered_sessions_are_not_read();

private:
    std::unique_ptr<ApiFixture> f;
};

void TestApiRead::init()
{
    f = std::make_unique<ApiFixture>();
    DataManager &dm = *f->data_manager;
    seed(dm, 0, "09:10:00", 900, "разработка", true, "code.exe", QStringLiteral("Alpha"), "s1");
    seed(dm, 0, "09:30:00", 600, "видео_развлечения", false, "chrome.exe", std::nullopt, "s2");
    seed(dm, 0, "10:00:00", 100, "разработка", true, "code.exe", QStringLiteral("Beta"), "s3");
    seed(dm, -6, "12:00:00", 1800, "разработка", true, "code.exe", QStringLiteral("Alpha"), "s4");
    seed(dm, -7, "12:00:00", 3600, "разработка", true, "code.exe", QStringLiteral("Alpha"), "s5");
    dm.flush();
    QVERIFY(f->start());
}

void TestApiRead::cleanup()
{
    f.reset();
}

void TestApiRead::today()
{
    const HttpAnswer a = f->get("/today");
    QCOMPARE(a.status, 200);
    QCOMPARE(QString::fromStdString(a.body),
             QStringLiteral(R"({"date": "%1", "productive_sec": 1000, "unproductive_sec": 600, "total_sec": 1600, )"
                            R"("efficiency_pct": 62.5, "categories": {"разработка": 1000, "видео_развлечения": 600}, )"
                            R"("projects": {"Alpha": 900, "Beta": 100}, )"
                            R"("top_apps": [{"app": "code.exe", "sec": 1000}, {"app": "chrome.exe", "sec": 600}]})")
                 .arg(day(0)));
    QCOMPARE(f->get("/today", std::nullopt).status, 401);
}

void TestApiRead::today_without_sessions()
{
    f.reset();
    f = std::make_unique<ApiFixture>();
    QVERIFY(f->start());
    QCOMPARE(QString::fromStdString(f->get("/today").body),
             QStringLiteral(R"({"date": "%1", "productive_sec": 0, "unproductive_sec": 0, "total_sec": 0, )"
                            R"("efficiency_pct": 0.0, "categories": {}, "projects": {}, "top_apps": []})")
                 .arg(day(0)));
}

void TestApiRead::sessions()
{
    // Today by default, newest first, every column in its order.
    const json all = f->get("/sessions").json();
    QCOMPARE(all["from"], json(day(0).toStdString()));
    QCOMPARE(all["to"], json(day(0).toStdString()));
    QCOMPARE(all["count"], json(3));
    const json &newest = all["sessions"][0];
    std::vector<std::string> keys;
    for (auto it = newest.begin(); it != newest.end(); ++it)
        keys.push_back(it.key());
    QCOMPARE(keys, (std::vector<std::string>{"id", "date_str", "time_str", "app_name", "window_title", "duration",
                                             "category", "productive", "confidence", "classifier_type", "project",
                                             "task_hint", "task_title"}));
    QCOMPARE(newest["time_str"], json("10:00:00"));
    QCOMPARE(newest["project"], json("Beta"));
    QCOMPARE(newest["productive"], json("Да"));
    QCOMPARE(newest["task_title"], json(nullptr));
    QCOMPARE(all["sessions"][1]["project"], json(nullptr));
    QCOMPARE(all["sessions"][2]["time_str"], json("09:10:00"));

    // A limit and a range.
    QCOMPARE(f->get("/sessions?limit=2").json()["count"], json(2));
    const json week = f->get("/sessions?from=" + day(-7).toStdString() + "&to=" + day(0).toStdString()).json();
    QCOMPARE(week["count"], json(5));
    QCOMPARE(week["sessions"][4]["date_str"], json(day(-7).toStdString()));
    QCOMPARE(f->get("/sessions?from=" + day(-6).toStdString() + "&to=" + day(-6).toStdString()).json()["count"],
             json(1));
    // from after to: no rows, both dates echoed.
    const json none = f->get("/sessions?from=" + day(0).toStdString() + "&to=" + day(-7).toStdString()).json();
    QCOMPARE(none["count"], json(0));
    QCOMPARE(none["from"], json(day(0).toStdString()));
    // Text that is not a date is only compared, never run.
    const HttpAnswer odd = f->get("/sessions?from=x%27%20OR%20%271%27%3D%271&to=zzzz");
    QCOMPARE(odd.status, 200);
    QCOMPARE(odd.json()["from"], json("x' OR '1'='1"));
    QCOMPARE(odd.json()["count"], json(0));
}

void TestApiRead::projects()
{
    json projects = json::object();
    projects["Alpha"] = {{"keywords", {"alpha", "альфа"}}, {"budget", 10}};
    projects["Beta"] = json::array({"b1", "b2"}); // the older form
    projects["Gamma"] = json::object();
    f->config->set_projects(projects);
    const HttpAnswer a = f->get("/projects");
    QCOMPARE(a.status, 200);
    // Seven dates, today included: the session of seven days ago is left out.
    QCOMPARE(QString::fromStdString(a.body),
             QStringLiteral(R"({"projects": [)"
                            R"({"name": "Alpha", "keywords": ["alpha", "альфа"], "budget_hours": 10, "spent_sec_7d": 2700, "spent_hours_7d": 0.75}, )"
                            R"({"name": "Beta", "keywords": ["b1", "b2"], "budget_hours": 0, "spent_sec_7d": 100, "spent_hours_7d": 0.03}, )"
                            R"({"name": "Gamma", "keywords": [], "budget_hours": 0, "spent_sec_7d": 0, "spent_hours_7d": 0.0}]})"));
    // The older form was turned into a record in the settings file.
    ConfigManager reread(f->config->config_path());
    QCOMPARE(reread.get("projects")["Beta"], json({{"keywords", {"b1", "b2"}}, {"budget", 0}}));
}

void TestApiRead::projects_without_settings_entries()
{
    f->config->set_projects(json::object());
    QCOMPARE(QString::fromStdString(f->get("/projects").body), QStringLiteral(R"({"projects": []})"));
    // No settings object: 503.
    f->server.reset();
    LocalAPIServer no_config(nullptr, f->data_manager.get(), nullptr, f->port);
    QVERIFY(no_config.start());
    // The token was made for this object (there are no settings to read it from).
    const HttpAnswer a = http_exchange(f->port, http_request("GET", "/projects", no_config.token().toStdString()));
    QCOMPARE(a.status, 503);
    QCOMPARE(QString::fromStdString(a.body), QStringLiteral(R"({"error": "Not available"})"));
    QCOMPARE(http_exchange(f->port, http_request("GET", "/today", no_config.token().toStdString())).status, 200);
}

void TestApiRead::buffered_sessions_are_not_read()
{
    // A finished session still in the write buffer is not in the database yet.
    seed(*f->data_manager, 0, "11:00:00", 300, "разработка", true, "code.exe", std::nullopt, "s6");
    QCOMPARE(f->get("/today").json()["total_sec"], json(1600));
    QCOMPARE(f->get("/sessions").json()["count"], json(3));
    f->data_manager->flush();
    QCOMPARE(f->get("/today").json()["total_sec"], json(1900));
}

QTEST_GUILESS_MAIN(TestApiRead)
#include "test_api_read.moc"
