#include "core/classifier.h"
#include "support/temp_appdata.h"
#include "support/test_files.h"

#include <QtTest>

#include <cmath>

// Scoring and prediction with the default rules and no learnt model.
class TestRuleScoring : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void worked_examples_data();
    void worked_examples();
    void linux_application_names_data();
    void linux_application_names();
    void score_parts_data();
    void score_parts();
    void ties_go_to_the_earlier_rule();
    void empty_table_falls_back_to_misc();
    void fallback_picks_only_existing_rules_data();
    void fallback_picks_only_existing_rules();
    void context_adjustment_data();
    void context_adjustment();
    void productive_marks();
    void regex_groups_travel_with_the_result();
    void learnt_model_decides_above_0_6_data();
    void learnt_model_decides_above_0_6();
    void no_model_until_one_is_put_in_force();

private:
    static ClassifierInput win(const QString &app, const QString &title) { return {app, title, std::nullopt}; }
};

namespace {

// Writes `rules` as the rules file of a fresh data folder and loads it.
struct Fixture
{
    TempAppData env;
    std::unique_ptr<MLCategoryClassifier> clf;
    explicit Fixture(const char *rules_json = nullptr)
    {
        const QString path = QDir(env.root()).filePath("rules.json");
        if (rules_json)
            write_bytes(path, rules_json);
        clf = std::make_unique<MLCategoryClassifier>(path);
    }
};

bool close(double a, double b)
{
    return std::fabs(a - b) < 1e-9;
}

} // namespace

void TestRuleScoring::worked_examples_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("category");
    QTest::addColumn<double>("confidence");

    QTest::newRow("vs code") << "code.exe" << "main.py - Visual Studio Code" << "разработка" << 1.0;
    QTest::newRow("youtube fallback") << "chrome.exe" << "Funny cats - YouTube - Google Chrome"
                                      << "видео_развлечения" << 0.7;
    QTest::newRow("tutorial adjusted") << "chrome.exe" << "Guitar tutorial - YouTube - Google Chrome"
                                       << "видео_обучение" << 0.64;
    QTest::newRow("browser fallback") << "firefox.exe" << "Search results - Mozilla Firefox"
                                      << "браузер_исследования" << 0.6;
    QTest::newRow("google docs") << "msedge.exe" << "Quarterly report - Google Docs - Microsoft Edge"
                                 << "браузер_работа" << 0.72;
    QTest::newRow("telegram") << "telegram.exe" << "Telegram" << "общение_личное" << 0.32;
    QTest::newRow("unknown") << "someapp.exe" << "Some window" << "Разное" << 0.1;
    QTest::newRow("cyrillic title") << "winword.exe" << "ОТЧЕТ за май" << "работа_офис" << 0.8;
    QTest::newRow("dev tool fallback") << "pycharm64.exe" << "untitled" << "разработка" << 0.8;
}

void TestRuleScoring::worked_examples()
{
    QFETCH(QString, app);
    QFETCH(QString, title);
    QFETCH(QString, category);
    QFETCH(double, confidence);
    Fixture fx;
    const Classification c = fx.clf->predict_category(win(app, title));
    QCOMPARE(c.category, category);
    QVERIFY2(close(c.confidence, confidence), qPrintable(QString::number(c.confidence, 'g', 17)));
    QCOMPARE(c.source, Classification::Source::Rules);
}

void TestRuleScoring::linux_application_names_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("category");
    QTest::addColumn<double>("confidence");
    // The default rules name Windows programs; the same programs on Linux have no ".exe".
    QTest::newRow("code") << "code" << "main.py - Visual Studio Code" << "разработка" << 1.0;
    QTest::newRow("Telegram") << "Telegram" << "Telegram" << "общение_личное" << 0.32;
    QTest::newRow("upper .EXE") << "TELEGRAM.EXE" << "Telegram" << "общение_личное" << 0.32;
    // Still a name test, not any substring: "code.exe" is not in "codex".
    QTest::newRow("no loose match") << "codex" << "Some window" << "Разное" << 0.1;
}

void TestRuleScoring::linux_application_names()
{
    worked_examples();
}

