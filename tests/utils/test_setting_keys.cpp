#include "config_test_util.h"
#include "support/temp_appdata.h"
#include "utils/config_manager.h"
#include "utils/paths.h"
#include "utils/setting_keys.h"

#include <QtTest>

#include <set>
#include <string>
#include <vector>

using json = nlohmann::ordered_json;

// The named keys and config.json name the same settings: a key added to the
// defaults table without its constant (or a constant left behind after a key
// went) fails here.
class TestSettingKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void names_are_their_keys();
    void config_files_hold_the_named_keys_data();
    void config_files_hold_the_named_keys();
};

namespace {

std::vector<std::string> named(const auto &keys)
{
    return std::vector<std::string>(keys.begin(), keys.end());
}

enum class Source { WrittenByConfigManager, RepositorySample, WithSavedNotifications };

} // namespace

Q_DECLARE_METATYPE(Source)

void TestSettingKeys::names_are_their_keys()
{
    // Spot checks that a constant holds its own name, and that no key is
    // named twice across the lists.
    QCOMPARE(std::string(setting_keys::projects), std::string("projects"));
    QCOMPARE(std::string(setting_keys::idle_threshold_min), std::string("idle_threshold_min"));
    QCOMPARE(std::string(setting_keys::focus_saved_notifications), std::string("focus_saved_notifications"));

    std::set<std::string> seen;
    for (const char *key : setting_keys::with_defaults)
        QVERIFY2(seen.insert(key).second, key);
    for (const char *key : setting_keys::without_defaults)
        QVERIFY2(seen.insert(key).second, key);
    // The keys of older files are converted away, never among the current ones.
    QVERIFY(!seen.count(setting_keys::daily_goal_hours));
    QVERIFY(!seen.count(setting_keys::goal_active_days));

    QCOMPARE(keys_of(ConfigManager::defaults()), named(setting_keys::with_defaults));
}

void TestSettingKeys::config_files_hold_the_named_keys_data()
{
    QTest::addColumn<Source>("source");
    QTest::newRow("fresh file") << Source::WrittenByConfigManager;
    QTest::newRow("repository sample") << Source::RepositorySample;
    QTest::newRow("notifications waiting to be given back") << Source::WithSavedNotifications;
}

void TestSettingKeys::config_files_hold_the_named_keys()
{
    QFETCH(Source, source);
    TempAppData env;
    std::vector<std::string> expected = named(setting_keys::with_defaults);

    QString path;
    switch (source) {
    case Source::WrittenByConfigManager: {
        ConfigManager config;
        path = config.config_path();
        break;
    }
    case Source::RepositorySample:
        path = QStringLiteral(TEMPOVIA_TEST_DATA_DIR "/config_defaults.json");
        break;
    case Source::WithSavedNotifications: {
        ConfigManager config;
        config.set_focus_saved_notifications(QStringLiteral("1"));
        path = config.config_path();
        expected.push_back(setting_keys::focus_saved_notifications);
        break;
    }
    }

    // Both ways: every key of the file is named, every named key is in the file,
    // in the order the file lists them.
    QCOMPARE(keys_of(read_json(path)), expected);
}

QTEST_GUILESS_MAIN(TestSettingKeys)
#include "test_setting_keys.moc"
