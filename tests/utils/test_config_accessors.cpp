#include "config_test_util.h"
#include "support/log_capture.h"
#include "support/temp_appdata.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"
#include "utils/paths.h"

#include <QtTest>

#include <functional>
#include <map>

using json = nlohmann::ordered_json;
Q_DECLARE_METATYPE(std::string)

namespace {

json parse(const QByteArray &text)
{
    return json::parse(text.constBegin(), text.constEnd());
}

// Every typed getter, by its key, with its result as a JSON value.
json typed_read(const ConfigManager &c, const std::string &key)
{
    using Getter = std::function<json(const ConfigManager &)>;
    auto text = [](QString s) { return json(s.toStdString()); };
    static const std::map<std::string, Getter> getters = {
        {"idle_threshold_min", [](auto &c) { return json(c.idle_threshold_min()); }},
        {"daily_goals", [](auto &c) { return c.daily_goals(); }},
        {"is_dark_theme", [](auto &c) { return json(c.is_dark_theme()); }},
        {"notification_enabled", [](auto &c) { return json(c.notification_enabled()); }},
        {"notification_minutes", [](auto &c) { return json(c.notification_minutes()); }},
        {"window_geometry", [](auto &c) { return c.window_geometry(); }},
        {"show_overlay", [](auto &c) { return json(c.show_overlay()); }},
        {"focus_duration_min", [](auto &c) { return json(c.focus_duration_min()); }},
        {"urgency_threshold_days", [](auto &c) { return json(c.urgency_threshold_days()); }},
        {"gamification_enabled", [](auto &c) { return json(c.gamification_enabled()); }},
        {"kanban_wip_limit", [](auto &c) { return json(c.kanban_wip_limit()); }},
        {"achievements", [](auto &c) { return c.achievements(); }},
        {"current_streak", [](auto &c) { return json(c.current_streak()); }},
        {"last_goal_date", [text](auto &c) { return text(c.last_goal_date()); }},
        {"projects", [](auto &c) { return c.projects(); }},
        {"category_limits", [](auto &c) { return c.category_limits(); }},
        {"ai_coach_enabled", [](auto &c) { return json(c.ai_coach_enabled()); }},
        {"auto_start_enabled", [](auto &c) { return json(c.auto_start_enabled()); }},
        {"deep_work_categories", [](auto &c) { return c.deep_work_categories(); }},
        {"deep_work_projects", [](auto &c) { return c.deep_work_projects(); }},
        {"last_ml_train_time", [text](auto &c) { return text(c.last_ml_train_time()); }},
        {"data_retention_days", [](auto &c) { return json(c.data_retention_days()); }},
        {"db_encryption_enabled", [](auto &c) { return json(c.db_encryption_enabled()); }},
        {"hotkeys_enabled", [](auto &c) { return json(c.hotkeys_enabled()); }},
        {"local_api_enabled", [](auto &c) { return json(c.local_api_enabled()); }},
        {"local_api_port", [](auto &c) { return json(c.local_api_port()); }},
        {"api_token", [text](auto &c) { return text(c.api_token()); }},
    };
    return getters.at(key)(c);
}

} // namespace

class TestConfigAccessors : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void whole_number_conversion_data();
    void whole_number_conversion();
    void truth_conversion_data();
    void truth_conversion();
    void text_conversion_data();
    void text_conversion();

    void every_getter_reads_its_own_key();
    void stored_values_read_typed_data();
    void stored_values_read_typed();
    void setters_store_converted_values();
    void old_projects_migrated_once();
    void idle_threshold_below_one_minute_reads_as_one_data();
    void idle_threshold_below_one_minute_reads_as_one();
    void odd_project_entries_left_alone();
    void project_entries_of_every_stored_form();
};

