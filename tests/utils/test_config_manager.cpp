#include "config_test_util.h"
#include "support/log_capture.h"
#include "support/temp_appdata.h"
#include "utils/config_manager.h"
#include "utils/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using json = nlohmann::ordered_json;

class TestConfigManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaults_written_byte_for_byte();
    void file_laid_over_defaults();
    void legacy_goal_keys_data();
    void legacy_goal_keys();
    void unreadable_file_kept_aside_data();
    void unreadable_file_kept_aside();
    void get_set_and_set_many();
    void failed_save_keeps_value_in_memory();
    void concurrent_writers_leave_valid_file();
    void each_change_is_announced_once_data();
    void each_change_is_announced_once();
    void announced_after_the_file_is_written();
};

void TestConfigManager::defaults_written_byte_for_byte()
{
    TempAppData env;
    LogCapture log;
    ConfigManager config;
    const QString path = get_config_path("config.json");
    QCOMPARE(config.config_path(), path);

    const QByteArray golden = read_bytes(QStringLiteral(TEMPOVIA_TEST_DATA_DIR "/config_defaults.json"));
    QVERIFY(!golden.isEmpty());
    QCOMPARE(read_bytes(path), golden);
    QCOMPARE(config.snapshot(), ConfigManager::defaults());
    QCOMPARE(ConfigManager::defaults().size(), std::size_t(27));
    // A fresh file is written silently.
    QVERIFY(log.lines().isEmpty());
#ifndef Q_OS_WIN
    QCOMPARE(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
#endif

    // A second object over the same file reads it back unchanged and logs it.
    ConfigManager again;
    QCOMPARE(again.snapshot(), ConfigManager::defaults());
    QCOMPARE(log.lines(), QStringList{"INFO | ⚙️  Настройки загружены из " + path});
    QCOMPARE(read_bytes(path), golden);
}

void TestConfigManager::file_laid_over_defaults()
{
    TempAppData env;
    const QString path = get_config_path("config.json");
    // Keys out of order, one unknown key, a partial nested object.
    const QByteArray original = R"({"zz_custom": {"a": 1}, "idle_threshold_min": 5,
        "achievements": {"early_bird": true}, "focus_duration_min": 50, "extra": "ё"})";
    write_bytes(path, original);

    ConfigManager config;
    QCOMPARE(config.get("idle_threshold_min"), json(5));
    QCOMPARE(config.get("achievements"), json::parse(R"({"early_bird": true})"));
    QCOMPARE(config.get("zz_custom"), json::parse(R"({"a": 1})"));
    QCOMPARE(config.get("daily_goals"), ConfigManager::defaults()["daily_goals"]);
    QCOMPARE(read_bytes(path), original); // loading writes nothing

    config.set_show_overlay(true);
    const json saved = read_json(path);
    std::vector<std::string> expected_keys = keys_of(ConfigManager::defaults());
    expected_keys.push_back("zz_custom");
    expected_keys.push_back("extra");
    QCOMPARE(keys_of(saved), expected_keys);
    QCOMPARE(saved["focus_duration_min"], json(50));
    QCOMPARE(saved["show_overlay"], json(true));
    QVERIFY(read_bytes(path).contains("\"extra\": \"ё\""));
}

void TestConfigManager::legacy_goal_keys_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("goals");
    QTest::addColumn<bool>("old_keys_stay");

    QTest::newRow("hours with active days") << QByteArray(R"({"daily_goal_hours": 6, "goal_active_days": [0, 2, 4]})")
                                            << QByteArray("[6,0,6,0,6,0,0]") << false;
    QTest::newRow("hours alone: Monday to Friday") << QByteArray(R"({"daily_goal_hours": 6})")
                                                   << QByteArray("[6,6,6,6,6,0,0]") << false;
    QTest::newRow("fractional hours") << QByteArray(R"({"daily_goal_hours": 7.5, "goal_active_days": [5, 6]})")
                                      << QByteArray("[0,0,0,0,0,7.5,7.5]") << false;
    QTest::newRow("no active days") << QByteArray(R"({"daily_goal_hours": 4, "goal_active_days": []})")
                                    << QByteArray("[0,0,0,0,0,0,0]") << false;
    QTest::newRow("new goals win, old keys stay")
        << QByteArray(R"({"daily_goals": [1,2,3,4,5,6,7], "daily_goal_hours": 6, "goal_active_days": [0]})")
        << QByteArray("[1,2,3,4,5,6,7]") << true;
}

