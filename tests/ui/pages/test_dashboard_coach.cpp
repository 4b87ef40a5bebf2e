// The task suggestion of the dashboard ("✨ Что поделать?"): the rule over the
// hour habit and the task list, its question, and what Yes and No do on a
// real database with a real engine.
#include "core/data_manager.h"
#include "core/tracker.h"
#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "support/storage_support.h"
#include "support/storage_test_access.h"
#include "support/task_support.h"
#include "support/widget_lookup.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/pages/dashboard_coach.h"
#include "ui/pages/dashboard_page.h"
#include "utils/config_manager.h"

#include <QButtonGroup>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

using coach::TaskSuggestion;

namespace {

// "id:status:project:created" per task, in storage's order.
std::vector<TaskRecord> tasks_of(const QStringList &specs)
{
    std::vector<TaskRecord> tasks;
    for (const QString &spec : specs) {
        const QStringList f = spec.split(QLatin1Char(':'));
        TaskRecord t;
        t.id = f[0].toLongLong();
        t.title = QStringLiteral("Задача ") + f[0];
        t.status = f[1];
        t.project = f[2];
        t.created_at = f[3];
        tasks.push_back(t);
    }
    return tasks;
}

const QString kNoTask = QStringLiteral("У вас нет открытых задач в колонке 'Сделать'.\n"
                                       "Самое время отдохнуть или запланировать новые дела!");

} // namespace

class TestDashboardCoach : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void the_task_offered_data();
    void the_task_offered();
    void the_question_data();
    void the_question();
    void yes_takes_the_task_on_a_real_database();
    void no_changes_nothing();
    void no_open_task_informs();
    void the_question_box_in_both_looks();
};

void TestDashboardCoach::the_task_offered_data()
{
    QTest::addColumn<QString>("habit"); // the category of 9:00; empty: none for that hour
    QTest::addColumn<QStringList>("tasks");
    QTest::addColumn<qint64>("offered"); // 0: none

    const QString old = QStringLiteral("2025-01-01T08:00:00");
    const QString newer = QStringLiteral("2025-02-01T08:00:00");
    const QString newest = QStringLiteral("2025-03-01T08:00:00");
    QTest::newRow("the project inside the habit") << "разработка_сайта"
                                                  << QStringList{"1:todo:Сайт:" + newest, "2:todo::" + old} << 1ll;
    QTest::newRow("the habit inside the project does not match")
        << "сайт" << QStringList{"1:todo:разработка_сайта:" + newest, "2:todo:Другое:" + old} << 2ll;
    QTest::newRow("two matches: the first listed")
        << "разработка_сайта" << QStringList{"3:todo:сайт:" + newest, "4:todo:разработка:" + old} << 3ll;
    QTest::newRow("no habit for the hour: the oldest")
        << "" << QStringList{"1:todo:Сайт:" + newest, "2:todo:Сайт:" + old, "3:todo:Сайт:" + newer} << 2ll;
    QTest::newRow("a task without a project never matches")
        << "разработка" << QStringList{"1:todo::" + newest, "2:todo:Почта:" + old} << 2ll;
    QTest::newRow("only todo tasks") << "разработка_сайта"
                                     << QStringList{"1:in_progress:сайт:" + old, "2:done:сайт:" + old,
                                                    "3:todo:почта:" + newest}
                                     << 3ll;
    QTest::newRow("without a creation time: last") << "" << QStringList{"1:todo:a:", "2:todo:b:" + newest} << 2ll;
    QTest::newRow("equal creation times: the first listed")
        << "" << QStringList{"5:todo:a:" + old, "6:todo:b:" + old} << 5ll;
    QTest::newRow("no todo task") << "разработка" << QStringList{"1:done:разработка:" + old} << 0ll;
    QTest::newRow("no task at all") << "разработка" << QStringList{} << 0ll;
}

void TestDashboardCoach::the_task_offered()
{
    QFETCH(QString, habit);
    QFETCH(QStringList, tasks);
    QFETCH(qint64, offered);

    std::map<int, QString> profile{{8, QStringLiteral("сайт")}, {10, QStringLiteral("сайт")}};
    if (!habit.isEmpty())
        profile[9] = habit;
    const auto suggestion = coach::suggest_task(profile, 9, tasks_of(tasks));
    QCOMPARE(suggestion.has_value(), offered != 0);
    if (!suggestion)
        return;
    QCOMPARE(suggestion->task.id, offered);
    QCOMPARE(suggestion->hour, 9);
    QCOMPARE(suggestion->typical_category, habit);
}

