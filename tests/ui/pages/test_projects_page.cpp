#include "core/data_manager.h"
#include "core/storage_stats.h"
#include "core/tracker.h"
#include "support/query_fixture.h"
#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "support/test_files.h"
#include "support/widget_lookup.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/pages/project_details_html.h"
#include "ui/pages/projects_page.h"
#include "utils/config_manager.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

// The projects page on the real settings (config.json read back) and the
// real storage of a shell window.
class TestProjectsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void save_data();
    void save();
    void save_refused_data();
    void save_refused();
    void save_replaces_in_place();
    void delete_by_the_editor_name();
    void details_follow_a_click();
    void edited_budget_cell_that_is_no_number();
    void saved_project_binds_the_next_session();
    void keyword_learnt_elsewhere_shows();
};

namespace {

using json = ConfigManager::json;

struct ProjectsFixture
{
    explicit ProjectsFixture(bool storage = true) : w(ShellWindow::Options{storage, {}})
    {
        page = w.window->findChild<ProjectsPage *>();
        w.script();
        // The window loads the journal as it is built; the tests read only
        // the lines of what they do.
        if (auto *pane = w.window->findChild<QTextEdit *>(QStringLiteral("log_text")))
            pane->clear();
    }
    // The `projects` setting as config.json holds it.
    json stored() const
    {
        return json::parse(read_bytes(w.config->config_path()).toStdString()).at("projects");
    }
    QStringList row(int r) const { return table_row(page->projects_table, r, 3); }
    QPushButton *button(const QString &text) const { return button_with_text(page, text); }
    void click_row(int r)
    {
        QTableWidget *t = page->projects_table;
        const QRect cell = t->visualRect(t->model()->index(r, 0));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
    }

    ShellWindow w;
    ProjectsPage *page = nullptr;
};

} // namespace

void TestProjectsPage::save_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("stored_keywords"); // the list as JSON
    QTest::addColumn<QString>("cell");
    QTest::newRow("trimmed, empty piece dropped, case and repeat kept")
        << "  Сайт клиента " << " client_site,, Figma ,figma,client_site"
        << R"(["client_site","Figma","figma","client_site"])" << "client_site, Figma, figma, client_site";
    QTest::newRow("one keyword") << "Отчёт" << "report" << R"(["report"])" << "report";
}

void TestProjectsPage::save()
{
    QFETCH(QString, name);
    QFETCH(QString, keywords);
    QFETCH(QString, stored_keywords);
    QFETCH(QString, cell);
    ProjectsFixture p;
    p.page->input_proj_name->setText(name);
    p.page->input_proj_keywords->setText(keywords);
    p.page->input_proj_budget->setValue(12);
    p.button("Сохранить")->click();

    const json expected = json::parse(R"({"Проверка":{"keywords":[],"budget":0},"N":{"keywords":)"
                                      + stored_keywords.toStdString() + R"(,"budget":12}})");
    json want = json::object();
    want["Проверка"] = expected.at("Проверка");
    want[name.trimmed().toStdString()] = expected.at("N");
    QCOMPARE(QString::fromStdString(p.stored().dump()), QString::fromStdString(want.dump()));
    QCOMPARE(p.page->projects_table->rowCount(), 2);
    QCOMPARE(p.row(1), (QStringList{name.trimmed(), cell, "12"}));
    QCOMPARE(p.page->input_proj_name->text(), QString());
    QCOMPARE(p.page->input_proj_keywords->text(), QString());
    QCOMPARE(p.page->input_proj_budget->value(), 0);
    QCOMPARE(p.w.log_lines(), QStringList{"Проект сохранен: " + name.trimmed()});
    QCOMPARE(p.w.script().asked.size(), std::size_t(0));
}

void TestProjectsPage::save_refused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("keywords");
    QTest::newRow("blank name") << "   " << "kw";
    QTest::newRow("only commas and blanks") << "Сайт" << " , ,, ";
    QTest::newRow("nothing typed") << "" << "";
}

