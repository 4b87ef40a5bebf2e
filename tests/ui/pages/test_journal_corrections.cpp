#include "core/audit_user.h"
#include "core/classifier.h"
#include "core/data_manager.h"
#include "core/stored_texts.h"
#include "core/tracker.h"
#include "support/engine_fakes.h"
#include "support/query_fixture.h"
#include "support/recording_shell.h"
#include "support/scripted_prompter.h"
#include "support/temp_appdata.h"
#include "support/test_files.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/pages/journal_corrections.h"
#include "ui/pages/projects_page.h"
#include "ui/shell_actions.h"
#include "ui/theme.h"
#include "utils/config_manager.h"
#include "support/storage_test_access.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>

// The journal's corrections on a seeded database: real settings, real rules,
// real storage behind a real engine on the fake platform. Every change is
// read back from `activities` and `audit_log`.
class TestJournalCorrections : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void menu_targets_data();
    void menu_targets();
    void category_data();
    void category();
    void real_project_is_a_correction_by_hand();
    void keyword_offer_data();
    void keyword_offer();
    void no_project();
    void task_by_id_with_repeated_titles();
    void unlink_task();
    void failing_row_left_out();
    void sorted_journal_writes_the_right_rows();
    void today_is_counted_again();
};

namespace {

using json = ConfigManager::json;

const QString kDoubt = QStringLiteral("❓ ");
enum { C_DATE, C_TIME, C_APP, C_TITLE, C_DUR, C_CAT, C_PROJ, C_TASK, C_PROD, C_COUNT };

struct Row
{
    QString category, productive, classifier_type, project;
    std::optional<std::int64_t> task_id;
    bool operator==(const Row &) const = default;
};

struct Journal
{
    Journal() : fakes(LocalDateTime::now())
    {
        fakes.use_database();
        dm = fakes.data_manager.get();
        config = std::make_unique<ConfigManager>();
        classifier = std::make_unique<MLCategoryClassifier>();
        engine = fakes.make_engine();
        engine->set_config(config.get());
        context = std::make_unique<AppContext>(AppContext::Services{
            config.get(), engine.get(), dm, classifier.get(), qobject_cast<QApplication *>(QCoreApplication::instance())});
        auto owned = std::make_unique<ScriptedPrompter>();
        script = owned.get();
        context->set_prompter(std::move(owned));
        shell.window = &window;
        context->set_shell(&shell);

        table = new QTableWidget(0, C_COUNT, &window);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::ExtendedSelection);
        table->verticalHeader()->setVisible(false);
        table->setSortingEnabled(true);
        window.resize(1200, 800);
        table->resize(1200, 800);
        window.show();
        corrections = std::make_unique<JournalCorrections>(
            *context, *table, JournalColumns{C_DATE, C_DATE, C_TITLE, C_CAT, C_PROJ, C_TASK, C_PROD}, kDoubt);

        json projects = config->projects();
        projects["Сайт"] = {{"keywords", {"Client_Site"}}, {"budget", 10}};
        projects["Отчёты"] = json::object({{"budget", 0}}); // a record without keywords
        config->set_projects(projects);
    }
    ~Journal()
    {
        context->set_shell(nullptr);
        corrections.reset();
    }