void TestDashboardCoach::the_question_data()
{
    QTest::addColumn<QString>("habit");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("message");

    QTest::newRow("habit and project")
        << "разработка_сайта" << "Лендинг" << "Сайт"
        << "Сейчас 9:00.\nОбычно в это время вы сфокусированы на: <b>разработка_сайта</b>.<br><br>"
           "💡 <b>Рекомендую взять в работу:</b><br>«Лендинг» (Проект: Сайт)"
           "<br><br>Взять эту задачу в работу прямо сейчас?";
    QTest::newRow("no habit, no project")
        << "" << "Лендинг" << ""
        << "Сейчас 9:00.\n💡 <b>Рекомендую взять в работу:</b><br>«Лендинг»"
           "<br><br>Взять эту задачу в работу прямо сейчас?";
    QTest::newRow("typed names are escaped")
        << "<i>dev</i>" << "<b>A & B</b>" << "<img src=x>"
        << "Сейчас 9:00.\nОбычно в это время вы сфокусированы на: <b>&lt;i&gt;dev&lt;/i&gt;</b>.<br><br>"
           "💡 <b>Рекомендую взять в работу:</b><br>«&lt;b&gt;A &amp; B&lt;/b&gt;» (Проект: &lt;img src=x&gt;)"
           "<br><br>Взять эту задачу в работу прямо сейчас?";
}

void TestDashboardCoach::the_question()
{
    QFETCH(QString, habit);
    QFETCH(QString, title);
    QFETCH(QString, project);
    QFETCH(QString, message);

    TaskSuggestion s;
    s.hour = 9;
    s.typical_category = habit;
    s.task.title = title;
    s.task.project = project;
    QCOMPARE(coach::suggestion_message(s), message);
}

namespace {

// A window over a real database whose habit at 9:00 (the fake clock's hour)
// is "разработка_сайта", with the task "Лендинг" of the project "сайт" and
// an older task without a project.
struct CoachWindow
{
    CoachWindow() : w(options()) { dashboard = w.window->findChild<DashboardPage *>(); }

    static ShellWindow::Options options()
    {
        ShellWindow::Options o;
        o.real_storage = true;
        o.seed = [](DataManager &dm) {
            dm.set_reference_date(QDate(2025, 3, 10));
            dm.add_session_data(make_session_record(QStringLiteral("2025-03-07T09:50:00"), 2400,
                                                    QStringLiteral("разработка_сайта")));
            dm.add_session_data(make_session_record(QStringLiteral("2025-03-07T11:50:00"), 2400,
                                                    QStringLiteral("почта")));
            dm.flush();
            const std::int64_t older = dm.add_task(QStringLiteral("Разобрать почту"), QString(), QString(), 0);
            const std::int64_t landing =
                dm.add_task(QStringLiteral("Лендинг"), QStringLiteral("сайт"), QStringLiteral("landing"), 3600);
            db::Connection conn = raw_connection(dm);
            conn.run("UPDATE tasks SET created_at = ? WHERE id = ?", QStringLiteral("2025-01-01T08:00:00"), older);
            conn.run("UPDATE tasks SET created_at = ? WHERE id = ?", QStringLiteral("2025-03-01T08:00:00"), landing);
        };
        return o;
    }

    std::int64_t task_id(const QString &title) const
    {
        for (const TaskRecord &t : w.storage->get_all_tasks_with_time())
            if (t.title == title)
                return t.id;
        return -1;
    }
    QString status(std::int64_t id) const { return describe(raw_task(*w.storage, id).at("status")); }
    int page() const { return w.window->findChild<QStackedWidget *>(QStringLiteral("pages"))->currentIndex(); }
    QString page_title() const { return w.window->findChild<QLabel *>(QStringLiteral("page_title"))->text(); }
    int coach_lines() const
    {
        int n = 0;
        for (const QString &line : w.log_lines())
            n += line.startsWith(QStringLiteral("AI Coach:"));
        return n;
    }

    ShellWindow w;
    DashboardPage *dashboard = nullptr;
};

} // namespace