void TestConfigManager::legacy_goal_keys()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, goals);
    QFETCH(bool, old_keys_stay);
    TempAppData env;
    const QString path = get_config_path("config.json");
    write_bytes(path, file);

    ConfigManager config;
    QCOMPARE(config.get("daily_goals"), json::parse(goals.toStdString()));
    QCOMPARE(config.daily_goals(), json::parse(goals.toStdString()));
    QCOMPARE(config.get("daily_goal_hours", "absent") != json("absent"), old_keys_stay);
    QCOMPARE(config.get("goal_active_days", "absent") != json("absent"), old_keys_stay);

    // The converted goals take the place of daily_goals in the order.
    config.set("current_streak", 2);
    const json saved = read_json(path);
    QCOMPARE(keys_of(saved)[1], std::string("daily_goals"));
    QCOMPARE(saved.contains("daily_goal_hours"), old_keys_stay);
    QCOMPARE(saved["daily_goals"], json::parse(goals.toStdString()));
}

void TestConfigManager::unreadable_file_kept_aside_data()
{
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("syntax error") << QByteArray(R"({"projects": {"Работа": {"keywords": ["x"],}})");
    QTest::newRow("top level is a list") << QByteArray(R"([{"idle_threshold_min": 5}])");
    QTest::newRow("not UTF-8") << QByteArray("{\"api_token\": \"\xff\xfe\"}");
    QTest::newRow("truncated mid-write") << QByteArray(R"({"db_encryption_enabled": true, "projects": {"Раб)");
    QTest::newRow("old goal days not a list") << QByteArray(R"({"daily_goal_hours": 6, "goal_active_days": 3})");
}

void TestConfigManager::unreadable_file_kept_aside()
{
    QFETCH(QByteArray, file);
    TempAppData env;
    const QString path = get_config_path("config.json");
    write_bytes(path, file);

    LogCapture log;
    ConfigManager config;
    QCOMPARE(config.snapshot(), ConfigManager::defaults());

    const QStringList lines = log.lines();
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith("INFO | ⚠️ Ошибка чтения конфига: "), qPrintable(lines[0]));
    QVERIFY2(lines[0].endsWith(". Используем дефолты."), qPrintable(lines[0]));
    QCOMPARE(lines[1], "WARNING | ⚠️ Нечитаемый конфиг сохранён как " + path + ".bad");

    // What the user had survives beside the fresh defaults.
    QCOMPARE(read_bytes(path + ".bad"), file);
    QCOMPARE(read_json(path), ConfigManager::defaults());
#ifndef Q_OS_WIN
    QCOMPARE(QFileInfo(path + ".bad").permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
#endif

    // A second bad start does not overwrite the first copy.
    write_bytes(path, "garbage");
    ConfigManager second;
    QCOMPARE(read_bytes(path + ".bad"), file);
    QCOMPARE(read_bytes(path + ".bad.2"), QByteArray("garbage"));
}

void TestConfigManager::get_set_and_set_many()
{
    TempAppData env;
    ConfigManager config;
    const QString path = config.config_path();

    QCOMPARE(config.get("no_such_key"), json(nullptr));
    QCOMPARE(config.get("no_such_key", 42), json(42));
    QCOMPARE(config.get("window_geometry", "fallback"), json(nullptr)); // stored null is not "missing"

    // A new key goes last; an existing key keeps its place.
    config.set("my_key", "значение");
    config.set("idle_threshold_min", 9);
    json saved = read_json(path);
    QCOMPARE(keys_of(saved).back(), std::string("my_key"));
    QCOMPARE(keys_of(saved).front(), std::string("idle_threshold_min"));
    QCOMPARE(saved["idle_threshold_min"], json(9));
    QVERIFY(read_bytes(path).contains("\"my_key\": \"значение\""));

    json updates = json::object();
    updates["second_new"] = 2;
    updates["first_new"] = 1;
    updates["is_dark_theme"] = false;
    config.set_many(updates);
    saved = read_json(path);
    const auto keys = keys_of(saved);
    QCOMPARE(std::vector<std::string>(keys.end() - 3, keys.end()),
             (std::vector<std::string>{"my_key", "second_new", "first_new"}));
    QCOMPARE(saved["is_dark_theme"], json(false));
    QCOMPARE(config.snapshot(), saved);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, config.set_many(json::array({1})));

    // Nothing but config.json is left in the folder by the saves.
    QCOMPARE(QDir(env.data_dir()).entryList(QDir::Files), QStringList{"config.json"});

    // The next start reads exactly what was saved.
    ConfigManager reread;
    QCOMPARE(reread.snapshot(), saved);
}