void TestConfigAccessors::whole_number_conversion_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("integer") << QByteArray("3") << true << qint64(3);
    QTest::newRow("negative integer") << QByteArray("-12") << true << qint64(-12);
    QTest::newRow("float truncates") << QByteArray("2.9") << true << qint64(2);
    QTest::newRow("negative float toward zero") << QByteArray("-2.9") << true << qint64(-2);
    QTest::newRow("true") << QByteArray("true") << true << qint64(1);
    QTest::newRow("false") << QByteArray("false") << true << qint64(0);
    QTest::newRow("text") << QByteArray(R"("3")") << true << qint64(3);
    QTest::newRow("text with blanks and sign") << QByteArray(R"(" -7 ")") << true << qint64(-7);
    QTest::newRow("text with plus") << QByteArray(R"("+4")") << true << qint64(4);
    QTest::newRow("text with underscore") << QByteArray(R"("1_000")") << true << qint64(1000);
    QTest::newRow("Arabic-Indic digit") << QByteArray(R"("٣")") << true << qint64(3);
    QTest::newRow("64-bit minimum") << QByteArray(R"("-9223372036854775808")") << true
                                    << std::numeric_limits<qint64>::min();
    QTest::newRow("text with point") << QByteArray(R"("3.0")") << false << qint64(0);
    QTest::newRow("word") << QByteArray(R"("abc")") << false << qint64(0);
    QTest::newRow("empty text") << QByteArray(R"("")") << false << qint64(0);
    QTest::newRow("blanks only") << QByteArray(R"("  ")") << false << qint64(0);
    QTest::newRow("sign only") << QByteArray(R"("-")") << false << qint64(0);
    QTest::newRow("double underscore") << QByteArray(R"("1__0")") << false << qint64(0);
    QTest::newRow("leading underscore") << QByteArray(R"("_1")") << false << qint64(0);
    QTest::newRow("trailing underscore") << QByteArray(R"("1_")") << false << qint64(0);
    QTest::newRow("text past 64 bits") << QByteArray(R"("9223372036854775808")") << false << qint64(0);
    QTest::newRow("unsigned past 64 bits") << QByteArray("18446744073709551615") << false << qint64(0);
    QTest::newRow("huge float") << QByteArray("1e300") << false << qint64(0);
    QTest::newRow("null") << QByteArray("null") << false << qint64(0);
    QTest::newRow("list") << QByteArray("[1]") << false << qint64(0);
    QTest::newRow("map") << QByteArray("{}") << false << qint64(0);
}

void TestConfigAccessors::whole_number_conversion()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, ok);
    QFETCH(qint64, expected);
    const auto n = config_values::to_whole_number(parse(value));
    QCOMPARE(n.has_value(), ok);
    if (ok)
        QCOMPARE(*n, expected);
}

void TestConfigAccessors::truth_conversion_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("expected");

    for (const char *falsy : {"false", "null", "0", "0.0", "-0.0", R"("")", "[]", "{}"})
        QTest::newRow(falsy) << QByteArray(falsy) << false;
    for (const char *truthy : {"true", R"("false")", R"("0")", R"(" ")", "1", "-1", "0.1", "[0]", R"({"a": 0})"})
        QTest::newRow(truthy) << QByteArray(truthy) << true;
}

void TestConfigAccessors::truth_conversion()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, expected);
    QCOMPARE(config_values::to_truth(parse(value)), expected);
}