void TestRuleScoring::score_parts_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("category");
    QTest::addColumn<double>("confidence");
    const QString base = R"J({"a": {"keywords": ["alpha", "beta"], "apps": ["tool.exe"], "weight": %1, "productive": true %2},
                             "b": {"keywords": [], "apps": [], "weight": 1.0, "productive": false}})J";
    QTest::newRow("app only never decides") << base.arg("1.0", "") << "tool.exe" << "x" << "Разное" << 0.1;
    QTest::newRow("one keyword + app") << base.arg("1.0", "") << "tool.exe" << "alpha" << "a" << 0.8;
    QTest::newRow("two keywords") << base.arg("1.0", "") << "other.exe" << "alpha beta" << "a" << 0.4;
    QTest::newRow("keyword counted once") << base.arg("1.0", "") << "other.exe" << "alpha alpha alpha" << "Разное"
                                          << 0.1;
    QTest::newRow("capped at 1.0") << base.arg("2.0", "") << "tool.exe" << "alpha beta" << "a" << 1.0;
    QTest::newRow("short regex alone decides") << base.arg("1.0", R"J(, "regex": ["#\\d+"])J") << "x.exe" << "PR #7"
                                               << "a" << 0.5;
    QTest::newRow("long regex") << base.arg("1.0", R"J(, "regex": ["PR #(?P<task>\\d+)"])J") << "x.exe" << "PR #7"
                                << "a" << 0.6;
    QTest::newRow("10 chars is short") << base.arg("1.0", R"J(, "regex": ["abcdefghij"])J") << "x.exe" << "abcdefghij"
                                       << "a" << 0.5;
    QTest::newRow("11 chars is long") << base.arg("1.0", R"J(, "regex": ["abcdefghijk"])J") << "x.exe"
                                      << "ABCDEFGHIJK" << "a" << 0.6;
    QTest::newRow("regex adds to keywords") << base.arg("0.5", R"J(, "regex": ["alpha"])J") << "tool.exe" << "alpha"
                                            << "a" << 0.65;
    QTest::newRow("weight 0 never scores") << base.arg("0", R"J(, "regex": ["alpha"])J") << "tool.exe" << "alpha"
                                           << "Разное" << 0.1;
    QTest::newRow("upper-case keyword matches") << R"J({"a": {"keywords": ["GitHub"], "apps": [], "weight": 2.0}})J"
                                                << "x" << "github" << "a" << 0.4;
    QTest::newRow("missing weight is 1.0") << R"J({"a": {"keywords": ["alpha", "beta"], "apps": []}})J" << "x"
                                           << "alpha beta" << "a" << 0.4;
}

void TestRuleScoring::score_parts()
{
    QFETCH(QString, rule);
    QFETCH(QString, app);
    QFETCH(QString, title);
    QFETCH(QString, category);
    QFETCH(double, confidence);
    Fixture fx(rule.toUtf8().constData());
    const Classification c = fx.clf->_predict_with_rules(win(app, title));
    QCOMPARE(c.category, category);
    QVERIFY2(close(c.confidence, confidence), qPrintable(QString::number(c.confidence, 'g', 17)));
}

void TestRuleScoring::ties_go_to_the_earlier_rule()
{
    Fixture fx(R"J({"first": {"keywords": ["same"], "apps": [], "weight": 2.0},
                   "second": {"keywords": ["same"], "apps": [], "weight": 2.0}})J");
    QCOMPARE(fx.clf->predict_category(win("x", "same")).category, QString("first"));
}

void TestRuleScoring::empty_table_falls_back_to_misc()
{
    Fixture fx("{}");
    Classification c = fx.clf->predict_category(win("tool.exe", "#42 something"));
    QCOMPARE(c.category, QString("Разное"));
    QVERIFY(close(c.confidence, 0.1));
    QVERIFY(c.regex_meta.isEmpty());
    // The context adjustment still has the last word.
    c = fx.clf->predict_category(win("chrome.exe", "Lofi - YouTube"));
    QCOMPARE(c.category, QString("видео_развлечения"));
    QVERIFY(close(c.confidence, 0.1));
}