    // Stores `sessions` (dated over the last days) and fills the journal as the analytics page does.
    std::vector<std::int64_t> seed(const std::vector<StoredSession> &sessions)
    {
        ids = store_sessions(dm->db_name(), sessions);
        // The model's guesses are unsure ones: the journal marks them with doubt.
        exec_sql(dm->db_name(), QStringLiteral("UPDATE activities SET confidence = '0.3' WHERE classifier_type = 'ML'"));
        load();
        return ids;
    }
    void load()
    {
        const QDate today = QDate::currentDate();
        const auto rows = dm->get_log_for_period(today.addDays(-30).toString(Qt::ISODate),
                                                 today.toString(Qt::ISODate), 2000);
        const ColorTable &colors = context->colors();
        table->setSortingEnabled(false);
        table->setRowCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r) {
            const JournalRow &row = rows[std::size_t(r)];
            auto *date = new QTableWidgetItem(row.date_str);
            date->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(row.id));
            auto *cat = new QTableWidgetItem(row.category);
            if (row.classifier_type == QLatin1String("ML") && row.confidence.toDouble() < 0.5) {
                cat->setText(kDoubt + row.category);
                cat->setForeground(QColor(colors.warning));
            }
            auto *prod = new QTableWidgetItem(row.productive);
            prod->setForeground(QColor(row.productive == "Да" ? colors.success : colors.error));
            table->setItem(r, C_DATE, date);
            table->setItem(r, C_TIME, new QTableWidgetItem(row.time_str));
            table->setItem(r, C_APP, new QTableWidgetItem(row.app_name));
            table->setItem(r, C_TITLE, new QTableWidgetItem(row.window_title.left(50)));
            table->setItem(r, C_DUR, new QTableWidgetItem(QString::number(row.duration)));
            table->setItem(r, C_CAT, cat);
            table->setItem(r, C_PROJ, new QTableWidgetItem(row.project.value_or(QString())));
            table->setItem(r, C_TASK, new QTableWidgetItem(row.task_title.value_or(QString())));
            table->setItem(r, C_PROD, prod);
        }
        table->setSortingEnabled(true);
    }

    int row_of(std::int64_t id) const
    {
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, C_DATE)->data(Qt::UserRole).toLongLong() == id)
                return r;
        return -1;
    }
    QString cell(std::int64_t id, int column) const { return table->item(row_of(id), column)->text(); }
    QColor color(std::int64_t id, int column) const
    {
        return table->item(row_of(id), column)->foreground().color();
    }
    void select(const std::vector<std::int64_t> &of)
    {
        table->clearSelection();
        for (const std::int64_t id : of)
            table->selectionModel()->select(table->model()->index(row_of(id), 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // A right-click on the row that shows `id`.
    void right_click(std::int64_t id)
    {
        const QRect rect = table->visualRect(table->model()->index(row_of(id), C_TITLE));
        corrections->show_context_menu(rect.center());
    }

    Row stored(std::int64_t id)
    {
        db::Connection conn = raw_connection(*dm);
        db::Statement st =
            conn.prepare("SELECT category, productive, classifier_type, project, task_id FROM activities WHERE id = ?");
        st.bind(1, id);
        if (!st.step())
            return {};
        return {st.text(0), st.text(1), st.text(2), st.text(3), st.opt_int64(4)};
    }
    QStringList audit()
    {
        QStringList out;
        db::Connection conn = raw_connection(*dm);
        db::Statement st = conn.prepare("SELECT action_type, details FROM audit_log ORDER BY id");
        while (st.step())
            out << st.text(0) + " | " + st.text(1);
        return out;
    }
    json stored_projects() const
    {
        return json::parse(read_bytes(config->config_path()).toStdString()).at("projects");
    }

    EngineFakes fakes;
    DataManager *dm = nullptr;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<MLCategoryClassifier> classifier;
    std::unique_ptr<Tempovia> engine;
    std::unique_ptr<AppContext> context;
    ScriptedPrompter *script = nullptr;
    RecordingShell shell;
    QWidget window;
    QTableWidget *table = nullptr;
    std::unique_ptr<JournalCorrections> corrections;
    std::vector<std::int64_t> ids;
};

QString days_ago(int days, const char *time)
{
    return QDate::currentDate().addDays(-days).toString(Qt::ISODate) + "T" + time;
}

// Five sessions of the last days: two share a title; one the model guessed unsure.
std::vector<StoredSession> five_sessions()
{
    StoredSession a = productive_session(days_ago(3, "09:00:00"), 600, "разработка");
    a.title = QStringLiteral("main.cpp — Tempovia");
    StoredSession b = unproductive_session(days_ago(3, "10:00:00"), 300, "соцсети");
    b.title = QStringLiteral("Лента — VK");
    b.classifier_type = QStringLiteral("ML");
    StoredSession c = unproductive_session(days_ago(2, "11:00:00"), 900, "видео_развлечения");
    c.title = QStringLiteral("Лента — VK");
    StoredSession d = productive_session(days_ago(1, "12:00:00"), 1200, "работа_офис");
    d.title = QStringLiteral("Отчёт.docx — Word");
    d.project = QStringLiteral("Сайт");
    StoredSession e = productive_session(days_ago(25, "08:00:00"), 60, "чтение");
    e.title = QStringLiteral("Книга");
    return {a, b, c, d, e};
}

} // namespace

void TestJournalCorrections::menu_targets_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QList<int>>("changed");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("one row, nothing selected") << QList<int>{} << 2 << QList<int>{2} << "...";
    QTest::newRow("click inside a selection of three") << QList<int>{0, 2, 4} << 2 << QList<int>{0, 2, 4}
                                                       << " (3 зап.)...";
    QTest::newRow("click outside the selection") << QList<int>{0, 1} << 3 << QList<int>{3} << "...";
}

