// The rules table and the rules editor on real files: every action is read
// back from rules.json, the database and config.json.
#include "core/classifier.h"
#include "core/classifier_regex.h"
#include "core/data_manager.h"
#include "support/recording_shell.h"
#include "support/rules_page_fixture.h"
#include "support/scripted_prompter.h"
#include "support/test_files.h"
#include "support/widget_lookup.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/pages/rules_editor.h"
#include "ui/pages/rules_page.h"
#include "ui/theme.h"
#include "utils/config_manager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

using json = nlohmann::ordered_json;

namespace {

enum { NAME, KEYWORDS, APPS, REGEX, PRODUCTIVE };

struct Editor : RulesPageWindow
{
    explicit Editor(std::function<void(ConfigManager &)> configure = {}) : RulesPageWindow(std::move(configure))
    {
        load_editor_rules();
    }
    RulesEditor *editor() const { return page()->editor(); }
    QLineEdit *name() const { return named<QLineEdit>("input_cat_name"); }
    QLineEdit *keywords() const { return named<QLineEdit>("input_keywords"); }
    QLineEdit *apps() const { return named<QLineEdit>("input_apps"); }
    QCheckBox *productive() const { return named<QCheckBox>("chk_productive"); }
    QTextEdit *regex() const { return named<QTextEdit>("input_regex"); }
    QComboBox *examples() const { return named<QComboBox>("combo_regex_examples"); }
    QPushButton *button(const QString &text) const
    {
        if (QPushButton *b = button_with_text(page_widget(), text))
            return b;
        qFatal("no button %s", qPrintable(text));
    }
    void save() { button(QStringLiteral("Сохранить"))->click(); }
    void fill(const QString &n, const QString &k, const QString &a, bool p, const QString &r)
    {
        name()->setText(n);
        keywords()->setText(k);
        apps()->setText(a);
        productive()->setChecked(p);
        regex()->setPlainText(r);
    }
    QStringList rule_names() const
    {
        const json rules = rules_json();
        QStringList names;
        for (auto it = rules.begin(); it != rules.end(); ++it)
            names << QString::fromStdString(it.key());
        return names;
    }
    bool editor_empty() const
    {
        return name()->text().isEmpty() && keywords()->text().isEmpty() && apps()->text().isEmpty()
               && !productive()->isChecked() && regex()->toPlainText().isEmpty()
               && !editor()->current_editing_rule() && table()->selectedItems().isEmpty();
    }
};

QStringList keys_of(const json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

const QStringList kEditorRules = {"разработка", "общение", "работа", "музыка", "бездействие"};

} // namespace

class TestRulesEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void table_shows_every_rule();
    void new_rule_is_stored_as_the_classifier_reads_it();
    void edit_in_place_keeps_place_and_weight();
    void rename_carries_history_limit_and_deep_work();
    void rename_onto_another_rule_asks_first_data();
    void rename_onto_another_rule_asks_first();
    void refused_saves_keep_the_editor_data();
    void refused_saves_keep_the_editor();
    void delete_asks_and_keeps_history_data();
    void delete_asks_and_keeps_history();
    void clear_returns_to_a_new_rule();
    void only_a_click_loads_a_rule();
    void examples_are_appended_as_plain_lines();
};

void TestRulesEditor::table_shows_every_rule()
{
    Editor e;
    QCOMPARE(e.column(NAME), kEditorRules);
    QCOMPARE(e.column(KEYWORDS).at(0), QStringLiteral("visual studio, github, pull request"));
    QCOMPARE(e.column(APPS).at(2), QStringLiteral("excel.exe, winword.exe"));
    // Two of the three patterns, nothing to say there are more.
    QCOMPARE(e.column(REGEX).at(0), QStringLiteral("(?P<project>\\w+)\\.py\\s*[-–] | (?P<task>[A-Z]+-\\d+)"));
    QCOMPARE(e.column(REGEX).at(1), QString());
    // No productive mark reads "Нет", in the colour of unproductive time.
    QCOMPARE(e.column(PRODUCTIVE), (QStringList{"Да", "Нет", "Да", "Нет", "Нет"}));
    const ColorTable &colors = e.context->colors();
    QCOMPARE(e.table()->item(0, PRODUCTIVE)->foreground().color(), QColor(colors.success));
    QCOMPARE(e.table()->item(3, PRODUCTIVE)->foreground().color(), QColor(colors.error));
    QVERIFY(e.table()->item(3, PRODUCTIVE)->font().bold());
    QCOMPARE(e.table()->horizontalHeaderItem(4)->text(), QStringLiteral("Продуктивно"));

    // The marks take the colours of each look switched to.
    for (int i = 0; i < 2; ++i) {
        const bool was_dark = e.context->is_dark();
        e.window->toggle_theme();
        QCOMPARE(e.context->is_dark(), !was_dark);
        const ColorTable &look = was_dark ? ThemeColors::LIGHT : ThemeColors::DARK;
        QCOMPARE(e.table()->item(0, PRODUCTIVE)->foreground().color(), QColor(look.success));
        QCOMPARE(e.table()->item(1, PRODUCTIVE)->foreground().color(), QColor(look.error));
        QCOMPARE(e.table()->item(3, PRODUCTIVE)->foreground().color(), QColor(look.error));
    }
}

