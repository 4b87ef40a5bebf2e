// A category renamed in the settings that name it: its limit record and its
// place among the deep-work categories.
#include "core/category_rename.h"
#include "support/temp_appdata.h"
#include "utils/config_manager.h"

#include <QtTest>

using json = nlohmann::ordered_json;

Q_DECLARE_METATYPE(json)

class TestCategoryRename : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void settings_follow_the_new_name_data();
    void settings_follow_the_new_name();
};

void TestCategoryRename::settings_follow_the_new_name_data()
{
    QTest::addColumn<json>("limits");
    QTest::addColumn<json>("deep");
    QTest::addColumn<json>("limits_after");
    QTest::addColumn<json>("deep_after");
    QTest::addColumn<QStringList>("announced");
    const json a = {{"limit_min", 60}, {"days", {0}}, {"all_day", true}};
    const json c = {{"limit_min", 15}, {"days", {6}}, {"all_day", true}};
    const json x = {{"limit_min", 30}, {"days", {1}}, {"all_day", true}};
    QTest::newRow("limit moves last, deep entry keeps its place")
        << json{{"a", a}, {"x", x}} << json{"a", "x"} << json{{"x", x}, {"c", a}} << json{"c", "x"}
        << QStringList{"category_limits", "deep_work_categories"};
    QTest::newRow("onto a name that has a limit and a deep entry")
        << json{{"c", c}, {"a", a}, {"x", x}} << json{"c", "a"} << json{{"c", a}, {"x", x}} << json{"c"}
        << QStringList{"category_limits", "deep_work_categories"};
    QTest::newRow("only the limit") << json{{"a", a}} << json{"x"} << json{{"c", a}} << json{"x"}
                                    << QStringList{"category_limits"};
    QTest::newRow("nothing names it") << json{{"x", x}} << json::array() << json{{"x", x}} << json::array()
                                      << QStringList{};
}

void TestCategoryRename::settings_follow_the_new_name()
{
    QFETCH(json, limits);
    QFETCH(json, deep);
    QFETCH(json, limits_after);
    QFETCH(json, deep_after);
    QFETCH(QStringList, announced);
    TempAppData env;
    ConfigManager config;
    config.set_category_limits(limits);
    config.set_deep_work_categories(deep);
    QStringList keys;
    auto subscription = config.change_listeners().subscribe(
        [&](const std::string &key) { keys << QString::fromStdString(key); });

    rename_category_everywhere(nullptr, config, QStringLiteral("a"), QStringLiteral("c"));

    QCOMPARE(config.category_limits(), limits_after);
    QCOMPARE(config.deep_work_categories(), deep_after);
    QCOMPARE(keys, announced);
    // What is in force is in the file.
    ConfigManager reread;
    QCOMPARE(reread.category_limits(), limits_after);
    QCOMPARE(reread.deep_work_categories(), deep_after);
}

QTEST_GUILESS_MAIN(TestCategoryRename)
#include "test_category_rename.moc"