void TestJournalCorrections::menu_targets()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, clicked);
    QFETCH(QList<int>, changed);
    QFETCH(QString, suffix);
    Journal j;
    const auto ids = j.seed(five_sessions());
    std::vector<std::int64_t> chosen;
    for (int i : selected)
        chosen.push_back(ids[std::size_t(i)]);
    j.select(chosen);
    j.script->answer_menu(0);
    j.script->answer_item(QStringLiteral("игры"));
    j.right_click(ids[std::size_t(clicked)]);

    const auto menus = j.script->asked_of("menu");
    QCOMPARE(menus.size(), std::size_t(1));
    QCOMPARE(menus[0].choices, (QStringList{"Изменить категорию" + suffix, "Привязать к проекту" + suffix,
                                            "Привязать к задаче" + suffix}));
    QCOMPARE(menus[0].parent, &j.window);
    for (int i = 0; i < int(ids.size()); ++i)
        QCOMPARE(j.stored(ids[std::size_t(i)]).category == "игры", changed.contains(i));
    QCOMPARE(j.shell.log_lines, QStringList{QStringLiteral("Категория обновлена для %1 записей.").arg(changed.size())});
    // The visible selection stays as it was.
    QCOMPARE(j.table->selectionModel()->selectedRows().size(), selected.size());

    // Below the last row: no menu.
    const QRect last = j.table->visualRect(j.table->model()->index(j.table->rowCount() - 1, 0));
    j.corrections->show_context_menu(QPoint(10, last.bottom() + 30));
    QCOMPARE(j.script->asked_of("menu").size(), std::size_t(1));
}

void TestJournalCorrections::category_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("preselected");
    // The unsure guess of the model is preselected without its mark.
    QTest::newRow("doubted row to a productive category") << 1 << "разработка" << "Да" << "соцсети";
    QTest::newRow("productive row to an unproductive one") << 0 << "игры" << "Нет" << "разработка";
}

