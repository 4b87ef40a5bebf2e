#include "core/classifier.h"
#include "support/log_capture.h"
#include "support/temp_appdata.h"
#include "support/test_files.h"

#include <QtTest>

#include <cmath>

// Pattern rules: scoring, named groups, the cache, validation and bounded matching.
class TestClassifierRegex : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void examples_on_their_help_titles_data();
    void examples_on_their_help_titles();
    void scoring_and_groups_data();
    void scoring_and_groups();
    void cache_compiles_once_and_forgets_on_invalidate();
    void validate_regex_messages_data();
    void validate_regex_messages();
    void runaway_pattern_is_cut_off();
    void required_literal_reading_data();
    void required_literal_reading();
    void literal_is_in_every_match();
};

namespace {

RuleTable table(const char *json)
{
    std::vector<std::pair<QString, QString>> rejected;
    RuleTable t = RuleTable::from_json(nlohmann::ordered_json::parse(json), &rejected);
    if (!rejected.empty())
        qWarning() << "rejected" << rejected.front().first << rejected.front().second;
    return t;
}

const RegexExample &example(const QString &name)
{
    for (const RegexExample &e : REGEX_EXAMPLES)
        if (e.name == name)
            return e;
    qFatal("no example");
}

} // namespace

void TestClassifierRegex::examples_on_their_help_titles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("task");
    QTest::newRow("py") << "Имя файла .py → проект" << "parser.py - VS Code" << "parser" << "";
    QTest::newRow("jira") << "Номер Jira/Linear задачи" << "FRONT-404: Поправить верстку" << "" << "FRONT-404";
    QTest::newRow("jira ignores case") << "Номер Jira/Linear задачи" << "fix-12 and FRONT-404" << "" << "fix-12";
    // The greedy group takes everything before the last dash.
    QTest::newRow("vs code") << "VS Code: проект из пути" << "main.py - новый_сайт - Visual Studio Code"
                             << "main.py - новый_сайт" << "";
    QTest::newRow("meeting") << "Встреча в Teams/Zoom" << "Созвон с отделом продаж" << "" << "отделом продаж";
    QTest::newRow("file") << "Любой файл с расширением" << "отчет_за_май.xlsx - Excel" << "" << "отчет_за_май.xlsx";
    QTest::newRow("figma") << "Figma: имя проекта" << "Редизайн админки – Figma" << "Редизайн админки" << "";
    QTest::newRow("notion") << "Notion: имя страницы" << "План на 3 квартал | Notion" << "" << "План на 3 квартал";
    QTest::newRow("pr") << "GitHub/GitLab PR номер" << "Исправление ошибки входа #42" << "" << "42";
}

void TestClassifierRegex::examples_on_their_help_titles()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, project);
    QFETCH(QString, task);
    QCOMPARE(REGEX_EXAMPLES.size(), 8);
    const RegexExample &e = example(name);
    QCOMPARE(e.help.count('\n'), 1);
    nlohmann::ordered_json rules = {{"r", {{"keywords", nlohmann::ordered_json::array()},
                                           {"apps", nlohmann::ordered_json::array()},
                                           {"weight", 1.0},
                                           {"regex", {e.pattern.toStdString()}}}}};
    const RegexScores s = apply_regex_rules(title, RuleTable::from_json(rules));
    QVERIFY(s.scores.contains("r"));
    const RegexGroups g = s.groups.value("r");
    QCOMPARE(g.project.value_or(QString()), project);
    QCOMPARE(g.task.value_or(QString()), task);
    // Each example's help text shows its own title.
    if (!QTest::currentDataTag() || QString(QTest::currentDataTag()) != "jira ignores case")
        QVERIFY2(e.help.contains("'" + title + "'"), qPrintable(e.help));
}