void TestConfigAccessors::text_conversion_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");

    QTest::newRow("text") << QByteArray(R"("2024-05-01")") << true << "2024-05-01";
    QTest::newRow("Cyrillic text") << QByteArray(R"("Работа")") << true << "Работа";
    QTest::newRow("integer") << QByteArray("7") << true << "7";
    QTest::newRow("negative integer") << QByteArray("-12") << true << "-12";
    QTest::newRow("float") << QByteArray("2.5") << true << "2.5";
    QTest::newRow("whole float keeps .0") << QByteArray("2.0") << true << "2.0";
    QTest::newRow("negative zero") << QByteArray("-0.0") << true << "-0.0";
    QTest::newRow("shortest form") << QByteArray("0.1") << true << "0.1";
    QTest::newRow("a third") << QByteArray("0.3333333333333333") << true << "0.3333333333333333";
    QTest::newRow("long fixed") << QByteArray("123456789.123") << true << "123456789.123";
    QTest::newRow("1e15 fixed") << QByteArray("1e15") << true << "1000000000000000.0";
    QTest::newRow("1e16 exponent") << QByteArray("1e16") << true << "1e+16";
    QTest::newRow("1.5e17") << QByteArray("1.5e17") << true << "1.5e+17";
    QTest::newRow("0.0001 fixed") << QByteArray("0.0001") << true << "0.0001";
    QTest::newRow("1e-5 exponent") << QByteArray("0.00001") << true << "1e-05";
    QTest::newRow("largest double") << QByteArray("1.7976931348623157e308") << true << "1.7976931348623157e+308";
    QTest::newRow("true") << QByteArray("true") << true << "True";
    QTest::newRow("false") << QByteArray("false") << true << "False";
    QTest::newRow("null") << QByteArray("null") << true << "None";
    QTest::newRow("list") << QByteArray("[]") << false << QString();
    QTest::newRow("map") << QByteArray(R"({"a": 1})") << false << QString();
}

void TestConfigAccessors::text_conversion()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    const auto text = config_values::to_text(parse(value));
    QCOMPARE(text.has_value(), ok);
    if (ok)
        QCOMPARE(*text, expected);
}

void TestConfigAccessors::every_getter_reads_its_own_key()
{
    TempAppData env;
    ConfigManager config;
    // Defaults come back through the typed getters as they are stored.
    for (auto it = ConfigManager::defaults().begin(); it != ConfigManager::defaults().end(); ++it)
        QCOMPARE(typed_read(config, it.key()), it.value());

    // A distinct value under every key shows each getter reads its own key.
    int n = 100;
    json distinct = json::object();
    for (auto it = ConfigManager::defaults().begin(); it != ConfigManager::defaults().end(); ++it) {
        const json &d = it.value();
        ++n;
        if (d.is_boolean())
            distinct[it.key()] = !d.get<bool>();
        else if (d.is_number_integer())
            distinct[it.key()] = n;
        else if (d.is_string())
            distinct[it.key()] = "text " + std::to_string(n);
        else if (it.key() == "daily_goals")
            distinct[it.key()] = json::array({n, 1, 2, 3, 4, 5, 6});
        else if (d.is_array())
            distinct[it.key()] = json::array({"item " + std::to_string(n)});
        else
            distinct[it.key()] = json::object({{"k" + std::to_string(n), json::object({{"budget", n}})}});
    }
    config.set_many(distinct);
    for (auto it = distinct.begin(); it != distinct.end(); ++it)
        QCOMPARE(typed_read(config, it.key()), it.value());
}

void TestConfigAccessors::stored_values_read_typed_data()
{
    QTest::addColumn<std::string>("key");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("wrong_type");

    auto row = [](const char *name, const char *key, const char *stored, const char *expected, bool wrong) {
        QTest::newRow(name) << std::string(key) << QByteArray(stored) << QByteArray(expected) << wrong;
    };
    row("whole number from text", "idle_threshold_min", R"("3")", "3", false);
    row("whole number from float", "idle_threshold_min", "2.9", "2", false);
    row("whole number from true", "idle_threshold_min", "true", "1", false);
    row("flag from text false", "notification_enabled", R"("false")", "true", false);
    row("flag from 0", "notification_enabled", "0", "false", false);
    row("flag from empty text", "notification_enabled", R"("")", "false", false);
    row("flag from null", "hotkeys_enabled", "null", "false", false);
    row("text from number", "last_goal_date", "7", R"("7")", false);
    row("text from null", "last_goal_date", "null", R"("None")", false);
    row("geometry map", "window_geometry", R"({"x": 1, "y": 2, "w": 3, "h": 4})", R"({"x": 1, "y": 2, "w": 3, "h": 4})",
        false);
    row("fractional goals", "daily_goals", "[7.5, 8, 8, 8, 8, 0, 0]", "[7.5, 8, 8, 8, 8, 0, 0]", false);

    // Hand-edited values of the wrong type read as the default.
    row("whole number null", "focus_duration_min", "null", "25", true);
    row("whole number word", "focus_duration_min", R"("abc")", "25", true);
    row("whole number past int", "local_api_port", "1e12", "7171", true);
    row("whole number list", "kanban_wip_limit", "[3]", "3", true);
    row("text list", "api_token", R"(["secret"])", R"("")", true);
    row("projects list", "projects", "[]", R"({"Проверка": {"keywords": [], "budget": 0}})", true);
    row("projects text", "projects", R"("x")", R"({"Проверка": {"keywords": [], "budget": 0}})", true);
    row("goals text", "daily_goals", R"("8")", "[8, 8, 8, 8, 8, 0, 0]", true);
    row("goals too short", "daily_goals", "[8, 8]", "[8, 8, 8, 8, 8, 0, 0]", true);
    row("goals with text", "daily_goals", R"([8, 8, 8, 8, "8", 0, 0])", "[8, 8, 8, 8, 8, 0, 0]", true);
    row("geometry number", "window_geometry", "5", "null", true);
    row("limits null", "category_limits", "null", ConfigManager::defaults()["category_limits"].dump().c_str(), true);
    row("deep work map", "deep_work_categories", "{}", "[]", true);
    row("achievements list", "achievements", R"(["early_bird"])",
        ConfigManager::defaults()["achievements"].dump().c_str(), true);
}