void TestJournalCorrections::category()
{
    QFETCH(int, row);
    QFETCH(QString, chosen);
    QFETCH(QString, mark);
    QFETCH(QString, preselected);
    Journal j;
    const auto ids = j.seed(five_sessions());
    const std::int64_t id = ids[std::size_t(row)];
    j.script->answer_menu(0);
    j.script->answer_item(chosen);
    j.right_click(id);

    const auto items = j.script->asked_of("item");
    QCOMPARE(items.size(), std::size_t(1));
    QCOMPARE(items[0].title, QStringLiteral("Коррекция истории"));
    QCOMPARE(items[0].text, QStringLiteral("Выберите правильную категорию:"));
    QCOMPARE(items[0].choices, j.classifier->category_patterns()->names());
    QCOMPARE(items[0].choices.at(items[0].current), preselected);

    QCOMPARE(j.stored(id), (Row{chosen, mark, "Ручная коррекция", j.stored(id).project, std::nullopt}));
    QCOMPARE(j.audit(), QStringList{QStringLiteral("MANUAL_CATEGORY_CHANGE | Record ID %1 changed to '%2' "
                                                   "(Productive: %3)").arg(id).arg(chosen, mark)});
    const ColorTable &colors = j.context->colors();
    QCOMPARE(j.cell(id, C_CAT), chosen);
    QCOMPARE(j.cell(id, C_PROD), mark);
    QCOMPARE(j.color(id, C_PROD), QColor(mark == "Да" ? colors.success : colors.error));
    if (row == 1)
        QCOMPARE(j.color(id, C_CAT), QColor(colors.text_main));
    // The other rows keep what they had.
    QCOMPARE(j.stored(ids[4]).classifier_type, QStringLiteral("Правила"));

    // A category the rules no longer have preselects the first entry; cancel writes nothing.
    j.table->item(j.row_of(ids[4]), C_CAT)->setText(QStringLiteral("удалённая"));
    j.script->answer_menu(0);
    j.script->answer_item(std::nullopt);
    j.right_click(ids[4]);
    QCOMPARE(j.script->asked_of("item").at(1).current, 0);
    QCOMPARE(j.stored(ids[4]).category, QStringLiteral("чтение"));
    QCOMPARE(j.shell.log_lines.size(), 1);
}

void TestJournalCorrections::real_project_is_a_correction_by_hand()
{
    Journal j;
    const auto ids = j.seed(five_sessions());
    j.select({ids[0], ids[1], ids[2]});
    j.script->answer_menu(1);
    j.script->answer_item(QStringLiteral("Сайт"));
    j.right_click(ids[1]);

    const auto items = j.script->asked_of("item");
    QCOMPARE(items.at(0).title, QStringLiteral("Привязка к проекту"));
    QCOMPARE(items.at(0).text, QStringLiteral("Выберите проект:"));
    QCOMPARE(items.at(0).choices, (QStringList{"[Без проекта]", "Проверка", "Сайт", "Отчёты"}));
    QCOMPARE(items.at(0).current, 0);
    // Each row keeps the category it shows (the doubt mark left out) and
    // becomes productive as a correction by hand, audited as such.
    QCOMPARE(j.stored(ids[0]), (Row{"разработка", "Да", "Ручная коррекция", "Сайт", std::nullopt}));
    QCOMPARE(j.stored(ids[1]), (Row{"соцсети", "Да", "Ручная коррекция", "Сайт", std::nullopt}));
    QCOMPARE(j.stored(ids[2]), (Row{"видео_развлечения", "Да", "Ручная коррекция", "Сайт", std::nullopt}));
    QStringList audit;
    const QString categories[] = {"разработка", "соцсети", "видео_развлечения"};
    for (int i = 0; i < 3; ++i)
        audit << QStringLiteral("MANUAL_PROJECT_ASSIGN | Record ID %1 assigned to project 'Сайт'").arg(ids[std::size_t(i)])
              << QStringLiteral("MANUAL_CATEGORY_CHANGE | Record ID %1 changed to '%2' (Productive: Да)")
                     .arg(ids[std::size_t(i)])
                     .arg(categories[i]);
    // The rows go in any order.
    QStringList written = j.audit();
    written.sort();
    audit.sort();
    QCOMPARE(written, audit);
    QCOMPARE(j.cell(ids[1], C_PROJ), QStringLiteral("Сайт"));
    QCOMPARE(j.cell(ids[1], C_PROD), QStringLiteral("Да"));
    QCOMPARE(j.color(ids[1], C_PROD), QColor(j.context->colors().success));
    QCOMPARE(j.cell(ids[1], C_CAT), kDoubt + "соцсети");
    QCOMPARE(j.shell.log_lines, QStringList{"Проект обновлен для 3 записей."});
    // Two titles among the rows: no keyword offered.
    QCOMPARE(j.script->asked_of("text").size(), std::size_t(0));
    // The clicked row's own project is preselected.
    j.script->answer_menu(1);
    j.script->answer_item(std::nullopt);
    j.right_click(ids[3]);
    QCOMPARE(j.script->asked_of("item").at(1).current, 2);
}