void TestClassifierRegex::scoring_and_groups_data()
{
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("score"); // 0: not listed
    QTest::addColumn<QString>("project"); // "-": field absent
    QTest::addColumn<QString>("task");
    QTest::newRow("pr 14 chars") << QByteArray(R"J({"r": {"keywords": [], "apps": [], "weight": 1.0, "regex": ["#(?P<task>\\d+)"]}})J")
                                 << "Исправление ошибки входа #42" << 0.6 << "-" << "42";
    QTest::newRow("counted once per title") << QByteArray(R"J({"r": {"keywords": [], "apps": [], "weight": 1.0, "regex": ["\\d"]}})J")
                                            << "1 2 3 4" << 0.5 << "-" << "-";
    QTest::newRow("later pattern overwrites its field only")
        << QByteArray(R"J({"r": {"keywords": [], "apps": [], "weight": 1.0,
                          "regex": ["(?P<project>A)(?P<task>T)", "(?P<project>B)"]}})J")
        << "AT B" << 1.2 << "B" << "T";
    QTest::newRow("white space group sets an empty field")
        << QByteArray(R"J({"r": {"keywords": [], "apps": [], "weight": 1.0, "regex": ["x(?P<task>\\s+)y"]}})J")
        << "x   y" << 0.6 << "-" << "";
    QTest::newRow("group not taking part sets nothing")
        << QByteArray(R"J({"r": {"keywords": [], "apps": [], "weight": 1.0, "regex": ["a(?P<task>b)?|c"]}})J")
        << "c" << 0.6 << "-" << "-";
    QTest::newRow("empty group sets nothing")
        << QByteArray(R"J({"r": {"keywords": [], "apps": [], "weight": 1.0, "regex": ["a(?P<task>b*)"]}})J")
        << "a" << 0.6 << "-" << "-";
    QTest::newRow("weight 0") << QByteArray(R"J({"бездействие": {"keywords": [], "apps": [], "weight": 0.0, "regex": ["(?P<task>.+)"]}})J")
                              << "anything" << 0.0 << "-" << "-";
    QTest::newRow("no weight is 1.0") << QByteArray(R"J({"r": {"keywords": [], "apps": [], "regex": ["abc"]}})J")
                                      << "xabcx" << 0.5 << "-" << "-";
    QTest::newRow("half weight") << QByteArray(R"J({"r": {"keywords": [], "apps": [], "weight": 0.5, "regex": ["abcdefghijk"]}})J")
                                 << "abcdefghijk" << 0.3 << "-" << "-";
    QTest::newRow("cyrillic ignores case") << QByteArray(R"J({"r": {"keywords": [], "apps": [], "weight": 1.0, "regex": ["(?P<project>проект)"]}})J")
                                           << "ПРОЕКТ Альфа" << 0.6 << "ПРОЕКТ" << "-";
    QTest::newRow("unicode digits and words") << QByteArray(R"J({"r": {"keywords": [], "apps": [], "weight": 1.0, "regex": ["(?P<task>\\d+)", "^(?P<project>\\w+)"]}})J")
                                              << "Задача ٤٢" << 1.2 << "Задача" << "٤٢";
    QTest::newRow("no match") << QByteArray(R"J({"r": {"keywords": [], "apps": [], "weight": 1.0, "regex": ["zzz"]}})J")
                              << "abc" << 0.0 << "-" << "-";
    QTest::newRow("anchor at start of title") << QByteArray(R"J({"r": {"keywords": [], "apps": [], "weight": 1.0, "regex": ["^b"]}})J")
                                              << "ab" << 0.0 << "-" << "-";
}

void TestClassifierRegex::scoring_and_groups()
{
    QFETCH(QByteArray, rules);
    QFETCH(QString, title);
    QFETCH(double, score);
    QFETCH(QString, project);
    QFETCH(QString, task);
    const RuleTable t = table(rules.constData());
    QCOMPARE(t.size(), 1);
    const RegexScores s = apply_regex_rules(title, t);
    const QString name = t.names().first();
    if (score == 0.0) {
        QVERIFY(s.scores.isEmpty());
        QVERIFY(s.groups.isEmpty());
        return;
    }
    QVERIFY(std::fabs(s.scores.value(name) - score) < 1e-9);
    const RegexGroups g = s.groups.value(name);
    QCOMPARE(g.project.has_value(), project != "-");
    QCOMPARE(g.task.has_value(), task != "-");
    if (g.project)
        QCOMPARE(*g.project, project);
    if (g.task)
        QCOMPARE(*g.task, task);
    QCOMPARE(s.groups.contains(name), !g.empty());
}

