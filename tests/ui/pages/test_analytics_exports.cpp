// The analytics page's three exports through a scripted prompter: what is
// asked (names, filters, the project choice), cancelling at every step, the
// result boxes and log lines, the wait cursor, and the files read back.
#include "core/data_manager.h"
#include "support/analytics_fixture.h"
#include "support/scripted_prompter.h"
#include "support/storage_support.h"
#include "support/test_files.h"
#include "support/xlsx_reader.h"
#include "ui/app_context.h"
#include "ui/dialogs/project_export_dialog.h"
#include "ui/pages/analytics_page.h"
#include "utils/config_manager.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QtTest>

#include <nlohmann/json.hpp>

class TestAnalyticsExports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void proposed_names_and_cancel_data();
    void proposed_names_and_cancel();
    void csv_writes_the_period();
    void outcomes_data();
    void outcomes();
    void timesheet_without_projects();
    void timesheet_of_the_chosen_projects();
    void cancelled_project_choice_ends_the_export();
};

namespace {

using Kind = void (AnalyticsPage::*)();

Kind export_of(const QString &name)
{
    if (name == QLatin1String("csv"))
        return &AnalyticsPage::export_csv;
    if (name == QLatin1String("timesheet"))
        return &AnalyticsPage::export_timesheet;
    return &AnalyticsPage::export_ics;
}

// Presses OK in the project dialog after `prepare` had its say.
void accept_projects(ScriptedPrompter &script, std::function<void(ProjectExportDialog &)> prepare = {})
{
    script.answer_dialog([prepare](QDialog &dialog) -> std::optional<int> {
        auto &projects = static_cast<ProjectExportDialog &>(dialog);
        if (prepare)
            prepare(projects);
        projects.button_box->button(QDialogButtonBox::Ok)->click();
        return std::nullopt;
    });
}

QStringList kinds_asked(const ScriptedPrompter &script)
{
    QStringList out;
    for (const auto &q : script.asked)
        out << q.kind + QStringLiteral(": ") + q.title;
    return out;
}

void set_projects(ConfigManager &config, const QStringList &names)
{
    nlohmann::ordered_json projects = nlohmann::ordered_json::object();
    for (const QString &name : names)
        projects[name.toStdString()] = {{"keywords", nlohmann::ordered_json::array()}, {"budget", 0}};
    config.set_projects(projects);
}

void set_period(AnalyticsPage &page, const QDate &from, const QDate &to)
{
    page.date_from->setDate(from);
    page.date_to->setDate(to);
}

} // namespace

void TestAnalyticsExports::proposed_names_and_cancel_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    const QDate first(2024, 3, 1), last(2024, 3, 7);
    QTest::newRow("csv") << "csv" << first << last << "Сохранить" << "report_2024-03-01_2024-03-07.csv"
                         << "CSV (*.csv)";
    QTest::newRow("timesheet") << "timesheet" << first << last << "Сохранить Таймшит"
                               << "Timesheet_2024-03-01_2024-03-07.xlsx" << "Excel Files (*.xlsx)";
    QTest::newRow("ics") << "ics" << first << last << "Сохранить календарь" << "calendar_2024-03-01_2024-03-07.ics"
                         << "iCalendar (*.ics)";
    // A start after the end is passed on as it is.
    QTest::newRow("csv, reversed") << "csv" << last << first << "Сохранить" << "report_2024-03-07_2024-03-01.csv"
                                   << "CSV (*.csv)";
}