void TestDashboardCoach::yes_takes_the_task_on_a_real_database()
{
    CoachWindow c;
    QCOMPARE(c.w.engine->habit_profile().at(9), QStringLiteral("разработка_сайта"));
    const std::int64_t landing = c.task_id(QStringLiteral("Лендинг"));
    QVERIFY(!c.w.engine->is_tracking());

    QString title, text;
    Qt::TextFormat format = Qt::PlainText;
    QWidget *parent = nullptr;
    c.w.script().answer_dialog([&](QDialog &dialog) -> std::optional<int> {
        auto &box = dynamic_cast<QMessageBox &>(dialog);
        title = box.windowTitle();
        text = box.text();
        format = box.textFormat();
        parent = box.parentWidget();
        box.button(QMessageBox::Yes)->click();
        return std::nullopt;
    });
    named<QPushButton>(c.dashboard, "btn_ai_suggest")->click();

    QCOMPARE(title, QStringLiteral("✨ AI Рекомендация"));
    QCOMPARE(format, Qt::RichText);
    QCOMPARE(parent, c.w.window.get());
    QVERIFY2(text.contains(QStringLiteral("<b>разработка_сайта</b>")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("«Лендинг» (Проект: сайт)")));

    QCOMPARE(c.status(landing), QStringLiteral("text:in_progress"));
    QCOMPARE(c.w.engine->manual_task_id(), std::optional<std::int64_t>(landing));
    QCOMPARE(c.w.engine->manual_task_title(), QStringLiteral("Лендинг"));
    QVERIFY(c.w.engine->is_tracking());
    QVERIFY(!c.w.header_button("btn_primary")->isEnabled());
    QCOMPARE(c.page(), int(MainWindow::PAGE_TASKS));
    QCOMPARE(c.page_title(), QStringLiteral("Задачи"));
    QCOMPARE(c.w.menu_group()->checkedId(), int(MainWindow::PAGE_TASKS));
    QCOMPARE(c.coach_lines(), 1);
    QVERIFY(c.w.log_lines().contains(QStringLiteral("AI Coach: Задача 'Лендинг' взята в работу.")));
    QCOMPARE(c.w.script().unanswered, QStringList{});
}

void TestDashboardCoach::no_changes_nothing()
{
    CoachWindow c;
    const std::int64_t landing = c.task_id(QStringLiteral("Лендинг"));
    c.w.script().answer_dialog([](QDialog &) -> std::optional<int> { return QMessageBox::No; });
    named<QPushButton>(c.dashboard, "btn_ai_suggest")->click();

    QCOMPARE(c.w.script().asked_of(QStringLiteral("dialog")).size(), std::size_t(1));
    QCOMPARE(c.status(landing), QStringLiteral("text:todo"));
    QCOMPARE(c.w.engine->manual_task_id(), std::nullopt);
    QVERIFY(!c.w.engine->is_tracking());
    QCOMPARE(c.page(), int(MainWindow::PAGE_DASHBOARD));
    QCOMPARE(c.page_title(), QStringLiteral("Обзор"));
    QCOMPARE(c.coach_lines(), 0);

    // Closing the box is the same as No.
    named<QPushButton>(c.dashboard, "btn_ai_suggest")->click();
    QCOMPARE(c.w.script().unanswered, QStringList{QStringLiteral("dialog")});
    QCOMPARE(c.status(landing), QStringLiteral("text:todo"));
    QCOMPARE(c.page(), int(MainWindow::PAGE_DASHBOARD));
}

void TestDashboardCoach::no_open_task_informs()
{
    CoachWindow c;
    ScriptedPrompter &script = c.w.script();
    for (const TaskRecord &t : c.w.storage->get_all_tasks_with_time())
        QVERIFY(c.w.storage->update_task_status(t.id, QStringLiteral("done")));
    named<QPushButton>(c.dashboard, "btn_ai_suggest")->click();

    const auto asked = script.asked;
    QCOMPARE(asked.size(), std::size_t(1));
    QCOMPARE(asked[0].kind, QStringLiteral("information"));
    QCOMPARE(asked[0].title, QStringLiteral("AI Coach"));
    QCOMPARE(asked[0].text, kNoTask);
    QCOMPARE(c.page(), int(MainWindow::PAGE_DASHBOARD));
    QCOMPARE(c.coach_lines(), 0);
}

void TestDashboardCoach::the_question_box_in_both_looks()
{
    CoachWindow c;
    c.w.window->resize(1400, 850);
    c.w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(c.w.window.get()));
    const QString shots = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");

    for (const bool dark : {true, false}) {
        c.w.context->set_theme(dark);
        QCoreApplication::processEvents();
        bool shown = false;
        c.w.script().answer_dialog([&](QDialog &dialog) -> std::optional<int> {
            auto &box = dynamic_cast<QMessageBox &>(dialog);
            box.show();
            QCoreApplication::processEvents();
            // The message is drawn as rich text: the bold habit, no markup shown.
            auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            shown = label && label->isVisible() && label->textFormat() == Qt::RichText
                    && label->width() >= label->minimumSizeHint().width();
            if (!shots.isEmpty())
                box.grab().save(shots + QStringLiteral("/ai_suggestion_") + (dark ? "dark" : "light")
                                + QStringLiteral(".png"));
            return QMessageBox::No;
        });
        named<QPushButton>(c.dashboard, "btn_ai_suggest")->click();
        QVERIFY(shown);
    }
    QCOMPARE(c.w.script().unanswered, QStringList{});
}

QTEST_MAIN(TestDashboardCoach)
#include "test_dashboard_coach.moc"