void TestRulesEditor::new_rule_is_stored_as_the_classifier_reads_it()
{
    Editor e;
    e.fill(QStringLiteral("  Учёба "), QStringLiteral(" Курс, ЛЕКЦИЯ ,, "), QStringLiteral("Anki.exe , kindle.exe"),
           true, QStringLiteral("\n(?P<task>\\d+)\n\n  #\\w+  \nfoo\n"));
    e.save();

    const json rule = e.rules_json()["Учёба"];
    QCOMPARE(e.rule_names(), kEditorRules + QStringList{"Учёба"});
    QCOMPARE(keys_of(rule), (QStringList{"keywords", "apps", "regex", "productive", "weight"}));
    QCOMPARE(rule["keywords"], json({"курс", "лекция"}));
    QCOMPARE(rule["apps"], json({"anki.exe", "kindle.exe"}));
    QCOMPARE(rule["regex"], json({"(?P<task>\\d+)", "#\\w+", "foo"}));
    QCOMPARE(rule["productive"], json(true));
    QVERIFY(e.rules_bytes().contains("\"weight\": 1.0"));
    // The new rule classifies at once and shows last.
    QVERIFY(e.classifier->category_patterns()->contains(QStringLiteral("Учёба")));
    QCOMPARE(e.column(NAME).last(), QStringLiteral("Учёба"));
    QCOMPARE(e.column(REGEX).last(), QStringLiteral("(?P<task>\\d+) | #\\w+"));
    QCOMPARE(e.shell().log_lines.last(), QStringLiteral("Правило сохранено: Учёба"));
    QVERIFY(e.editor_empty());

    // Without patterns a rule stores an empty list.
    e.fill(QStringLiteral("Почта"), QStringLiteral("outlook"), QString(), false, QStringLiteral("  \n "));
    e.save();
    QCOMPARE(e.rules_json()["Почта"]["regex"], json::array());
    QVERIFY(e.script().asked.empty());
}

void TestRulesEditor::edit_in_place_keeps_place_and_weight()
{
    Editor e;
    e.add_session(QStringLiteral("общение"), QStringLiteral("2024-03-04T10:00:00"));
    e.click_row(1);
    QCOMPARE(e.editor()->current_editing_rule(), std::optional<QString>(QStringLiteral("общение")));
    e.keywords()->setText(QStringLiteral("telegram, slack, discord"));
    e.productive()->setChecked(true);
    e.save();

    QCOMPARE(e.rule_names(), kEditorRules);
    const json rule = e.rules_json()["общение"];
    QCOMPARE(rule["keywords"], json({"telegram", "slack", "discord"}));
    QCOMPARE(rule["productive"], json(true));
    QVERIFY2(e.rules_bytes().contains("\"weight\": 0.8"), e.rules_bytes().constData());
    QCOMPARE(e.column(KEYWORDS).at(1), QStringLiteral("telegram, slack, discord"));
    QCOMPARE(e.stored_sessions(QStringLiteral("общение")), 1);
    QVERIFY(e.editor_empty());

    // A rule of that name, saved with no row clicked, is replaced too.
    e.fill(QStringLiteral("работа"), QStringLiteral("word"), QString(), false, QString());
    e.save();
    QCOMPARE(e.rule_names(), kEditorRules);
    QVERIFY(e.rules_bytes().contains("\"weight\": 1.25"));
    QCOMPARE(e.rules_json()["работа"]["keywords"], json({"word"}));
}