void TestAnalyticsExports::proposed_names_and_cancel()
{
    QFETCH(QString, kind);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, caption);
    QFETCH(QString, name);
    QFETCH(QString, filter);
    AnalyticsFixture f;
    AnalyticsPage &page = f.make_page();
    set_period(page, from, to);
    if (kind == QLatin1String("timesheet"))
        accept_projects(*f.script);
    // The save dialog is cancelled (unscripted: the empty name).
    (page.*export_of(kind))();

    const auto saves = f.script->asked_of(QStringLiteral("save"));
    QCOMPARE(saves.size(), std::size_t(1));
    QCOMPARE(saves[0].title, caption);
    QCOMPARE(saves[0].text, name); // a bare name, no folder
    QCOMPARE(saves[0].choices, QStringList{filter});
    QCOMPARE(saves[0].parent, &f.window);
    // Nothing after the cancel: no box, no log line, no file.
    QCOMPARE(f.script->asked.back().kind, QStringLiteral("save"));
    QVERIFY(f.shell.log_lines.isEmpty());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestAnalyticsExports::csv_writes_the_period()
{
    AnalyticsFixture f;
    seed_export_sessions(*f.storage);
    AnalyticsPage &page = f.make_page();
    set_period(page, QDate(2025, 3, 10), QDate(2025, 3, 11));
    const QString path = QDir(f.env.root()).filePath(QStringLiteral("march.csv"));
    f.script->answer_file(path);
    page.export_csv();

    QCOMPARE(kinds_asked(*f.script), (QStringList{"save: Сохранить", "information: Экспорт"}));
    QCOMPARE(f.script->asked[1].text, QStringLiteral("Экспортировано 6 строк"));
    QCOMPARE(f.script->asked[1].parent, &f.window);
    QVERIFY(f.shell.log_lines.isEmpty());
    // The file holds the period's rows as storage writes them.
    QCOMPARE(read_bytes(path), read_bytes(golden_path(QStringLiteral("sessions.csv"))));
}

void TestAnalyticsExports::outcomes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("box");         // kind: title
    QTest::addColumn<QString>("text");        // the box's text; "<message>" stands for the exporter's
    QTest::addColumn<QString>("log");         // the log line; "<path>" and "<message>" as above
    QTest::addColumn<bool>("wait_cursor");    // shown while the exporter ran

    QTest::newRow("csv") << "csv" << true << "information: Экспорт" << "Экспортировано 7 строк" << "" << true;
    QTest::newRow("csv fails") << "csv" << false << "information: Экспорт" << "Ошибка: <message>" << "" << true;
    QTest::newRow("timesheet") << "timesheet" << true << "information: Таймшит" << "<message>"
                               << "Таймшит сохранен: <path>" << true;
    QTest::newRow("timesheet fails") << "timesheet" << false << "information: Таймшит" << "Ошибка: <message>" << ""
                                     << true;
    QTest::newRow("ics") << "ics" << true << "information: Экспорт в Календарь"
                         << "Экспортировано 5 событий в календарь." << "Календарь сохранен: <path>" << false;
    QTest::newRow("ics fails") << "ics" << false << "warning: Ошибка экспорта" << "<message>"
                               << "Ошибка экспорта ICS: <message>" << false;
}

void TestAnalyticsExports::outcomes()
{
    QFETCH(QString, kind);
    QFETCH(bool, succeeds);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, log);
    QFETCH(bool, wait_cursor);
    AnalyticsFixture f;
    seed_export_sessions(*f.storage);
    set_projects(*f.config, {"Tempovia"});
    // One session still buffered: each exporter writes it first, and the
    // cursor is looked at while it does.
    f.storage->add_session_data(make_session_record(QStringLiteral("2025-03-11T15:00:00"), 600));
    QList<int> cursors; // the override cursor's shape, -1 for none
    auto seen = f.storage->change_listeners().subscribe([&](StorageChange) {
        const QCursor *c = QApplication::overrideCursor();
        cursors << (c ? int(c->shape()) : -1);
    });

    AnalyticsPage &page = f.make_page();
    set_period(page, QDate(2025, 3, 10), QDate(2025, 3, 11));
    const QString file_name = kind == QLatin1String("csv")         ? QStringLiteral("out.csv")
                              : kind == QLatin1String("timesheet") ? QStringLiteral("out.xlsx")
                                                                   : QStringLiteral("out.ics");
    // Failing: the folder does not exist; for the calendar, a period
    // without a session of a minute or more.
    const QString path = QDir(f.env.root()).filePath(
        succeeds || kind == QLatin1String("ics") ? file_name : QStringLiteral("missing/") + file_name);
    if (!succeeds && kind == QLatin1String("ics"))
        set_period(page, QDate(2025, 1, 1), QDate(2025, 1, 2));
    if (kind == QLatin1String("timesheet"))
        accept_projects(*f.script);
    f.script->answer_file(path);
    (page.*export_of(kind))();

    const ScriptedPrompter::Question &result = f.script->asked.back();
    QCOMPARE(result.kind + QStringLiteral(": ") + result.title, box);
    QCOMPARE(result.parent, &f.window);
    QString message = result.text;
    if (text.startsWith(QStringLiteral("Ошибка: ")))
        message = message.mid(8);
    if (!succeeds && kind == QLatin1String("ics"))
        QCOMPARE(message, QStringLiteral("Нет данных для экспорта за этот период (сессии > 1 мин)."));
    QVERIFY(!message.isEmpty());
    QCOMPARE(result.text, QString(text).replace(QStringLiteral("<message>"), message));
    const QStringList lines =
        log.isEmpty() ? QStringList()
                      : QStringList{QString(log).replace(QStringLiteral("<path>"), path)
                                        .replace(QStringLiteral("<message>"), message)};
    QCOMPARE(f.shell.log_lines, lines);
    QCOMPARE(QFileInfo::exists(path), succeeds);

    // The wait cursor while the exporter ran, and never after it.
    QCOMPARE(cursors, QList<int>{wait_cursor ? int(Qt::WaitCursor) : -1});
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestAnalyticsExports::timesheet_without_projects()
{
    AnalyticsFixture f;
    f.config->set_projects(nlohmann::ordered_json::object());
    AnalyticsPage &page = f.make_page();
    page.export_timesheet();
    QCOMPARE(kinds_asked(*f.script), QStringList{"warning: Пусто"});
    QCOMPARE(f.script->asked[0].text, QStringLiteral("У вас нет созданных проектов."));
    QVERIFY(f.shell.log_lines.isEmpty());
}