void TestConfigManager::failed_save_keeps_value_in_memory()
{
    TempAppData env;
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath("gone");
    QVERIFY(QDir().mkpath(folder));
    ConfigManager config(QDir(folder).filePath("config.json"));
    QVERIFY(QDir(folder).removeRecursively());

    LogCapture log;
    config.set_focus_duration_min(40);
    QCOMPARE(config.focus_duration_min(), 40);
    const QStringList lines = log.lines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith("INFO | ❌ Ошибка сохранения конфига: "), qPrintable(lines[0]));

    // Once the folder is back, the next save writes the whole table.
    QVERIFY(QDir().mkpath(folder));
    config.set_kanban_wip_limit(5);
    const json saved = read_json(config.config_path());
    QCOMPARE(saved["focus_duration_min"], json(40));
    QCOMPARE(saved["kanban_wip_limit"], json(5));
}

void TestConfigManager::concurrent_writers_leave_valid_file()
{
    TempAppData env;
    ConfigManager config;
    constexpr int rounds = 300;
    std::atomic<bool> stop = false;

    std::thread gui([&] {
        for (int i = 1; i <= rounds; ++i)
            config.set("gui_counter", i);
    });
    std::thread rest([&] {
        for (int i = 1; i <= rounds; ++i)
            config.set_current_streak(i);
    });
    std::thread tracker([&] {
        while (!stop) {
            (void)config.projects();
            (void)config.ai_coach_enabled();
            (void)config.get("gui_counter");
        }
    });
    gui.join();
    rest.join();
    stop = true;
    tracker.join();

    const json saved = read_json(config.config_path());
    QCOMPARE(saved["gui_counter"], json(rounds));
    QCOMPARE(saved["current_streak"], json(rounds));
    QCOMPARE(saved, config.snapshot());
    QCOMPARE(QDir(env.data_dir()).entryList(QDir::Files), QStringList{"config.json"});
}

void TestConfigManager::each_change_is_announced_once_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("announced");
    QTest::newRow("a typed setter") << "focus" << QStringList{"focus_duration_min"};
    QTest::newRow("the value it already holds") << "focus same" << QStringList{};
    QTest::newRow("set of a new key") << "new key" << QStringList{"zz_custom"};
    QTest::newRow("set_many: the changed keys in order, once each")
        << "many" << QStringList{"show_overlay", "kanban_wip_limit"};
    QTest::newRow("old-form projects converted by a read") << "old projects" << QStringList{};
}

void TestConfigManager::each_change_is_announced_once()
{
    QFETCH(QString, change);
    QFETCH(QStringList, announced);
    TempAppData env;
    write_bytes(get_config_path("config.json"), R"({"projects": {"Old": ["kw"]}})");
    ConfigManager config;
    QStringList heard;
    auto subscription =
        config.change_listeners().subscribe([&](const std::string &key) { heard << QString::fromStdString(key); });

    if (change == "focus")
        config.set_focus_duration_min(40);
    else if (change == "focus same")
        config.set_focus_duration_min(config.focus_duration_min());
    else if (change == "new key")
        config.set("zz_custom", 1);
    else if (change == "many")
        config.set_many(json{{"show_overlay", true}, {"focus_duration_min", 25}, {"kanban_wip_limit", 5}});
    else if (change == "old projects")
        QCOMPARE(config.projects()["Old"]["keywords"], json::array({"kw"}));
    QCOMPARE(heard, announced);
}

void TestConfigManager::announced_after_the_file_is_written()
{
    TempAppData env;
    ConfigManager config;
    // The listener may read the settings again: no lock of theirs is held,
    // and the file already holds the new value.
    json on_disk;
    int read_back = 0;
    auto subscription = config.change_listeners().subscribe([&](const std::string &key) {
        on_disk = read_json(config.config_path())[key];
        read_back = config.idle_threshold_min();
    });
    config.set_idle_threshold_min(7);
    QCOMPARE(on_disk, json(7));
    QCOMPARE(read_back, 7);

    // Announced on the thread that made the change.
    std::thread::id heard_on;
    auto on_thread = config.change_listeners().subscribe(
        [&](const std::string &) { heard_on = std::this_thread::get_id(); });
    std::thread::id writer;
    std::thread rest([&] {
        writer = std::this_thread::get_id();
        config.set_local_api_port(7272);
    });
    rest.join();
    QCOMPARE(heard_on, writer);
}

QTEST_GUILESS_MAIN(TestConfigManager)
#include "test_config_manager.moc"