void TestConfigAccessors::stored_values_read_typed()
{
    QFETCH(std::string, key);
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, expected);
    QFETCH(bool, wrong_type);
    TempAppData env;
    const QString path = get_config_path("config.json");
    write_bytes(path, "{\"" + QByteArray::fromStdString(key) + "\": " + stored + "}");

    LogCapture log;
    ConfigManager config;
    QCOMPARE(typed_read(config, key), parse(expected));
    QCOMPARE(typed_read(config, key), parse(expected));

    // A wrong type is logged once (without the value), never repaired by a read.
    const QString warning = "WARNING | ⚠️ Неверное значение настройки " + QString::fromStdString(key);
    QCOMPARE(log.matching(warning).size(), wrong_type ? 1 : 0);
    QVERIFY(!log.lines().join('\n').contains("secret"));
    QCOMPARE(config.get(key), parse(stored));
    QCOMPARE(read_json(path)[key], parse(stored));

    // Storing the value again counts as a new value: a read warns again.
    config.set(key, parse(stored));
    QCOMPARE(typed_read(config, key), parse(expected));
    QCOMPARE(log.matching(warning).size(), wrong_type ? 2 : 0);
}

void TestConfigAccessors::setters_store_converted_values()
{
    TempAppData env;
    ConfigManager config;
    config.set_kanban_wip_limit(0);
    config.set_local_api_port(80);
    config.set_current_streak(4.0); // a whole number, stored as the integer 4
    config.set_last_goal_date("2024-05-01");
    config.set_api_token("токен");
    config.set_show_overlay(true);
    config.set_window_geometry(json::parse(R"({"x": 10, "y": 20, "w": 800, "h": 600})"));
    config.set_daily_goals(json::parse("[7.5, 8, 8, 8, 8, 0, 0]"));

    const QByteArray file = read_bytes(config.config_path());
    QVERIFY(file.contains("\"kanban_wip_limit\": 0,"));
    QVERIFY(file.contains("\"local_api_port\": 80,"));
    QVERIFY(file.contains("\"current_streak\": 4,"));
    QVERIFY(file.contains("\"last_goal_date\": \"2024-05-01\","));
    QVERIFY(file.contains("\"api_token\": \"токен\""));
    QVERIFY(file.contains("\"show_overlay\": true,"));
    QVERIFY(file.contains("    7.5,\n"));
    const json saved = read_json(config.config_path());
    QCOMPARE(saved["window_geometry"], json::parse(R"({"x": 10, "y": 20, "w": 800, "h": 600})"));
    QCOMPARE(config.current_streak(), 4);
    QCOMPARE(config.api_token(), QStringLiteral("токен"));
}

