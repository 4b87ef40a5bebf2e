#include "support/rules_page_fixture.h"

#include "ui/app_context.h"
#include "ui/background_jobs.h"

#include "core/classifier.h"
#include "core/data_manager.h"
#include "support/recording_shell.h"
#include "support/scripted_prompter.h"
#include "support/storage_support.h"
#include "support/test_files.h"
#include "ui/main_window.h"
#include "ui/pages/rules_page.h"
#include "utils/config_manager.h"
#include "support/storage_test_access.h"

#include <QTableWidget>
#include <QtTest>

RulesPageWindow::RulesPageWindow(std::function<void(ConfigManager &)> configure)
    : ShellWindow(Options{.real_storage = true, .configure = std::move(configure), .real_classifier = true})
{
    script();
    shell();
    window->resize(1200, 850);
    window->show_page(MainWindow::PAGE_RULES);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("the window was not shown");
    // The pages' first reads in the background (the journal, the count of
    // hand corrections) have answered: tests start on a settled window.
    if (!QTest::qWaitFor([this] { return context->jobs().running() == 0; }, 10000))
        qFatal("the pages' first reads did not answer");
    shell().log_lines.clear(); // the start's lines (the journal's first load)
}

void RulesPageWindow::load_editor_rules()
{
    const auto [ok, message] =
        classifier->import_rules(QStringLiteral(TEMPOVIA_TEST_DATA_DIR "/rules/editor_rules.json"), false);
    if (!ok)
        qFatal("cannot load the editor rules: %s", qPrintable(message));
    // The table follows the classifier's announcement.
    QTRY_COMPARE_WITH_TIMEOUT(table()->rowCount(), 5, 5000);
}

RulesPage *RulesPageWindow::page() const
{
    return window->findChild<RulesPage *>();
}

QWidget *RulesPageWindow::page_widget() const
{
    return page();
}

QTableWidget *RulesPageWindow::table() const
{
    return named<QTableWidget>("rules_table");
}

void RulesPageWindow::click_row(int row)
{
    QTableWidget *t = table();
    t->scrollToItem(t->item(row, 0));
    const QRect rect = t->visualItemRect(t->item(row, 0));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

int RulesPageWindow::row_of(const QString &rule) const
{
    return static_cast<int>(column(0).indexOf(rule));
}

QStringList RulesPageWindow::column(int col) const
{
    QStringList out;
    QTableWidget *t = table();
    for (int row = 0; row < t->rowCount(); ++row)
        out << (t->item(row, col) ? t->item(row, col)->text() : QString());
    return out;
}

nlohmann::ordered_json RulesPageWindow::rules_json() const
{
    const QByteArray bytes = rules_bytes();
    return nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd());
}

QByteArray RulesPageWindow::rules_bytes() const
{
    return read_bytes(classifier->rules_file());
}

nlohmann::ordered_json RulesPageWindow::config_json() const
{
    const QByteArray bytes = read_bytes(config->config_path());
    return nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd());
}

void RulesPageWindow::add_session(const QString &category, const QString &end_iso, bool flush)
{
    storage->add_session_data(make_session_record(end_iso, 60, category));
    if (flush)
        storage->flush();
}

qint64 RulesPageWindow::stored_sessions(const QString &category) const
{
    db::Connection conn = raw_connection(*storage);
    return conn.query_int("SELECT COUNT(*) FROM activities WHERE category = ?", category).value_or(0);
}