void TestRulesEditor::rename_carries_history_limit_and_deep_work()
{
    Editor e([](ConfigManager &c) {
        c.set_category_limits(json{{"работа", {{"limit_min", 120}, {"days", {0, 1, 2}}, {"all_day", true}}},
                                   {"общение", {{"limit_min", 30}, {"days", {0}}, {"all_day", true}}}});
        c.set_deep_work_categories(json{"работа", "разработка"});
    });
    e.add_session(QStringLiteral("работа"), QStringLiteral("2024-03-04T10:00:00"));
    e.add_session(QStringLiteral("работа"), QStringLiteral("2024-03-04T11:00:00"));
    // Still in the write buffer: renamed all the same.
    e.add_session(QStringLiteral("работа"), QStringLiteral("2024-03-04T12:00:00"), false);
    e.add_session(QStringLiteral("общение"), QStringLiteral("2024-03-04T13:00:00"), false);
    QVERIFY(e.storage->buffered_count() == 2);
    QStringList changed;
    auto subscription = e.config->change_listeners().subscribe(
        [&](const std::string &key) { changed << QString::fromStdString(key); });

    e.click_row(e.row_of(QStringLiteral("работа")));
    e.name()->setText(QStringLiteral("офис"));
    e.save();

    QVERIFY(e.script().asked.empty());
    QCOMPARE(e.rule_names(), (QStringList{"разработка", "общение", "музыка", "бездействие", "офис"}));
    QVERIFY(e.rules_bytes().contains("\"weight\": 1.25"));
    QCOMPARE(e.column(NAME).last(), QStringLiteral("офис"));
    QCOMPARE(e.stored_sessions(QStringLiteral("работа")), 0);
    QCOMPARE(e.stored_sessions(QStringLiteral("офис")), 3);
    QCOMPARE(e.stored_sessions(QStringLiteral("общение")), 1);
    const json config = e.config_json();
    QCOMPARE(keys_of(config["category_limits"]), (QStringList{"общение", "офис"}));
    QCOMPARE(config["category_limits"]["офис"]["limit_min"], json(120));
    QCOMPARE(config["deep_work_categories"], json({"офис", "разработка"}));
    // Both settings in one write, each announced once.
    QCOMPARE(changed, (QStringList{"category_limits", "deep_work_categories"}));
    QCOMPARE(e.shell().log_lines.last(), QStringLiteral("Правило сохранено: офис"));
}

void TestRulesEditor::rename_onto_another_rule_asks_first_data()
{
    QTest::addColumn<bool>("agree");
    QTest::newRow("No changes nothing") << false;
    QTest::newRow("Yes replaces and merges") << true;
}

void TestRulesEditor::rename_onto_another_rule_asks_first()
{
    QFETCH(bool, agree);
    Editor e([](ConfigManager &c) {
        c.set_category_limits(json{{"работа", {{"limit_min", 120}, {"days", {0}}, {"all_day", true}}},
                                   {"общение", {{"limit_min", 30}, {"days", {0}}, {"all_day", true}}}});
    });
    e.add_session(QStringLiteral("работа"), QStringLiteral("2024-03-04T10:00:00"));
    e.add_session(QStringLiteral("общение"), QStringLiteral("2024-03-04T11:00:00"));
    const QByteArray rules_before = e.rules_bytes();
    const QByteArray config_before = read_bytes(e.config->config_path());

    e.click_row(e.row_of(QStringLiteral("работа")));
    e.name()->setText(QStringLiteral("общение"));
    e.script().answer_button(agree ? QMessageBox::Yes : QMessageBox::No);
    e.save();

    const auto asked = e.script().asked_of(QStringLiteral("question"));
    QCOMPARE(asked.size(), std::size_t(1));
    QCOMPARE(asked[0].title, QStringLiteral("Переименование"));
    QVERIFY2(asked[0].text.contains(QStringLiteral("«общение» уже есть")), qPrintable(asked[0].text));
    if (!agree) {
        QCOMPARE(e.rules_bytes(), rules_before);
        QCOMPARE(read_bytes(e.config->config_path()), config_before);
        QCOMPARE(e.stored_sessions(QStringLiteral("работа")), 1);
        QCOMPARE(e.stored_sessions(QStringLiteral("общение")), 1);
        // The editor keeps what the user typed, and the rule being edited.
        QCOMPARE(e.name()->text(), QStringLiteral("общение"));
        QCOMPARE(e.editor()->current_editing_rule(), std::optional<QString>(QStringLiteral("работа")));
        QVERIFY(e.shell().log_lines.filter(QStringLiteral("Правило сохранено")).isEmpty());
        return;
    }
    // The other rule's place, the renamed rule's weight and record.
    QCOMPARE(e.rule_names(), (QStringList{"разработка", "общение", "музыка", "бездействие"}));
    QCOMPARE(e.rules_json()["общение"]["keywords"], json({"отчёт", "excel"}));
    QVERIFY(e.rules_bytes().contains("\"weight\": 1.25"));
    QCOMPARE(e.stored_sessions(QStringLiteral("общение")), 2);
    const json limits = e.config_json()["category_limits"];
    QCOMPARE(keys_of(limits), QStringList{"общение"});
    QCOMPARE(limits["общение"]["limit_min"], json(120));
    QVERIFY(e.editor_empty());
}