void TestClassifierRegex::cache_compiles_once_and_forgets_on_invalidate()
{
    RegexCache cache;
    const auto a = cache.get("(?P<task>x\\d)");
    QVERIFY(a);
    QCOMPARE(cache.get("(?P<task>x\\d)"), a);
    QCOMPARE(cache.size(), 1);
    cache.invalidate("(?P<task>x\\d)");
    cache.invalidate("never stored"); // no error
    QCOMPARE(cache.size(), 0);
    const auto b = cache.get("(?P<task>x\\d)");
    QVERIFY(b && b != a);
    QCOMPARE(b->pattern(), a->pattern());

    LogCapture log;
    QString error;
    QVERIFY(!cache.get("(unclosed", &error));
    QVERIFY(!cache.get("(unclosed"));
    QCOMPARE(cache.size(), 1); // rejected patterns are not kept...
    const QStringList warnings = log.matching("WARNING | RegexCache: неверный паттерн '(unclosed': ");
    QCOMPARE(warnings.size(), 2); // ...so each use warns again
    QVERIFY(warnings[0].endsWith(error));
}

void TestClassifierRegex::validate_regex_messages_data()
{
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty list") << QStringList() << true << "";
    QTest::newRow("blank lines") << QStringList({"", "   ", "\t"}) << true << "";
    QTest::newRow("examples") << QStringList({REGEX_EXAMPLES[0].pattern, REGEX_EXAMPLES[3].pattern}) << true << "";
    QTest::newRow("unbalanced") << QStringList({"ok", "(a", "[b"}) << false << "Ошибка в паттерне «(a»:\n";
    QTest::newRow("untrimmed in message") << QStringList({"  a)"}) << false << "Ошибка в паттерне «  a)»:\n";
    QTest::newRow("bad group name") << QStringList({"(?P<1x>a)"}) << false << "Ошибка в паттерне «(?P<1x>a)»:\n";
    QTest::newRow("unknown escape class") << QStringList({"[z-a]"}) << false << "Ошибка в паттерне «[z-a]»:\n";
}

void TestClassifierRegex::validate_regex_messages()
{
    QFETCH(QStringList, patterns);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    const auto [valid, text] = validate_regex(patterns);
    QCOMPARE(valid, ok);
    if (ok) {
        QCOMPARE(text, QString());
        return;
    }
    QVERIFY2(text.startsWith(message), qPrintable(text));
    QVERIFY(text.size() > message.size()); // the engine's description follows
}

void TestClassifierRegex::runaway_pattern_is_cut_off()
{
    // A pattern that backtracks exponentially compiles (so the editor takes
    // it), but a search on it stops at the work limit instead of hanging.
    TempAppData env;
    const QString path = QDir(env.root()).filePath("rules.json");
    QVERIFY(write_bytes(path, R"J({"bomb": {"keywords": [], "apps": [], "weight": 1.0, "regex": ["^(a+)+$", "(\\w+\\s?)+$"]},
                    "dev": {"keywords": ["code"], "apps": ["code.exe"], "weight": 1.0}})J"));
    MLCategoryClassifier clf(path);
    QCOMPARE(clf.category_patterns()->size(), 2);
    LogCapture log;
    const QString title = QString(40, 'a') + "! code " + QString(40, 'x') + "!";
    const Classification c = clf.predict_category({"code.exe", title, std::nullopt});
    QCOMPARE(c.category, QString("dev")); // the other rules still decide
    QCOMPARE(log.matching("слишком долгий перебор").size(), 2);

    const auto re = compile_rule_pattern("^(a+)+$");
    const PcreRegex::Match m = re->search(QString(40, 'a') + "!");
    QVERIFY(m.aborted);
    QVERIFY(!m.matched);
    // The same pattern still matches where it can.
    QVERIFY(re->search("aaaa").matched);
}