void TestJournalCorrections::keyword_offer_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<std::optional<QString>>("typed");
    QTest::addColumn<QString>("keywords"); // the record's keywords afterwards, as JSON
    QTest::addColumn<QStringList>("log");
    QTest::newRow("trimmed and lower-cased") << "Сайт" << std::optional<QString>("  Лента VK ")
                                             << R"(["Client_Site","лента vk"])"
                                             << QStringList{"Проект обновлен для 2 записей.",
                                                            "Ключевое слово 'лента vk' добавлено в проект 'Сайт'."};
    QTest::newRow("already there in other capitals") << "Сайт" << std::optional<QString>("client_SITE")
                                                     << R"(["Client_Site"])"
                                                     << QStringList{"Проект обновлен для 2 записей."};
    QTest::newRow("a record without keywords gets a list") << "Отчёты" << std::optional<QString>("vk")
                                                           << R"(["vk"])"
                                                           << QStringList{"Проект обновлен для 2 записей.",
                                                                          "Ключевое слово 'vk' добавлено в проект 'Отчёты'."};
    QTest::newRow("blank") << "Сайт" << std::optional<QString>("   ") << R"(["Client_Site"])"
                           << QStringList{"Проект обновлен для 2 записей."};
    QTest::newRow("cancelled") << "Сайт" << std::optional<QString>() << R"(["Client_Site"])"
                               << QStringList{"Проект обновлен для 2 записей."};
}

void TestJournalCorrections::keyword_offer()
{
    QFETCH(QString, project);
    QFETCH(std::optional<QString>, typed);
    QFETCH(QString, keywords);
    QFETCH(QStringList, log);
    Journal j;
    const auto ids = j.seed(five_sessions());
    ProjectsPage page(*j.context);
    j.select({ids[1], ids[2]}); // one title: "Лента — VK"
    j.script->answer_menu(1);
    j.script->answer_item(project);
    j.script->answer_text(typed);
    j.right_click(ids[2]);

    const auto texts = j.script->asked_of("text");
    QCOMPARE(texts.size(), std::size_t(1));
    QCOMPARE(texts[0].title, QStringLiteral("Автоматизация проекта"));
    QCOMPARE(texts[0].text, "Добавить это окно в правила проекта '" + project
                                + "'?\nОтредактируйте ключевое слово (оставьте самое важное):");
    QCOMPARE(texts[0].choices, QStringList{"Лента — VK"});
    QCOMPARE(QString::fromStdString(j.stored_projects().at(project.toStdString()).at("keywords").dump()), keywords);
    QCOMPARE(j.shell.log_lines, log);
    // The projects page shows what is stored.
    const int row = project == "Сайт" ? 1 : 2;
    QStringList expected;
    for (const auto &k : json::parse(keywords.toStdString()))
        expected << QString::fromStdString(k.get<std::string>());
    QTRY_COMPARE(page.projects_table->item(row, 1)->text(), expected.join(", "));
}

void TestJournalCorrections::no_project()
{
    Journal j;
    const auto ids = j.seed(five_sessions());
    j.select({ids[2], ids[3]});
    j.script->answer_menu(1);
    j.script->answer_item(QStringLiteral("[Без проекта]"));
    j.right_click(ids[3]);
    QCOMPARE(j.stored(ids[2]), (Row{"видео_развлечения", "Нет", "Правила", "", std::nullopt}));
    QCOMPARE(j.stored(ids[3]), (Row{"работа_офис", "Да", "Правила", "", std::nullopt}));
    QCOMPARE(j.cell(ids[3], C_PROJ), QString());
    QCOMPARE(j.cell(ids[2], C_PROD), QStringLiteral("Нет"));
    QCOMPARE(j.script->asked_of("text").size(), std::size_t(0));
    QCOMPARE(j.audit().size(), 2);
    QCOMPARE(j.shell.log_lines, QStringList{"Проект обновлен для 2 записей."});
}

