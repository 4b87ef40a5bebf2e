#include "core/classifier.h"
#include "support/log_capture.h"
#include "support/test_files.h"
#include "support/temp_appdata.h"
#include "utils/paths.h"

#include <QtTest>

#include <atomic>
#include <thread>

// The rules file, the default rules and the editor's operations.
class TestRuleStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void default_file_is_pinned_byte_for_byte();
    void defaults_are_independent_copies();
    void loading_keeps_file_order_and_forms();
    void unreadable_file_is_kept_aside_data();
    void unreadable_file_is_kept_aside();
    void bad_records_are_skipped_and_the_file_kept();
    void add_custom_rule_parses_its_texts();
    void add_keeps_weight_and_place_data();
    void add_keeps_weight_and_place();
    void add_refuses_bad_input_data();
    void add_refuses_bad_input();
    void delete_rule_answers();
    void import_messages_data();
    void import_messages();
    void import_refuses_bad_records_data();
    void import_refuses_bad_records();
    void export_writes_the_rules_file_form();
    void failed_writes_change_nothing();
    void readers_see_whole_tables_while_rules_change();
    void each_written_change_is_announced_once();
};

namespace {

QByteArray golden()
{
    return read_bytes(QStringLiteral(TEMPOVIA_TEST_DATA_DIR "/rules/default_rules.json"));
}

nlohmann::ordered_json file_json(const QString &path)
{
    return nlohmann::ordered_json::parse(read_bytes(path).toStdString());
}

QStringList keys_of(const nlohmann::ordered_json &obj)
{
    QStringList out;
    for (auto it = obj.begin(); it != obj.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

const QStringList kDefaultNames = {"работа_офис", "разработка", "браузер_работа", "браузер_исследования",
                                   "видео_обучение", "видео_развлечения", "общение_работа", "общение_личное",
                                   "музыка", "игры", "соцсети", "чтение", "система", "бездействие",
                                   "утилиты_полезные"};

} // namespace

void TestRuleStore::default_file_is_pinned_byte_for_byte()
{
    TempAppData env;
    LogCapture log;
    MLCategoryClassifier clf;
    QCOMPARE(clf.rules_file(), get_config_path("rules.json"));
    QCOMPARE(read_bytes(clf.rules_file()), golden());
    QCOMPARE(clf.category_patterns()->names(), kDefaultNames);
    // A first start logs only the save.
    QCOMPARE(log.lines(), QStringList{"INFO | 💾 Правила сохранены"});

    // A second start reads the same file back and leaves it as it was.
    log.clear();
    MLCategoryClassifier again;
    QCOMPARE(log.lines(), QStringList{"INFO | 📂 Загружены правила из " + clf.rules_file()});
    QCOMPARE(again.category_patterns()->to_file_bytes(), golden());
}

void TestRuleStore::defaults_are_independent_copies()
{
    const RuleTable a = MLCategoryClassifier::_get_default_rules();
    const RuleTable b = MLCategoryClassifier::_get_default_rules();
    QCOMPARE(a.size(), 15);
    QVERIFY(a.version() != b.version());
    QCOMPARE(a.to_file_bytes(), golden());
    const RuleRecord *social = a.find("соцсети");
    QVERIFY(social);
    QCOMPARE(social->apps.size(), 12);
    QVERIFY(!social->regex.has_value());
    const RuleRecord *idle = a.find("бездействие");
    QVERIFY(idle && idle->keywords.isEmpty() && idle->apps.isEmpty() && idle->weight == 0.0 && !idle->productive);
}

void TestRuleStore::loading_keeps_file_order_and_forms()
{
    TempAppData env;
    const QString path = get_config_path("rules.json");
    // Integer weight, members in an unusual order, an extra member: all kept.
    const QByteArray file = R"J({
  "zeta": {
    "productive": true,
    "weight": 1,
    "apps": [],
    "keywords": [
      "z"
    ],
    "note": "mine"
  },
  "alpha": {
    "keywords": [],
    "apps": [
      "a.exe"
    ],
    "weight": 0.5
  }
})J";
    QVERIFY(write_bytes(path, file));
    MLCategoryClassifier clf;
    QCOMPARE(clf.category_patterns()->names(), QStringList({"zeta", "alpha"}));
    QCOMPARE(clf.category_patterns()->to_file_bytes(), file);
    QVERIFY(clf.is_productive("zeta"));
    QVERIFY(!clf.is_productive("alpha")); // no mark counts as false
    // Saving something else rewrites the file with the other records untouched.
    QVERIFY(clf.add_custom_rule("new", "", "", false));
    const auto saved = file_json(path);
    QCOMPARE(keys_of(saved), QStringList({"zeta", "alpha", "new"}));
    QCOMPARE(saved["zeta"].dump(), nlohmann::ordered_json::parse(file.toStdString())["zeta"].dump());
}

