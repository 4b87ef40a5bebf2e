// Export and import of the whole rule table through the rules page, on real
// files: the exported file, rules.json before and after, malformed imports.
#include "core/classifier.h"
#include "core/data_manager.h"
#include "support/recording_shell.h"
#include "support/rules_page_fixture.h"
#include "support/scripted_prompter.h"
#include "support/test_files.h"
#include "support/widget_lookup.h"
#include "ui/pages/rules_editor.h"
#include "ui/pages/rules_page.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using json = nlohmann::ordered_json;

namespace {

struct Exchange : RulesPageWindow
{
    Exchange() { load_editor_rules(); }
    QString file(const QString &name) const { return QDir(env.root()).filePath(name); }
    QString write(const QString &name, const QByteArray &content) const
    {
        const QString path = file(name);
        if (!write_bytes(path, content))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    QPushButton *button(const QString &text) const
    {
        if (QPushButton *b = button_with_text(page_widget(), text))
            return b;
        qFatal("no button %s", qPrintable(text));
    }
    void export_to(const QString &path)
    {
        script().answer_file(path);
        button(QStringLiteral("Экспорт правил"))->click();
    }
    // Imports `path`; Yes merges, No replaces, Cancel ends.
    void import_from(const QString &path, QMessageBox::StandardButton mode)
    {
        script().answer_file(path);
        script().answer_button(mode);
        button(QStringLiteral("Импорт правил"))->click();
    }
    QStringList names() const { return classifier->category_patterns()->names(); }
    RulesEditor *editor() const { return page()->editor(); }
    QLineEdit *name_input() const { return named<QLineEdit>("input_cat_name"); }
};

const QByteArray kTwoRules = R"J({
  "общение": {"keywords": ["teams", "zoom"], "apps": ["teams.exe"], "weight": 2.0, "productive": true},
  "офис": {"keywords": ["word"], "apps": ["winword.exe"], "productive": true}
})J";

} // namespace

class TestRulesImportExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void export_then_import_gives_back_the_same_rules();
    void merge_and_replace_data();
    void merge_and_replace();
    void refused_files_leave_the_rules_file_data();
    void refused_files_leave_the_rules_file();
    void a_successful_import_clears_the_editor();
    void cancels_change_nothing_data();
    void cancels_change_nothing();
    void unwritable_export_says_so();
};

void TestRulesImportExport::export_then_import_gives_back_the_same_rules()
{
    Exchange x;
    const QByteArray rules = x.rules_bytes();
    const QString out = x.file(QStringLiteral("rules_export.json"));
    x.export_to(out);

    const auto saves = x.script().asked_of(QStringLiteral("save"));
    QCOMPARE(saves.size(), std::size_t(1));
    QCOMPARE(saves[0].title, QStringLiteral("Экспорт правил"));
    const auto info = x.script().asked_of(QStringLiteral("information"));
    QCOMPARE(info.size(), std::size_t(1));
    QCOMPARE(info[0].title, QStringLiteral("Экспорт правил"));
    QCOMPARE(info[0].text, QStringLiteral("Экспортировано 5 правил"));
    QCOMPARE(x.shell().log_lines.last(), QStringLiteral("Правила экспортированы: ") + out);
    QCOMPARE(read_bytes(out), rules);

    // The rules change, and the export puts them back, byte for byte.
    QVERIFY(x.classifier->delete_rule(QStringLiteral("работа")));
    QVERIFY(x.classifier->add_custom_rule(QStringLiteral("игры"), QStringLiteral("steam"), QString(), false));
    x.import_from(out, QMessageBox::No);
    QCOMPARE(x.rules_bytes(), rules);
    QCOMPARE(x.column(0), (QStringList{"разработка", "общение", "работа", "музыка", "бездействие"}));
    const auto done = x.script().asked_of(QStringLiteral("information"));
    QCOMPARE(done.back().title, QStringLiteral("Импорт правил"));
    QCOMPARE(done.back().text, QStringLiteral("Загружено 5 правил (полная замена)"));
    QCOMPARE(x.shell().log_lines.last(), QStringLiteral("Загружено 5 правил (полная замена)"));
    const auto mode = x.script().asked_of(QStringLiteral("question"));
    QCOMPARE(mode.back().title, QStringLiteral("Режим импорта"));
    QCOMPARE(mode.back().text, QStringLiteral("Добавить к существующим правилам?\n\nДа — добавить/обновить (merge)\n"
                                              "Нет — полностью заменить"));
}

void TestRulesImportExport::merge_and_replace_data()
{
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("message");
    // Merging keeps the rules the file does not name and replaces the others in place.
    QTest::newRow("merge") << true << QStringList{"разработка", "общение", "работа", "музыка", "бездействие", "офис"}
                           << "Добавлено/обновлено 2 правил";
    QTest::newRow("replace") << false << QStringList{"общение", "офис"} << "Загружено 2 правил (полная замена)";
}

void TestRulesImportExport::merge_and_replace()
{
    QFETCH(bool, merge);
    QFETCH(QStringList, names);
    QFETCH(QString, message);
    Exchange x;
    x.import_from(x.write(QStringLiteral("two.json"), kTwoRules), merge ? QMessageBox::Yes : QMessageBox::No);
    QCOMPARE(x.names(), names);
    QCOMPARE(x.column(0), names);
    const json rules = x.rules_json();
    QCOMPARE(rules["общение"]["keywords"], json({"teams", "zoom"}));
    QVERIFY(x.rules_bytes().contains("\"weight\": 2.0"));
    QCOMPARE(x.script().asked_of(QStringLiteral("information")).back().text, message);
}