void TestJournalCorrections::task_by_id_with_repeated_titles()
{
    Journal j;
    const std::int64_t first = j.dm->add_task(QStringLiteral("Отчёт"), QStringLiteral("Сайт"), "otchet", 0);
    const std::int64_t other = j.dm->add_task(QStringLiteral("Вёрстка"), QString(), "verstka", 0);
    const std::int64_t second = j.dm->add_task(QStringLiteral("Отчёт"), QString(), "otchet2", 0);
    const auto ids = j.seed(five_sessions());
    j.engine->update_tasks_cache();
    j.select({ids[1], ids[2]});
    j.script->answer_menu(2);
    // Storage lists the newest first; each "Отчёт" is its own entry.
    const QString older = QStringLiteral("Отчёт (Сайт, #%1)").arg(first);
    j.script->answer_item(older);
    j.right_click(ids[1]);

    const auto items = j.script->asked_of("item");
    QCOMPARE(items.at(0).title, QStringLiteral("Привязка к задаче"));
    QCOMPARE(items.at(0).text, QStringLiteral("Выберите задачу:"));
    QCOMPARE(items.at(0).choices, (QStringList{"[Без задачи]", QStringLiteral("Отчёт (#%1)").arg(second), "Вёрстка", older}));
    QCOMPARE(items.at(0).current, 0);
    QCOMPARE(j.stored(ids[1]), (Row{"соцсети", "Да", "ML", "", first}));
    QCOMPARE(j.stored(ids[2]), (Row{"видео_развлечения", "Да", "Правила", "", first}));
    QCOMPARE(j.cell(ids[1], C_TASK), QStringLiteral("Отчёт"));
    QCOMPARE(j.cell(ids[1], C_PROD), QStringLiteral("Да"));
    QCOMPARE(j.color(ids[2], C_PROD), QColor(j.context->colors().success));
    QCOMPARE(j.audit(), QStringList());
    QCOMPARE(j.shell.log_lines, QStringList{"Задача обновлена для 2 записей."});
    QCOMPARE(j.shell.pages_reloaded, std::vector<int>{MainWindow::PAGE_TASKS});
    Q_UNUSED(other);

    // The current task of the clicked row is preselected.
    j.load();
    j.script->answer_menu(2);
    j.script->answer_item(std::nullopt);
    j.right_click(ids[1]);
    QCOMPARE(j.script->asked_of("item").at(1).choices.at(j.script->asked_of("item").at(1).current),
             QStringLiteral("Отчёт (#%1)").arg(second));
}

void TestJournalCorrections::unlink_task()
{
    Journal j;
    const std::int64_t task = j.dm->add_task(QStringLiteral("Вёрстка"), QString(), "verstka", 0);
    const auto ids = j.seed(five_sessions());
    j.dm->update_sessions_task({ids[2]}, task);
    exec_sql(j.dm->db_name(), QStringLiteral("UPDATE activities SET productive = 'Нет' WHERE id = %1").arg(ids[2]));
    j.load();
    QCOMPARE(j.cell(ids[2], C_TASK), QStringLiteral("Вёрстка"));
    j.script->answer_menu(2);
    j.script->answer_item(QStringLiteral("[Без задачи]"));
    j.right_click(ids[2]);
    QCOMPARE(j.script->asked_of("item").at(0).current, 1); // "Вёрстка", the row's task
    QCOMPARE(j.stored(ids[2]), (Row{"видео_развлечения", "Нет", "Правила", "", std::nullopt}));
    QCOMPARE(j.cell(ids[2], C_TASK), QString());
    QCOMPARE(j.cell(ids[2], C_PROD), QStringLiteral("Нет"));
    QCOMPARE(j.shell.log_lines, QStringList{"Задача обновлена для 1 записей."});

    // Without tasks (or when listing them fails) only "[Без задачи]" is offered.
    exec_sql(j.dm->db_name(), QStringLiteral("DELETE FROM tasks"));
    j.script->answer_menu(2);
    j.script->answer_item(std::nullopt);
    j.right_click(ids[2]);
    QCOMPARE(j.script->asked_of("item").at(1).choices, QStringList{"[Без задачи]"});
}