void TestRuleStore::unreadable_file_is_kept_aside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not json") << QByteArray("{ not json") << "parse error";
    QTest::newRow("truncated") << QByteArray(R"J({"a": {"keywords": [)J") << "parse error";
    QTest::newRow("not utf-8") << QByteArray("{\"\xff\xfe\": {}}") << "invalid string";
    QTest::newRow("array") << QByteArray("[1, 2]") << "Неверный формат файла";
    QTest::newRow("empty file") << QByteArray() << "parse error";
}

void TestRuleStore::unreadable_file_is_kept_aside()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    TempAppData env;
    const QString path = get_config_path("rules.json");
    QVERIFY(write_bytes(path, content));
    LogCapture log;
    MLCategoryClassifier clf;
    QCOMPARE(clf.category_patterns()->size(), 15);
    QCOMPARE(read_bytes(path), golden());
    QCOMPARE(read_bytes(path + ".bad"), content);
    const QStringList lines = log.lines();
    QCOMPARE(lines.first(), "INFO | 📂 Загружены правила из " + path);
    const QStringList errors = log.matching("⚠️ Ошибка чтения правил: ");
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(reason) && errors[0].endsWith(". Используем дефолтные."), qPrintable(errors[0]));
    QCOMPARE(log.matching("💾 Правила сохранены").size(), 1);

    // A second bad file does not overwrite the first one kept aside.
    QVERIFY(write_bytes(path, "garbage"));
    MLCategoryClassifier again;
    QCOMPARE(read_bytes(path + ".bad"), content);
    QCOMPARE(read_bytes(path + ".bad.2"), QByteArray("garbage"));
}

void TestRuleStore::bad_records_are_skipped_and_the_file_kept()
{
    TempAppData env;
    const QString path = get_config_path("rules.json");
    const QByteArray file = R"J({
  "good": {"keywords": ["alpha"], "apps": [], "weight": 2.0, "productive": true},
  "no keywords": {"apps": [], "weight": 1.0},
  "bad pattern": {"keywords": [], "apps": [], "regex": ["(unclosed"]},
  "also good": {"keywords": ["beta"], "apps": []}
})J";
    QVERIFY(write_bytes(path, file));
    LogCapture log;
    MLCategoryClassifier clf;
    QCOMPARE(clf.category_patterns()->names(), QStringList({"good", "also good"}));
    QCOMPARE(log.matching("⚠️ Правило «no keywords» пропущено: нет поля «keywords»").size(), 1);
    QCOMPARE(log.matching("⚠️ Правило «bad pattern» пропущено: Ошибка в паттерне «(unclosed»:").size(), 1);
    // Nothing the user wrote is lost: the original is kept beside the cleaned file.
    QCOMPARE(read_bytes(path + ".bad"), file);
    QCOMPARE(keys_of(file_json(path)), QStringList({"good", "also good"}));
    // Classification works on what is left.
    QCOMPARE(clf.predict_category({"x", "alpha", std::nullopt}).category, QString("good"));
}