void TestRulesImportExport::refused_files_leave_the_rules_file_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no such file
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QString>("message");
    QTest::newRow("not JSON") << QByteArray("{\"x\": ") << true << "[json.exception.parse_error";
    QTest::newRow("an array") << QByteArray("[{\"x\": 1}]") << false << "Неверный формат файла";
    QTest::newRow("a record without keywords") << QByteArray(R"({"x": {"apps": []}})") << true
                                               << "Ошибка в правиле «x»: нет поля «keywords»";
    QTest::newRow("a bad pattern") << QByteArray(R"({"x": {"keywords": [], "apps": [], "regex": ["(("]}})") << false
                                   << "Ошибка в правиле «x»: Ошибка в паттерне «((»";
    // Not even the idle category would be left.
    QTest::newRow("no rules, replacing") << QByteArray("{}") << false << "В файле нет ни одного правила.";
    QTest::newRow("no such file") << QByteArray() << false << "Не удалось открыть файл «";
}

void TestRulesImportExport::refused_files_leave_the_rules_file()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, merge);
    QFETCH(QString, message);
    Exchange x;
    x.click_row(2);
    const QByteArray before = x.rules_bytes();
    const QString path = content.isEmpty() ? x.file(QStringLiteral("missing.json"))
                                           : x.write(QStringLiteral("import.json"), content);
    x.import_from(path, merge ? QMessageBox::Yes : QMessageBox::No);

    const auto shown = x.script().asked_of(QStringLiteral("warning"));
    QCOMPARE(shown.size(), std::size_t(1));
    QCOMPARE(shown[0].title, QStringLiteral("Ошибка импорта"));
    QVERIFY2(shown[0].text.contains(message), qPrintable(shown[0].text));
    QCOMPARE(x.rules_bytes(), before);
    QCOMPARE(x.table()->rowCount(), 5);
    // A refused import leaves the editor as it was.
    QCOMPARE(x.editor()->current_editing_rule(), std::optional<QString>(QStringLiteral("работа")));
    QCOMPARE(x.name_input()->text(), QStringLiteral("работа"));
}

void TestRulesImportExport::a_successful_import_clears_the_editor()
{
    Exchange x;
    x.add_session(QStringLiteral("работа"), QStringLiteral("2024-03-04T10:00:00"));
    x.click_row(x.row_of(QStringLiteral("работа")));
    // The file has no "работа": the rule clicked is gone.
    x.import_from(x.write(QStringLiteral("two.json"), kTwoRules), QMessageBox::No);
    QVERIFY(!x.editor()->current_editing_rule());
    QVERIFY(x.name_input()->text().isEmpty());
    QVERIFY(x.table()->selectedItems().isEmpty());

    // A save now makes a rule; it renames no history the user cannot see.
    x.name_input()->setText(QStringLiteral("учёба"));
    x.button(QStringLiteral("Сохранить"))->click();
    QCOMPARE(x.names(), (QStringList{"общение", "офис", "учёба"}));
    QCOMPARE(x.stored_sessions(QStringLiteral("работа")), 1);
    QCOMPARE(x.stored_sessions(QStringLiteral("учёба")), 0);
}

void TestRulesImportExport::cancels_change_nothing_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("export: no file chosen") << "export" << QStringList{"save"};
    QTest::newRow("import: no file chosen") << "import" << QStringList{"open"};
    QTest::newRow("import: Cancel at the mode") << "import mode" << QStringList{"open", "question"};
}

void TestRulesImportExport::cancels_change_nothing()
{
    QFETCH(QString, action);
    QFETCH(QStringList, asked);
    Exchange x;
    x.click_row(0);
    const QByteArray before = x.rules_bytes();
    const qsizetype lines = x.shell().log_lines.size();
    if (action == QLatin1String("export")) {
        x.button(QStringLiteral("Экспорт правил"))->click();
    } else if (action == QLatin1String("import")) {
        x.button(QStringLiteral("Импорт правил"))->click();
    } else {
        x.import_from(x.write(QStringLiteral("two.json"), kTwoRules), QMessageBox::Cancel);
    }
    QStringList kinds;
    for (const auto &q : x.script().asked)
        kinds << q.kind;
    QCOMPARE(kinds, asked);
    QCOMPARE(x.rules_bytes(), before);
    QCOMPARE(x.shell().log_lines.size(), lines);
    QCOMPARE(x.editor()->current_editing_rule(), std::optional<QString>(QStringLiteral("разработка")));
}

void TestRulesImportExport::unwritable_export_says_so()
{
    Exchange x;
    const QString blocker = x.write(QStringLiteral("blocker"), "x");
    x.export_to(blocker + QStringLiteral("/rules.json"));
    const auto shown = x.script().asked_of(QStringLiteral("warning"));
    QCOMPARE(shown.size(), std::size_t(1));
    QCOMPARE(shown[0].title, QStringLiteral("Ошибка"));
    QVERIFY2(shown[0].text.startsWith(QStringLiteral("Не удалось записать файл «")), qPrintable(shown[0].text));
    QVERIFY(x.shell().log_lines.filter(QStringLiteral("Правила экспортированы")).isEmpty());
}

QTEST_MAIN(TestRulesImportExport)
#include "test_rules_import_export.moc"