void TestClassifierRegex::required_literal_reading_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("literal");
    QTest::newRow("plain") << "Notion" << "notion";
    QTest::newRow("longest run") << "ab\\d+Portal" << "portal";
    QTest::newRow("inside named group") << "(?P<task>PRJ7-\\d+)" << "prj7-";
    QTest::newRow("inside non-capturing") << "(?:Client Portal)+" << "client portal";
    QTest::newRow("optional group") << "(?:Portal)?x" << "";
    QTest::newRow("starred group") << "(?:Portal)*" << "";
    QTest::newRow("counted group") << "(?:Portal){0,2}" << "";
    QTest::newRow("quantified last char") << "Portals?" << "portal";
    QTest::newRow("counted last char") << "abcd{0,3}" << "abc";
    QTest::newRow("escaped punctuation") << "main\\.py" << "main.py";
    QTest::newRow("top alternation") << "Teams|Zoom" << "";
    QTest::newRow("alternation inside group") << "(?:a|b)Figma" << "figma";
    QTest::newRow("alternation in group only") << "(?:Figma|Sketch)" << "";
    QTest::newRow("look-ahead skipped") << "(?=Figma)x" << "";
    QTest::newRow("look-behind skipped") << "(?<=Figma)x" << "";
    QTest::newRow("sets break runs") << "ab[cd]ef" << "ab";
    QTest::newRow("dot breaks runs") << "abc.de" << "abc";
    QTest::newRow("unicode property gives up") << "\\p{L}+Portal" << "";
    QTest::newRow("hex escape gives up") << "\\x{41}Portal" << "";
    QTest::newRow("back-reference gives up") << "(a)\\1Portal" << "";
    QTest::newRow("extended mode gives up") << "(?x) a b c" << "";
    QTest::newRow("quoting gives up") << "\\QPortal\\E" << "";
    QTest::newRow("verbs give up") << "(*UCP)Portal" << "";
    QTest::newRow("posix class gives up") << "[[:alpha:]]Portal" << "";
    QTest::newRow("cyrillic folded") << "(?i)Встреча" << "встреча";
    QTest::newRow("single char too short") << "#(?P<task>\\d+)" << "";
    QTest::newRow("examples: vs code") << REGEX_EXAMPLES[2].pattern << "visual studio code";
    QTest::newRow("examples: notion") << REGEX_EXAMPLES[6].pattern << "notion";
}

void TestClassifierRegex::required_literal_reading()
{
    QFETCH(QString, pattern);
    QFETCH(QString, literal);
    QVERIFY(compile_rule_pattern(pattern));
    QCOMPARE(required_literal(pattern), literal);
}

void TestClassifierRegex::literal_is_in_every_match()
{
    // Titles are skipped when they lack the literal, so a wrong literal would
    // lose real matches. Every match below must contain its pattern's literal.
    QStringList patterns;
    for (const RegexExample &e : REGEX_EXAMPLES)
        patterns << e.pattern;
    patterns << "Portals?" << "(?:Client Portal)+x" << "abcd{0,3}" << "(?P<task>PRJ7-\\d+)" << "main\\.py"
             << "(?:a|b)Figma" << "KELVIN" << "straße" << "ΣΊΣΥΦΟΣ";
    const QStringList titles = {
        "parser.py - VS Code", "FRONT-404: x", "main.py - новый_сайт - Visual Studio Code", "Созвон с отделом",
        "отчет.xlsx - Excel", "Редизайн – Figma", "План | Notion", "#42", "portal", "PORTALS", "client portalx",
        "abc", "ABCDDD", "prj7-12", "MAIN.PY", "bFIGMA", "\u212Aelvin", "STRASSE Straße", "σίσυφος", "ſtraße"};
    int matches = 0;
    for (const QString &pattern : patterns) {
        const auto re = compile_rule_pattern(pattern);
        const QString literal = required_literal(pattern);
        for (const QString &title : titles) {
            if (!re->search(title).matched)
                continue;
            ++matches;
            QVERIFY2(title.toCaseFolded().contains(literal), qPrintable(pattern + " / " + title));
        }
    }
    QVERIFY(matches > 15);
}

QTEST_GUILESS_MAIN(TestClassifierRegex)
#include "test_classifier_regex.moc"