void TestRuleStore::add_custom_rule_parses_its_texts()
{
    TempAppData env;
    MLCategoryClassifier clf;
    QVERIFY(clf.add_custom_rule("  Учёба  ", " Лекция, COURSE ,, Zoom Call ", "", true, {},
                                "  (?P<task>[A-Z]+-\\d+)\r\n\n   \n#(?P<task>\\d+)  "));
    const auto saved = file_json(clf.rules_file());
    QVERIFY(saved.contains("Учёба"));
    const auto &r = saved["Учёба"];
    QCOMPARE(keys_of(r), QStringList({"keywords", "apps", "regex", "productive", "weight"}));
    QCOMPARE(r.dump(), nlohmann::ordered_json::parse(R"J({"keywords": ["лекция", "course", "zoom call"],
        "apps": [], "regex": ["(?P<task>[A-Z]+-\\d+)", "#(?P<task>\\d+)"], "productive": true,
        "weight": 1.0})J")
                           .dump());
    QCOMPARE(keys_of(saved).last(), QString("Учёба"));
    // The file shows the record indented like the rest.
    QVERIFY(read_bytes(clf.rules_file()).contains("\n  \"Учёба\": {\n    \"keywords\": [\n      \"лекция\","));
}

void TestRuleStore::add_keeps_weight_and_place_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("old_name");
    QTest::addColumn<double>("weight");
    QTest::addColumn<int>("position"); // -1: last
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<int>("size");
    QTest::newRow("edit in place") << "музыка" << "" << 0.3 << 8 << QStringList() << 15;
    QTest::newRow("edit with own old name") << "музыка" << "музыка" << 0.3 << 8 << QStringList() << 15;
    QTest::newRow("new rule") << "новая" << "" << 1.0 << -1 << QStringList() << 16;
    QTest::newRow("rename to new name") << "аудио" << "музыка" << 0.3 << -1 << QStringList({"музыка"}) << 15;
    // "игры" takes the rule in its own place, which moved up by one.
    QTest::newRow("rename onto another rule") << "игры" << "музыка" << 0.3 << 8 << QStringList({"музыка"}) << 14;
    QTest::newRow("rename from unknown") << "аудио" << "нет такого" << 1.0 << -1 << QStringList() << 16;
}

void TestRuleStore::add_keeps_weight_and_place()
{
    QFETCH(QString, name);
    QFETCH(QString, old_name);
    QFETCH(double, weight);
    QFETCH(int, position);
    QFETCH(QStringList, gone);
    QFETCH(int, size);
    TempAppData env;
    MLCategoryClassifier clf;
    QVERIFY(clf.add_custom_rule(name, "a, b", "x.exe", false, old_name));
    const auto table = clf.category_patterns();
    const RuleRecord *r = table->find(name);
    QVERIFY(r);
    QCOMPARE(r->weight, weight);
    QCOMPARE(r->keywords, QStringList({"a", "b"}));
    const QStringList names = table->names();
    QCOMPARE(names.indexOf(name), position < 0 ? names.size() - 1 : position);
    for (const QString &g : gone)
        QVERIFY(!table->contains(g));
    QCOMPARE(names.size(), size);
    QCOMPARE(keys_of(file_json(clf.rules_file())), names);
}

void TestRuleStore::add_refuses_bad_input_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("regex");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank name") << "   " << "" << "Имя категории не может быть пустым";
    QTest::newRow("empty name") << "" << "" << "Имя категории не может быть пустым";
    QTest::newRow("bad pattern") << "x" << "ok\n(?P<task>" << "Ошибка в паттерне «(?P<task>»:\n";
}

void TestRuleStore::add_refuses_bad_input()
{
    QFETCH(QString, name);
    QFETCH(QString, regex);
    QFETCH(QString, message);
    TempAppData env;
    MLCategoryClassifier clf;
    const auto before = clf.category_patterns();
    const QByteArray file = read_bytes(clf.rules_file());
    QString error;
    QVERIFY(!clf.add_custom_rule(name, "k", "", true, {}, regex, &error));
    QVERIFY2(error.startsWith(message), qPrintable(error));
    QCOMPARE(clf.category_patterns(), before);
    QCOMPARE(read_bytes(clf.rules_file()), file);
}