void TestRulesEditor::refused_saves_keep_the_editor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<bool>("unwritable");
    QTest::addColumn<QString>("title"); // empty: nothing is shown
    QTest::addColumn<QString>("message");
    QTest::newRow("pattern refused as typed") << "учёба" << "ok\na)" << false << "Ошибка Regex"
                                              << "Ошибка в паттерне «a)»:\n";
    // Valid as typed ("\ " is an escaped blank), refused once trimmed.
    QTest::newRow("pattern refused once trimmed") << "учёба" << "abc\\ \nxyz" << false << "Ошибка"
                                                  << "Ошибка в паттерне «abc\\»:\n";
    QTest::newRow("rules file cannot be written") << "учёба" << "" << true << "Ошибка"
                                                  << "Не удалось сохранить правила: ";
    QTest::newRow("empty name") << "   " << "" << false << "" << "";
    // The pattern check comes first.
    QTest::newRow("empty name and a bad pattern") << "" << "(" << false << "Ошибка Regex" << "Ошибка в паттерне «(»";
}

void TestRulesEditor::refused_saves_keep_the_editor()
{
    QFETCH(QString, name);
    QFETCH(QString, patterns);
    QFETCH(bool, unwritable);
    QFETCH(QString, title);
    QFETCH(QString, message);
    Editor e;
    const QString rules_file = e.classifier->rules_file();
    const QByteArray before = e.rules_bytes();
    if (unwritable) {
        // A folder in the file's place: the write (temporary file and rename) fails.
        QVERIFY(QFile::remove(rules_file));
        QVERIFY(QDir().mkpath(rules_file));
    }
    e.fill(name, QStringLiteral("лекция"), QStringLiteral("anki.exe"), true, patterns);
    e.save();

    if (title.isEmpty()) {
        QVERIFY(e.script().asked.empty());
    } else {
        const auto shown = e.script().asked_of(QStringLiteral("warning"));
        QCOMPARE(shown.size(), std::size_t(1));
        QCOMPARE(shown[0].title, title);
        QVERIFY2(shown[0].text.startsWith(message), qPrintable(shown[0].text));
    }
    if (!unwritable)
        QCOMPARE(e.rules_bytes(), before);
    QCOMPARE(e.classifier->category_patterns()->names(), kEditorRules);
    QCOMPARE(e.name()->text(), name);
    QCOMPARE(e.regex()->toPlainText(), patterns);
    QVERIFY(e.shell().log_lines.filter(QStringLiteral("Правило сохранено")).isEmpty());
}

void TestRulesEditor::delete_asks_and_keeps_history_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer"); // -1: no question
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Yes deletes") << "работа" << int(QMessageBox::Yes) << true;
    QTest::newRow("No keeps") << "работа" << int(QMessageBox::No) << false;
    QTest::newRow("blanks around the name find no rule") << " работа " << int(QMessageBox::Yes) << false;
    QTest::newRow("an unknown name") << "нет такого" << int(QMessageBox::Yes) << false;
    QTest::newRow("an empty name asks nothing") << "" << -1 << false;
}

void TestRulesEditor::delete_asks_and_keeps_history()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    Editor e([](ConfigManager &c) {
        c.set_category_limits(json{{"работа", {{"limit_min", 120}, {"days", {0}}, {"all_day", true}}}});
    });
    e.add_session(QStringLiteral("работа"), QStringLiteral("2024-03-04T10:00:00"));
    const QByteArray before = e.rules_bytes();
    e.name()->setText(typed);
    if (answer >= 0)
        e.script().answer_button(QMessageBox::StandardButton(answer));
    e.button(QStringLiteral("Удалить"))->click();

    const auto asked = e.script().asked_of(QStringLiteral("question"));
    QCOMPARE(asked.size(), std::size_t(answer >= 0 ? 1 : 0));
    if (answer >= 0) {
        QCOMPARE(asked[0].title, QStringLiteral("Удаление"));
        QCOMPARE(asked[0].text, QStringLiteral("Удалить правило '") + typed
                                    + QStringLiteral("'?\n\nВнимание: история активности по этой категории "
                                                     "останется в базе данных."));
    }
    // No other box: an unknown name is no failure.
    QCOMPARE(e.script().asked.size(), std::size_t(answer >= 0 ? 1 : 0));
    if (deleted) {
        QCOMPARE(e.rule_names(), (QStringList{"разработка", "общение", "музыка", "бездействие"}));
        QVERIFY(!e.column(NAME).contains(QStringLiteral("работа")));
        QCOMPARE(e.shell().log_lines.last(), QStringLiteral("Правило удалено: работа"));
        QVERIFY(e.editor_empty());
    } else {
        QCOMPARE(e.rules_bytes(), before);
        QCOMPARE(e.name()->text(), typed);
    }
    // The history and the limit stay.
    QCOMPARE(e.stored_sessions(QStringLiteral("работа")), 1);
    QVERIFY(e.config_json()["category_limits"].contains("работа"));
}