void TestProjectsPage::save_refused()
{
    QFETCH(QString, name);
    QFETCH(QString, keywords);
    ProjectsFixture p;
    const json before = p.stored();
    p.page->input_proj_name->setText(name);
    p.page->input_proj_keywords->setText(keywords);
    p.button("Сохранить")->click();
    const auto warnings = p.w.script().asked_of("warning");
    QCOMPARE(warnings.size(), std::size_t(1));
    QCOMPARE(warnings[0].title, QStringLiteral("Ошибка"));
    QCOMPARE(warnings[0].text, QStringLiteral("Введите название и хотя бы одно ключевое слово."));
    QCOMPARE(warnings[0].parent, static_cast<QWidget *>(p.w.window.get()));
    QCOMPARE(p.stored(), before);
    QCOMPARE(p.page->input_proj_name->text(), name); // the editor keeps what was typed
    QCOMPARE(p.w.log_lines(), QStringList());

    // The sample project has no keywords: selecting it and saving is refused too.
    p.click_row(0);
    QCOMPARE(p.page->input_proj_name->text(), QStringLiteral("Проверка"));
    p.button("Сохранить")->click();
    QCOMPARE(p.w.script().asked_of("warning").size(), std::size_t(2));
}

void TestProjectsPage::save_replaces_in_place()
{
    ProjectsFixture p;
    json projects = p.w.config->projects();
    projects["A"] = {{"keywords", {"a"}}, {"budget", 1}};
    projects["B"] = {{"keywords", {"b"}}, {"budget", 2}};
    p.w.config->set_projects(projects);
    p.page->refresh_projects_table();

    p.page->input_proj_name->setText(" A ");
    p.page->input_proj_keywords->setText("alpha, ALPHA");
    p.page->input_proj_budget->setValue(7);
    p.button("Сохранить")->click();
    QCOMPARE(QString::fromStdString(p.stored().dump()),
             QString::fromStdString(json::parse(R"({"Проверка":{"keywords":[],"budget":0},)"
                                                R"("A":{"keywords":["alpha","ALPHA"],"budget":7},)"
                                                R"("B":{"keywords":["b"],"budget":2}})")
                                        .dump()));
    QCOMPARE(p.row(1), (QStringList{"A", "alpha, ALPHA", "7"}));

    // No rename: another name is another project, the old one stays.
    p.click_row(1);
    p.page->input_proj_name->setText("A2");
    p.button("Сохранить")->click();
    QCOMPARE(p.page->projects_table->rowCount(), 4);
    QCOMPARE(p.row(1).at(0), QStringLiteral("A"));
    QCOMPARE(p.row(3), (QStringList{"A2", "alpha, ALPHA", "7"}));
}

void TestProjectsPage::delete_by_the_editor_name()
{
    ProjectsFixture p;
    json projects = p.w.config->projects();
    projects["A"] = {{"keywords", {"a"}}, {"budget", 1}};
    p.w.config->set_projects(projects);
    p.w.config->set_deep_work_projects(json::array({"A"}));
    p.page->refresh_projects_table();

    // The selection plays no part: the editor's (trimmed) name is deleted.
    p.click_row(0);
    p.page->input_proj_name->setText("  A ");
    p.page->input_proj_budget->setValue(33);
    p.button("Удалить")->click();
    QCOMPARE(QString::fromStdString(p.stored().dump()), QStringLiteral(R"({"Проверка":{"keywords":[],"budget":0}})"));
    QCOMPARE(p.page->projects_table->rowCount(), 1);
    QCOMPARE(p.page->input_proj_name->text(), QString());
    QCOMPARE(p.page->input_proj_keywords->text(), QString());
    QCOMPARE(p.page->input_proj_budget->value(), 33);
    QCOMPARE(p.w.log_lines(), QStringList{"Проект удален: A"});
    QCOMPARE(p.w.config->deep_work_projects(), json::array({"A"}));

    // A name that is no project: nothing, no question.
    p.page->input_proj_name->setText("нет такого");
    p.button("Удалить")->click();
    QCOMPARE(p.page->input_proj_name->text(), QStringLiteral("нет такого"));
    QCOMPARE(p.w.log_lines().size(), 1);
    QCOMPARE(p.w.script().asked.size(), std::size_t(0));
}