void TestRuleScoring::fallback_picks_only_existing_rules_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("category");
    QTest::addColumn<double>("confidence");
    QTest::newRow("youtube") << "vlc" << "clip - youtube" << "видео_развлечения" << 0.7;
    QTest::newRow("opera") << "opera.exe" << "page" << "браузер_исследования" << 0.6;
    QTest::newRow("intellij") << "idea-intellij" << "page" << "разработка" << 0.8;
    QTest::newRow("powerpoint") << "powerpoint" << "slides" << "работа_офис" << 0.9;
    QTest::newRow("utilities") << "else" << "nothing" << "утилиты" << 0.5;
}

void TestRuleScoring::fallback_picks_only_existing_rules()
{
    QFETCH(QString, app);
    QFETCH(QString, title);
    QFETCH(QString, category);
    QFETCH(double, confidence);
    // Every fallback category exists (with nothing to score), so each row is reachable.
    Fixture fx(R"J({"видео_развлечения": {"keywords": [], "apps": []},
                   "браузер_исследования": {"keywords": [], "apps": []},
                   "разработка": {"keywords": [], "apps": []},
                   "работа_офис": {"keywords": [], "apps": []},
                   "утилиты": {"keywords": [], "apps": []}})J");
    const Classification c = fx.clf->_predict_with_rules(win(app, title));
    QCOMPARE(c.category, category);
    QVERIFY(close(c.confidence, confidence));

    // Without the picked rule the answer is "Разное"; later rows are not tried.
    Fixture only_office(R"J({"работа_офис": {"keywords": [], "apps": []}})J");
    if (category != "работа_офис" && category != "утилиты") {
        const Classification m = only_office.clf->_predict_with_rules(win(app + " excel", title));
        QCOMPARE(m.category, QString("Разное"));
        QVERIFY(close(m.confidence, 0.1));
    }
}

void TestRuleScoring::context_adjustment_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");
    QTest::newRow("chrome youtube learning") << "игры" << "chrome.exe" << "Курс C++ - YouTube" << "видео_обучение";
    QTest::newRow("chrome youtube other") << "браузер_работа" << "Chrome" << "Docs - YouTube" << "видео_развлечения";
    QTest::newRow("firefox youtube is not chrome") << "x" << "firefox.exe" << "YouTube" << "x";
    QTest::newRow("edge document") << "x" << "msedge.exe" << "Таблица продаж" << "браузер_работа";
    QTest::newRow("firefox research") << "x" << "firefox" << "rust - Wikipedia" << "браузер_исследования";
    QTest::newRow("document beats research") << "x" << "firefox" << "github docs" << "браузер_работа";
    QTest::newRow("opera not adjusted") << "x" << "opera.exe" << "docs" << "x";
    QTest::newRow("other app") << "x" << "code.exe" << "docs" << "x";
}

void TestRuleScoring::context_adjustment()
{
    QFETCH(QString, category);
    QFETCH(QString, app);
    QFETCH(QString, title);
    QFETCH(QString, expected);
    QCOMPARE(MLCategoryClassifier::_adjust_category_by_context(category, win(app, title)), expected);
}

void TestRuleScoring::productive_marks()
{
    Fixture fx;
    MLCategoryClassifier &c = *fx.clf;
    QVERIFY(!c.is_productive("Разное"));
    QVERIFY(c.is_productive("чтение"));
    QVERIFY(!c.is_productive("игры"));
    QVERIFY(!c.is_productive("бездействие"));
    QVERIFY(c.delete_rule("чтение"));
    QVERIFY(c.is_productive("чтение")); // built-in list
    QVERIFY(c.add_custom_rule("игры", "steam", "steam.exe", true));
    QVERIFY(c.is_productive("игры"));
    // The mark travels with the prediction.
    QVERIFY(c.predict_category(win("code.exe", "main.py - Visual Studio Code")).productive);
    QVERIFY(!c.predict_category(win("someapp", "x")).productive);
}

void TestRuleScoring::regex_groups_travel_with_the_result()
{
    Fixture fx(R"J({"dev": {"keywords": [], "apps": [], "weight": 1.0,
                           "regex": ["(?P<project>\\w+)\\.py", "#(?P<task>\\d+)"]},
                   "other": {"keywords": ["x"], "apps": [], "weight": 1.0, "regex": ["(?P<task>zzz)"]}})J");
    const Classification c = fx.clf->predict_category(win("code", "parser.py fix #42"));
    QCOMPARE(c.category, QString("dev"));
    QVERIFY(close(c.confidence, 1.0)); // 0.5 + 0.6 (the second pattern is 14 characters)
    QCOMPARE(c.regex_project(), QString("parser"));
    QCOMPARE(c.regex_task(), QString("42"));
    QVERIFY(!c.regex_meta.contains("other"));
    const Classification none = fx.clf->predict_category(win("code", "nothing here"));
    QVERIFY(none.regex_meta.isEmpty());
    QCOMPARE(none.regex_project(), QString());
}