void TestRuleStore::delete_rule_answers()
{
    TempAppData env;
    MLCategoryClassifier clf;
    const QByteArray file = read_bytes(clf.rules_file());
    QVERIFY(!clf.delete_rule("нет такого"));
    QVERIFY(!clf.delete_rule(" музыка")); // exact names only
    QCOMPARE(read_bytes(clf.rules_file()), file);
    QVERIFY(clf.delete_rule("музыка"));
    QVERIFY(!clf.category_patterns()->contains("музыка"));
    QVERIFY(!file_json(clf.rules_file()).contains("музыка"));
    QCOMPARE(clf.category_patterns()->size(), 14);
    QVERIFY(!clf.delete_rule("музыка"));
}

void TestRuleStore::import_messages_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("names"); // empty: unchanged defaults
    const QByteArray three = R"J({"музыка": {"keywords": ["x"], "apps": []},
                                  "новая": {"keywords": [], "apps": [], "weight": 2.0},
                                  "ещё": {"keywords": [], "apps": [], "regex": ["#\\d+"]}})J";
    QStringList merged = kDefaultNames;
    merged << "новая" << "ещё";
    QTest::newRow("merge three") << three << true << true << "Добавлено/обновлено 3 правил" << merged;
    QTest::newRow("replace with three") << three << false << true << "Загружено 3 правил (полная замена)"
                                        << QStringList({"музыка", "новая", "ещё"});
    // A full replacement by no rules would leave not even the idle category.
    QTest::newRow("replace with empty") << QByteArray("{}") << false << false
                                        << "В файле нет ни одного правила." << kDefaultNames;
    QTest::newRow("merge empty") << QByteArray("{}") << true << true << "Добавлено/обновлено 0 правил"
                                 << kDefaultNames;
    QTest::newRow("array") << QByteArray("[{}]") << true << false << "Неверный формат файла" << kDefaultNames;
    QTest::newRow("string") << QByteArray("\"x\"") << false << false << "Неверный формат файла" << kDefaultNames;
    QTest::newRow("not json") << QByteArray("{oops") << false << false << "[json.exception.parse_error.101]"
                              << kDefaultNames;
}

void TestRuleStore::import_messages()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, merge);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(QStringList, names);
    TempAppData env;
    MLCategoryClassifier clf;
    const QString file = QDir(env.root()).filePath("import.json");
    QVERIFY(write_bytes(file, content));
    const auto [success, text] = clf.import_rules(file, merge);
    QCOMPARE(success, ok);
    QVERIFY2(text.startsWith(message), qPrintable(text));
    QCOMPARE(clf.category_patterns()->names(), names);
    QCOMPARE(keys_of(file_json(clf.rules_file())), names);
    if (merge && ok && content != "{}") // merged records replace whole
        QCOMPARE(clf.category_patterns()->find("музыка")->weight, 1.0);
}