void TestProjectsPage::details_follow_a_click()
{
    ProjectsFixture p;
    DataManager &dm = *p.w.storage;
    const QDate today = QDate::currentDate();
    dm.set_reference_date(today);
    auto at = [&](int days_ago, const char *time) {
        return today.addDays(-days_ago).toString(Qt::ISODate) + "T" + time;
    };
    StoredSession code = productive_session(at(1, "10:00:00"), 7200);
    code.project = QStringLiteral("<i>Сайт</i>");
    StoredSession chrome = code;
    chrome.start = at(29, "10:00:00");
    chrome.app_name = QStringLiteral("chrome.exe");
    chrome.duration = 1800;
    StoredSession too_old = code;
    too_old.start = at(40, "10:00:00");
    StoredSession other = productive_session(at(1, "14:00:00"), 999);
    other.project = QStringLiteral("Другой");
    store_sessions(dm.db_name(), {code, chrome, too_old, other});

    json projects = p.w.config->projects();
    projects["<i>Сайт</i>"] = {{"keywords", {"site"}}, {"budget", 2}};
    p.w.config->set_projects(projects);
    p.page->refresh_projects_table();

    // The keyboard moves the current row and shows nothing.
    p.page->projects_table->setFocus();
    p.page->projects_table->setCurrentCell(0, 0);
    QTest::keyClick(p.page->projects_table, Qt::Key_Down);
    QCOMPARE(p.page->projects_table->currentRow(), 1);
    QCOMPARE(p.page->lbl_proj_details->text(), ProjectsPage::DETAILS_HINT);
    QCOMPARE(p.page->input_proj_name->text(), QString());

    p.click_row(1);
    QCOMPARE(p.page->input_proj_name->text(), QStringLiteral("<i>Сайт</i>"));
    QCOMPARE(p.page->input_proj_keywords->text(), QStringLiteral("site"));
    QCOMPARE(p.page->input_proj_budget->value(), 2);
    ProjectDetails expected;
    expected.total_sec = 9000;
    expected.top_apps = {{"code.exe", 7200}, {"chrome.exe", 1800}};
    QCOMPARE(p.page->lbl_proj_details->text(),
             project_details_html("<i>Сайт</i>", 2, expected, p.w.context->colors()));
    QVERIFY(p.page->lbl_proj_details->text().contains("&lt;i&gt;Сайт&lt;/i&gt;"));

    // A project without sessions in the 30 days.
    p.click_row(0);
    QCOMPARE(p.page->lbl_proj_details->text(), project_details_html("Проверка", 0, {}, p.w.context->colors()));
}

void TestProjectsPage::edited_budget_cell_that_is_no_number()
{
    ProjectsFixture p;
    json projects = p.w.config->projects();
    projects["A"] = {{"keywords", {"a"}}, {"budget", 15}};
    p.w.config->set_projects(projects);
    p.page->refresh_projects_table();

    p.page->projects_table->item(1, 2)->setText("много");
    p.click_row(1);
    QCOMPARE(p.page->input_proj_budget->value(), 15);
    QCOMPARE(p.page->input_proj_name->text(), QStringLiteral("A"));
    // An edited number is taken as shown; nothing is stored.
    p.page->projects_table->item(1, 2)->setText("40");
    p.click_row(1);
    QCOMPARE(p.page->input_proj_budget->value(), 40);
    QCOMPARE(p.stored().at("A").at("budget"), json(15));
    p.page->refresh_projects_table();
    QCOMPARE(p.row(1), (QStringList{"A", "a", "15"}));
}

void TestProjectsPage::saved_project_binds_the_next_session()
{
    ProjectsFixture p;
    p.page->input_proj_name->setText("Сайт клиента");
    p.page->input_proj_keywords->setText("Client_Site");
    p.button("Сохранить")->click();

    p.w.fakes.show("code.exe", "main.py - client_site - Visual Studio Code", 4242);
    QVERIFY(p.w.engine->start_tracking());
    p.w.engine->check_window_change();
    const auto session = p.w.engine->current_session();
    QVERIFY(session);
    QCOMPARE(session->project.value_or("-"), QStringLiteral("Сайт клиента"));
    p.w.engine->stop_tracking();
}

void TestProjectsPage::keyword_learnt_elsewhere_shows()
{
    ProjectsFixture p;
    json projects = p.w.config->projects();
    projects["Проверка"]["keywords"].push_back("окно");
    p.w.config->set_projects(projects);
    QTRY_COMPARE(p.row(0), (QStringList{"Проверка", "окно", "0"}));
}

QTEST_MAIN(TestProjectsPage)
#include "test_projects_page.moc"