void TestJournalCorrections::failing_row_left_out()
{
    Journal j;
    const auto ids = j.seed(five_sessions());
    // Gone from storage since the journal was loaded; a row without an id.
    exec_sql(j.dm->db_name(), QStringLiteral("DELETE FROM activities WHERE id = %1").arg(ids[0]));
    j.table->item(j.row_of(ids[4]), C_DATE)->setData(Qt::UserRole, QVariant());
    const QString before = j.cell(ids[0], C_CAT);
    j.table->selectAll();
    j.script->answer_menu(0);
    j.script->answer_item(QStringLiteral("чтение"));
    j.right_click(ids[2]);
    QCOMPARE(j.script->asked_of("menu").at(0).choices.at(0), QStringLiteral("Изменить категорию (5 зап.)..."));
    QCOMPARE(j.shell.log_lines, QStringList{"Категория обновлена для 3 записей."});
    QCOMPARE(j.cell(ids[0], C_CAT), before);
    QCOMPARE(j.audit().size(), 3);
    QCOMPARE(j.stored(ids[4]).classifier_type, QStringLiteral("Правила"));

    // Nothing changed at all: no line, no keyword offer.
    j.table->clearSelection();
    j.script->answer_menu(1);
    j.script->answer_item(QStringLiteral("Сайт"));
    j.right_click(ids[0]);
    QCOMPARE(j.shell.log_lines.size(), 1);
    QCOMPARE(j.script->asked_of("text").size(), std::size_t(0));
}

void TestJournalCorrections::sorted_journal_writes_the_right_rows()
{
    Journal j;
    const auto ids = j.seed(five_sessions());
    // Sorted by category: the cells that change move their rows.
    j.table->sortItems(C_CAT, Qt::AscendingOrder);
    j.select({ids[0], ids[3], ids[4]});
    j.script->answer_menu(0);
    j.script->answer_item(QStringLiteral("аааа")); // not a rule: first in the sort
    j.right_click(ids[3]);
    QCOMPARE(j.stored(ids[0]).category, QStringLiteral("аааа"));
    QCOMPARE(j.stored(ids[3]).category, QStringLiteral("аааа"));
    QCOMPARE(j.stored(ids[4]).category, QStringLiteral("аааа"));
    QCOMPARE(j.stored(ids[1]).category, QStringLiteral("соцсети"));
    QCOMPARE(j.stored(ids[2]).category, QStringLiteral("видео_развлечения"));
    for (const std::int64_t id : ids)
        QCOMPARE(j.cell(id, C_CAT).endsWith(j.stored(id).category), true);
    // Still sorted by the header's choice.
    QCOMPARE(j.table->item(0, C_CAT)->text(), QStringLiteral("аааа"));
}

void TestJournalCorrections::today_is_counted_again()
{
    Journal j;
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    StoredSession morning = unproductive_session(today + "T00:10:00", 1800, "соцсети");
    const auto ids = j.seed({morning, five_sessions().at(0)});
    j.engine->_restore_today_history();
    QCOMPARE(j.engine->get_current_stats().unproductive_time, 1800.0);
    j.select({ids[0], ids[1]});
    j.script->answer_menu(0);
    j.script->answer_item(QStringLiteral("разработка"));
    j.right_click(ids[0]);
    const CurrentStats stats = j.engine->get_current_stats();
    QCOMPARE(stats.productive_time, 1800.0);
    QCOMPARE(stats.unproductive_time, 0.0);
    QCOMPARE(stats.category_stats.value("разработка"), 1800.0);
}

QTEST_MAIN(TestJournalCorrections)
#include "test_journal_corrections.moc"