void TestConfigAccessors::idle_threshold_below_one_minute_reads_as_one_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("warned");
    QTest::newRow("0") << QByteArray("0") << 1 << true;
    QTest::newRow("negative") << QByteArray("-5") << 1 << true;
    QTest::newRow("0 as text") << QByteArray(R"("0")") << 1 << true;
    QTest::newRow("1") << QByteArray("1") << 1 << false;
    QTest::newRow("10") << QByteArray("10") << 10 << false;
}

void TestConfigAccessors::idle_threshold_below_one_minute_reads_as_one()
{
    // Below a minute every moment would count as idle, and tracking that is
    // on would record nothing at all.
    QFETCH(QByteArray, stored);
    QFETCH(int, expected);
    QFETCH(bool, warned);
    TempAppData env;
    write_bytes(get_config_path("config.json"), "{\"idle_threshold_min\": " + stored + "}");
    LogCapture log;
    ConfigManager config;
    QCOMPARE(config.idle_threshold_min(), expected);
    QCOMPARE(config.idle_threshold_min(), expected);
    QCOMPARE(log.matching("WARNING | ⚠️ Порог бездействия").size(), warned ? 1 : 0);
    QCOMPARE(config.get("idle_threshold_min"), parse(stored)); // the file's value is left to the user
}

void TestConfigAccessors::old_projects_migrated_once()
{
    TempAppData env;
    const QString path = get_config_path("config.json");
    write_bytes(path, R"({"projects": {"A": ["x", "y"], "B": {"keywords": ["b"], "budget": 5}, "C": []}})");
    ConfigManager config;

    const json expected =
        json::parse(R"({"A": {"keywords": ["x", "y"], "budget": 0}, "B": {"keywords": ["b"], "budget": 5},
                        "C": {"keywords": [], "budget": 0}})");
    QCOMPARE(config.projects(), expected);
    QCOMPARE(keys_of(config.projects()), (std::vector<std::string>{"A", "B", "C"}));
    QCOMPARE(read_json(path)["projects"], expected);
    QVERIFY(read_bytes(path).contains("\"idle_threshold_min\": 1")); // the whole table was saved

    // Nothing is left to migrate, so later reads write nothing.
    write_bytes(path, "marker");
    QCOMPARE(config.projects(), expected);
    QCOMPARE(read_bytes(path), QByteArray("marker"));
}

void TestConfigAccessors::odd_project_entries_left_alone()
{
    TempAppData env;
    const QString path = get_config_path("config.json");
    const QByteArray original = R"({"projects": {"T": "text", "N": 3, "Z": null}})";
    write_bytes(path, original);
    ConfigManager config;
    QCOMPARE(config.projects(), json::parse(R"({"T": "text", "N": 3, "Z": null})"));
    QCOMPARE(read_bytes(path), original);

    config.set_projects(json::object());
    write_bytes(path, "marker");
    QCOMPARE(config.projects(), json::object());
    QCOMPARE(read_bytes(path), QByteArray("marker"));
}

void TestConfigAccessors::project_entries_of_every_stored_form()
{
    // What the engine's project matching and the REST API both read.
    const json projects = json::parse(R"({"Rec": {"keywords": ["a", 1, "b"], "budget": 5}, "Bare": ["x"],
                                          "Empty": {}, "Odd": "text"})");
    const auto entries = config_values::project_entries(projects);
    QCOMPARE(entries.size(), std::size_t(4));
    QStringList seen;
    for (const auto &e : entries)
        seen << QString::fromStdString(e.name + " " + e.keywords.dump() + " " + e.budget.dump());
    QCOMPARE(seen, (QStringList{R"(Rec ["a",1,"b"] 5)", R"(Bare ["x"] 0)", "Empty [] 0", R"(Odd "text" 0)"}));
    QCOMPARE(config_values::to_text_list(entries[0].keywords), (QStringList{"a", "b"}));
    QVERIFY(config_values::project_entries(json::array({1})).empty());
}

QTEST_GUILESS_MAIN(TestConfigAccessors)
#include "test_config_accessors.moc"