void TestRuleStore::import_refuses_bad_records_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing keywords") << QByteArray(R"J({"ok": {"keywords": [], "apps": []}, "x": {"apps": []}})J")
                                      << "Ошибка в правиле «x»: нет поля «keywords»";
    QTest::newRow("missing apps") << QByteArray(R"J({"x": {"keywords": []}})J") << "Ошибка в правиле «x»: нет поля «apps»";
    QTest::newRow("keywords text") << QByteArray(R"J({"x": {"keywords": "a, b", "apps": []}})J")
                                   << "Ошибка в правиле «x»: поле «keywords» должно быть списком строк";
    QTest::newRow("number in apps") << QByteArray(R"J({"x": {"keywords": [], "apps": [1]}})J")
                                    << "Ошибка в правиле «x»: поле «apps» должно быть списком строк";
    QTest::newRow("weight text") << QByteArray(R"J({"x": {"keywords": [], "apps": [], "weight": "1"}})J")
                                 << "Ошибка в правиле «x»: поле «weight» должно быть числом";
    QTest::newRow("weight bool") << QByteArray(R"J({"x": {"keywords": [], "apps": [], "weight": true}})J")
                                 << "Ошибка в правиле «x»: поле «weight» должно быть числом";
    QTest::newRow("productive text") << QByteArray(R"J({"x": {"keywords": [], "apps": [], "productive": "yes"}})J")
                                     << "Ошибка в правиле «x»: поле «productive» должно быть true или false";
    QTest::newRow("regex text") << QByteArray(R"J({"x": {"keywords": [], "apps": [], "regex": "a"}})J")
                                << "Ошибка в правиле «x»: поле «regex» должно быть списком строк";
    QTest::newRow("regex number") << QByteArray(R"J({"x": {"keywords": [], "apps": [], "regex": [5]}})J")
                                  << "Ошибка в правиле «x»: поле «regex» должно быть списком строк";
    QTest::newRow("bad pattern") << QByteArray(R"J({"x": {"keywords": [], "apps": [], "regex": ["a)"]}})J")
                                 << "Ошибка в правиле «x»: Ошибка в паттерне «a)»:\n";
    QTest::newRow("record not object") << QByteArray(R"J({"x": ["a"]})J")
                                       << "Ошибка в правиле «x»: правило должно быть объектом JSON";
    QTest::newRow("blank name") << QByteArray(R"J({" ": {"keywords": [], "apps": []}})J")
                                << "Ошибка в правиле « »: пустое имя категории";
}

void TestRuleStore::import_refuses_bad_records()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    TempAppData env;
    MLCategoryClassifier clf;
    const auto before = clf.category_patterns();
    const QByteArray file_before = read_bytes(clf.rules_file());
    const QString file = QDir(env.root()).filePath("import.json");
    QVERIFY(write_bytes(file, content));
    for (bool merge : {true, false}) {
        const auto [ok, text] = clf.import_rules(file, merge);
        QVERIFY(!ok);
        QVERIFY2(text.startsWith(message), qPrintable(text));
        QCOMPARE(clf.category_patterns(), before);
        QCOMPARE(read_bytes(clf.rules_file()), file_before);
    }
}

void TestRuleStore::export_writes_the_rules_file_form()
{
    TempAppData env;
    MLCategoryClassifier clf;
    const QString out = QDir(env.root()).filePath("export.json");
    auto [ok, message] = clf.export_rules(out);
    QVERIFY(ok);
    QCOMPARE(message, QString("Экспортировано 15 правил"));
    QCOMPARE(read_bytes(out), golden());

    // An export imports back into a replaced table as the same rules.
    QVERIFY(clf.import_rules(QDir(env.root()).filePath("none.json")).first == false);
    const QByteArray one = "{\n  \"одна\": {\n    \"keywords\": [\n      \"x\"\n    ],\n    \"apps\": []\n  }\n}";
    QVERIFY(write_bytes(QDir(env.root()).filePath("one.json"), one));
    QVERIFY(clf.import_rules(QDir(env.root()).filePath("one.json")).first);
    std::tie(ok, message) = clf.export_rules(out);
    QCOMPARE(message, QString("Экспортировано 1 правил"));
    QCOMPARE(read_bytes(out), one);
    QVERIFY(write_bytes(QDir(env.root()).filePath("defaults.json"), golden()));
    QVERIFY(clf.import_rules(QDir(env.root()).filePath("defaults.json")).first);
    QCOMPARE(read_bytes(clf.rules_file()), golden());

    // An export that cannot be written says so and keeps what was there.
    QVERIFY(write_bytes(QDir(env.root()).filePath("plain"), "x"));
    std::tie(ok, message) = clf.export_rules(QDir(env.root()).filePath("plain/export.json"));
    QVERIFY(!ok);
    QVERIFY2(message.startsWith("Не удалось записать файл «"), qPrintable(message));
}