void TestRulesEditor::clear_returns_to_a_new_rule()
{
    Editor e;
    e.add_session(QStringLiteral("музыка"), QStringLiteral("2024-03-04T10:00:00"));
    e.click_row(e.row_of(QStringLiteral("музыка")));
    QVERIFY(!e.table()->selectedItems().isEmpty());
    e.button(QStringLiteral("Очистить"))->click();
    QVERIFY(e.editor_empty());

    // The next save makes a new rule: the cleared one keeps its name and history.
    e.fill(QStringLiteral("аудио"), QStringLiteral("winamp"), QString(), false, QString());
    e.save();
    QCOMPARE(e.rule_names(), kEditorRules + QStringList{"аудио"});
    QCOMPARE(e.stored_sessions(QStringLiteral("музыка")), 1);
}

void TestRulesEditor::only_a_click_loads_a_rule()
{
    Editor e;
    QTableWidget *table = e.table();
    table->setFocus();
    table->setCurrentCell(0, 0);
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(table->currentRow(), 1);
    QVERIFY(e.name()->text().isEmpty());
    QVERIFY(!e.editor()->current_editing_rule());

    // A click loads the whole rule: every pattern, not the two shown.
    e.click_row(0);
    QCOMPARE(e.name()->text(), QStringLiteral("разработка"));
    QCOMPARE(e.keywords()->text(), QStringLiteral("visual studio, github, pull request"));
    QCOMPARE(e.apps()->text(), QStringLiteral("code.exe, pycharm64.exe"));
    QVERIFY(e.productive()->isChecked());
    QCOMPARE(e.regex()->toPlainText(), QStringLiteral("(?P<project>\\w+)\\.py\\s*[-–]\n(?P<task>[A-Z]+-\\d+)\n"
                                                      "#(?P<task>\\d+)"));
    // Saved unchanged, the rule keeps all three.
    e.save();
    QCOMPARE(e.rules_json()["разработка"]["regex"].size(), std::size_t(3));

    // A rule without a productive mark loads unchecked.
    e.click_row(e.row_of(QStringLiteral("музыка")));
    QVERIFY(!e.productive()->isChecked());
    QCOMPARE(e.regex()->toPlainText(), QString());
}

void TestRulesEditor::examples_are_appended_as_plain_lines()
{
    Editor e;
    QComboBox *combo = e.examples();
    QCOMPARE(combo->count(), 1 + REGEX_EXAMPLES.size());
    QCOMPARE(combo->itemText(0), QStringLiteral("— вставить пример —"));
    QVERIFY(!combo->itemData(0).isValid());
    for (int i = 0; i < REGEX_EXAMPLES.size(); ++i) {
        const RegexExample &example = REGEX_EXAMPLES[i];
        QCOMPARE(combo->itemText(i + 1), example.name + QStringLiteral(": ") + example.pattern.left(40));
        QCOMPARE(combo->itemData(i + 1).toString(), example.pattern);
        QCOMPARE(combo->itemData(i + 1, Qt::ToolTipRole).toString(), example.help);
    }

    // Teams/Zoom: a pattern longer than 40 characters goes in whole.
    const QString meeting = REGEX_EXAMPLES[3].pattern;
    QVERIFY(meeting.size() > 40);
    combo->setCurrentIndex(4);
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(e.regex()->toPlainText(), meeting);
    // The same example twice, then another: one line each; "<task>" stays text.
    combo->setCurrentIndex(4);
    combo->setCurrentIndex(2);
    QCOMPARE(e.regex()->toPlainText(), meeting + "\n" + meeting + "\n" + REGEX_EXAMPLES[1].pattern);
    QVERIFY(e.regex()->toHtml().contains(QStringLiteral("&lt;task&gt;")));
    e.fill(QStringLiteral("встречи"), QString(), QString(), true, e.regex()->toPlainText());
    e.save();
    QCOMPARE(e.rules_json()["встречи"]["regex"].size(), std::size_t(3));
}

QTEST_MAIN(TestRulesEditor)
#include "test_rules_editor.moc"