void TestAnalyticsExports::timesheet_of_the_chosen_projects()
{
    AnalyticsFixture f;
    for (const char *project : {"Альфа", "Бета", "Гамма"}) {
        ActivityRow row = journal_row(QStringLiteral("2025-03-10T10:00:00"), 1800, QStringLiteral("code.exe"),
                                      QStringLiteral("main.cpp"), QStringLiteral("разработка"));
        row.project = QString::fromUtf8(project);
        row.session_id += row.project;
        insert_activity(*f.storage, row);
    }
    set_projects(*f.config, {"Бета", "Альфа", "Гамма"});
    AnalyticsPage &page = f.make_page();
    set_period(page, QDate(2025, 3, 10), QDate(2025, 3, 10));
    QStringList offered;
    accept_projects(*f.script, [&](ProjectExportDialog &dialog) {
        for (QCheckBox *box : dialog.checkboxes)
            offered << box->text() + (box->isChecked() ? QStringLiteral(" ✓") : QString());
        dialog.checkboxes[1]->setChecked(false);
    });
    const QString path = QDir(f.env.root()).filePath(QStringLiteral("timesheet.xlsx"));
    f.script->answer_file(path);
    page.export_timesheet();

    QCOMPARE(offered, (QStringList{"Бета ✓", "Альфа ✓", "Гамма ✓"})); // the settings' order, all ticked
    QCOMPARE(kinds_asked(*f.script),
             (QStringList{"dialog: Экспорт Таймшита", "save: Сохранить Таймшит", "information: Таймшит"}));
    QCOMPARE(f.script->asked[0].parent, &f.window);
    QCOMPARE(f.shell.log_lines, QStringList{QStringLiteral("Таймшит сохранен: ") + path});

    const XlsxBook book = read_xlsx(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheets.size(), 2);
    QStringList summary_projects;
    for (int r = 2; r <= book.sheets[0].rows; ++r)
        summary_projects << book.sheets[0].text(QStringLiteral("B%1").arg(r));
    std::sort(summary_projects.begin(), summary_projects.end());
    QCOMPARE(summary_projects, (QStringList{"Бета", "Гамма"}));
}

void TestAnalyticsExports::cancelled_project_choice_ends_the_export()
{
    AnalyticsFixture f;
    AnalyticsPage &page = f.make_page();
    f.script->answer_dialog([](QDialog &dialog) -> std::optional<int> {
        static_cast<ProjectExportDialog &>(dialog).button_box->button(QDialogButtonBox::Cancel)->click();
        return std::nullopt;
    });
    page.export_timesheet();
    QCOMPARE(kinds_asked(*f.script), QStringList{"dialog: Экспорт Таймшита"});
    QVERIFY(f.shell.log_lines.isEmpty());
}

QTEST_MAIN(TestAnalyticsExports)
#include "test_analytics_exports.moc"