namespace {

// A learnt model that answers one fixed pair.
class FixedModel : public LearntCategoryModel
{
public:
    FixedModel(QString category, double confidence, bool trained = true)
        : category_(std::move(category)), confidence_(confidence), trained_(trained)
    {
    }
    bool is_trained() const override { return trained_; }
    std::pair<QString, double> predict(const ClassifierInput &) const override { return {category_, confidence_}; }

private:
    QString category_;
    double confidence_;
    bool trained_;
};

} // namespace

void TestRuleScoring::learnt_model_decides_above_0_6_data()
{
    QTest::addColumn<QString>("model_category");
    QTest::addColumn<double>("model_confidence");
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("category");
    QTest::addColumn<double>("confidence");
    QTest::addColumn<bool>("learnt");
    QTest::newRow("0.6 goes to the rules") << "игры" << 0.6 << "code.exe" << "main.py - Visual Studio Code"
                                           << "разработка" << 1.0 << false;
    QTest::newRow("0.61 stands") << "игры" << 0.61 << "code.exe" << "main.py - Visual Studio Code" << "игры" << 0.61
                                 << true;
    QTest::newRow("no class goes to the rules") << "" << 0.9 << "telegram.exe" << "Telegram" << "общение_личное"
                                                << 0.32 << false;
    QTest::newRow("adjustment still applies") << "браузер_работа" << 0.9 << "chrome.exe" << "Lofi - YouTube"
                                              << "видео_развлечения" << 0.9 << true;
}

void TestRuleScoring::learnt_model_decides_above_0_6()
{
    QFETCH(QString, model_category);
    QFETCH(double, model_confidence);
    QFETCH(QString, app);
    QFETCH(QString, title);
    QFETCH(QString, category);
    QFETCH(double, confidence);
    QFETCH(bool, learnt);
    Fixture fx;
    fx.clf->set_learnt_model(std::make_shared<FixedModel>(model_category, model_confidence), true);
    QVERIFY(fx.clf->use_ml() && fx.clf->ml_loaded());
    const Classification c = fx.clf->predict_category(win(app, title));
    QCOMPARE(c.category, category);
    QVERIFY(close(c.confidence, confidence));
    QCOMPARE(c.source == Classification::Source::Learnt, learnt);
    QCOMPARE(c.productive, fx.clf->is_productive(category));
}

void TestRuleScoring::no_model_until_one_is_put_in_force()
{
    Fixture fx(R"J({"dev": {"keywords": [], "apps": [], "regex": ["#(?P<task>\\d+)"]}})J");
    MLCategoryClassifier &c = *fx.clf;
    QVERIFY(!c.use_ml() && !c.ml_loaded() && !c.learnt_model());
    QCOMPARE(c.initialize_ml(), std::make_pair(false, QString("⚠️ Файл модели не найден")));
    QVERIFY(!c.use_ml() && !c.ml_loaded());
    // A loaded but untrained model is never consulted.
    c.set_learnt_model(std::make_shared<FixedModel>("dev", 0.99, false), true);
    QVERIFY(c.ml_loaded() && !c.use_ml());
    QCOMPARE(c.predict_category(win("x", "nothing")).category, QString("Разное"));
    // When the model decides, the groups still come from this window's patterns.
    c.set_learnt_model(std::make_shared<FixedModel>("dev", 0.99), true);
    const Classification hit = c.predict_category(win("x", "PR #17"));
    QCOMPARE(hit.source, Classification::Source::Learnt);
    QCOMPARE(hit.regex_task(), QString("17"));
    QVERIFY(c.predict_category(win("x", "no number")).regex_meta.isEmpty());
}

QTEST_GUILESS_MAIN(TestRuleScoring)
#include "test_rule_scoring.moc"