void TestRuleStore::failed_writes_change_nothing()
{
    TempAppData env;
    // A rules file below a plain file can never be written, even by root.
    const QString blocker = QDir(env.root()).filePath("blocker");
    QVERIFY(write_bytes(blocker, "x"));
    const QString path = blocker + "/rules.json";
    LogCapture log;
    MLCategoryClassifier clf(path);
    QCOMPARE(clf.category_patterns()->size(), 15); // the defaults still classify
    QCOMPARE(log.matching("INFO | ❌ Ошибка сохранения правил: ").size(), 1);

    const auto before = clf.category_patterns();
    QString error;
    QVERIFY(!clf.add_custom_rule("новая", "a", "", true, {}, {}, &error));
    QVERIFY2(error.startsWith("Не удалось сохранить правила: "), qPrintable(error));
    QVERIFY(!clf.add_custom_rule("аудио", "a", "", true, "музыка"));
    QVERIFY(!clf.delete_rule("музыка", &error));
    const QString import_file = QDir(env.root()).filePath("import.json");
    QVERIFY(write_bytes(import_file, R"({"одна": {"keywords": ["x"], "apps": []}})"));
    const auto [ok, message] = clf.import_rules(import_file, false);
    QVERIFY(!ok);
    QVERIFY2(message.startsWith("Не удалось сохранить правила: "), qPrintable(message));
    QCOMPARE(clf.category_patterns(), before);
}

namespace {

class ConstantModel : public LearntCategoryModel
{
public:
    explicit ConstantModel(double confidence) : confidence_(confidence) {}
    bool is_trained() const override { return true; }
    std::pair<QString, double> predict(const ClassifierInput &) const override
    {
        return {QStringLiteral("игры"), confidence_};
    }

private:
    double confidence_;
};

} // namespace

void TestRuleStore::readers_see_whole_tables_while_rules_change()
{
    TempAppData env;
    MLCategoryClassifier clf;
    // A training thread puts new models in force meanwhile.
    std::thread trainer([&] {
        for (int i = 0; i < 200; ++i)
            clf.set_learnt_model(std::make_shared<ConstantModel>(i % 2 ? 0.9 : 0.3), true);
    });
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const Classification c = clf.predict_category({"code.exe", "main.py - Visual Studio Code", {}});
                const auto table = clf.category_patterns();
                // Every table is either with or without the temporary rule, never half of one.
                if (c.category.isEmpty() || (table->size() != 15 && table->size() != 16))
                    ++bad;
            }
        });
    }
    for (int i = 0; i < 30; ++i) {
        QVERIFY(clf.add_custom_rule("временная", "tmp", "", true, {}, "(?P<task>\\d+)"));
        QVERIFY(clf.delete_rule("временная"));
    }
    trainer.join();
    stop = true;
    for (auto &r : readers)
        r.join();
    QCOMPARE(bad.load(), 0);
}

void TestRuleStore::each_written_change_is_announced_once()
{
    TempAppData env;
    MLCategoryClassifier clf;
    QStringList heard; // what the table held when each announcement came
    auto subscription = clf.rule_listeners().subscribe([&] {
        // The table is published and the write lock released: a listener may
        // read the rules and even change them.
        heard << QString::number(clf.category_patterns()->size());
    });
    QVERIFY(clf.add_custom_rule("новая", "a", "", true));
    QVERIFY(clf.add_custom_rule("переименованная", "a", "", true, "новая"));
    QVERIFY(clf.delete_rule("переименованная"));
    QCOMPARE(heard, (QStringList{"16", "16", "15"}));

    // Refused changes announce nothing.
    QVERIFY(!clf.add_custom_rule("  ", "a", "", true));
    QVERIFY(!clf.delete_rule("нет такого"));
    QVERIFY(!clf.import_rules(QDir(env.root()).filePath("none.json")).first);
    QCOMPARE(heard.size(), 3);

    QVERIFY(write_bytes(QDir(env.root()).filePath("one.json"), R"({"одна": {"keywords": ["x"], "apps": []}})"));
    QVERIFY(clf.import_rules(QDir(env.root()).filePath("one.json"), true).first);
    QVERIFY(clf.import_rules(QDir(env.root()).filePath("one.json"), false).first);
    QCOMPARE(heard.mid(3), (QStringList{"16", "1"}));
}

QTEST_GUILESS_MAIN(TestRuleStore)
#include "test_rule_store.moc"
