// The new-task and the edit form driven through their widgets (found by
// object name) and read back with get_data: the default period under a fixed
// clock (also inside a daylight-saving gap), every field's form in the data,
// the two key orders, the predecessor and checklist buttons on empty and
// repeated choices, and the edit form's prefill from stored values as they
// occur (dates alone, with a time, missing, unreadable; estimates; removed
// projects; every stored form of `depends_on`; unknown priorities; broken
// tags and checklists), with what saving unchanged gives back.
#include "ui/boards/task_fields.h"
#include "ui/dialogs/task_dialog.h"
#include "ui/dialogs/task_edit_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <cstdlib>
#include <ctime>

Q_DECLARE_METATYPE(LocalDateTime)

namespace {

const LocalDateTime kNow(QDate(2025, 3, 11), QTime(14, 37, 12), 0);

// The seeded tasks offered as predecessors (ids 1..4, the second one done).
std::vector<TaskRecord> offered()
{
    std::vector<TaskRecord> tasks;
    const char *titles[] = {"Собрать релиз", "Старый отчёт", "Обновить \"зависимости\"", "Макет"};
    const char *statuses[] = {"todo", "done", "in_progress", "todo"};
    for (int i = 0; i < 4; ++i) {
        TaskRecord t;
        t.id = i + 1;
        t.title = QString::fromUtf8(titles[i]);
        t.status = QString::fromLatin1(statuses[i]);
        tasks.push_back(t);
    }
    return tasks;
}

const QStringList kProjects = {QStringLiteral("Tempovia"), QStringLiteral("Сайт")};

template <typename T>
T *part(QDialog &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no %s in the form", name);
    return widget;
}

void click(QDialog &dialog, const char *button)
{
    part<QPushButton>(dialog, button)->click();
}

// The form's data as "key: value" lines, in its own key order.
QStringList lines(const TaskFormData &data)
{
    QStringList out;
    for (const QString &key : data.keys())
        out << key + QStringLiteral(": ") + data.value(key).toString();
    return out;
}

QStringList list_texts(QListWidget *list)
{
    QStringList texts;
    for (int r = 0; r < list->count(); ++r)
        texts << list->item(r)->text();
    return texts;
}

// A stored task as storage lists it: its own id 5, nothing set but the title.
TaskRecord stored_task()
{
    TaskRecord t;
    t.id = 5;
    t.title = QStringLiteral("Подготовить отчёт");
    t.status = QStringLiteral("todo");
    t.priority = QStringLiteral("medium");
    t.tags = QStringLiteral("[]");
    t.checklist = QStringLiteral("[]");
    t.start_date = QStringLiteral("2025-03-11 10:00");
    t.end_date = QStringLiteral("2025-03-12 10:00");
    return t;
}

QVariant dependency(const TaskDependsOn &value)
{
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return QVariant::fromValue<qint64>(*i);
    if (const auto *t = std::get_if<QString>(&value))
        return *t;
    return {};
}

TaskDependsOn dependency(const QVariant &value)
{
    if (!value.isValid())
        return {};
    if (value.typeId() == QMetaType::LongLong)
        return value.toLongLong();
    return value.toString();
}

} // namespace

class TestTaskDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void default_period_data();
    void default_period();
    void get_data_data();
    void get_data();
    void buttons_on_empty_and_repeated_choices();
    void enter_adds_a_checklist_item();
    void prefill_dates_data();
    void prefill_dates();
    void prefill_fields_data();
    void prefill_fields();
    void prefill_dependencies_data();
    void prefill_dependencies();
    void prefill_checklist_and_tags_data();
    void prefill_checklist_and_tags();
    void edit_form_title_and_history();
};

void TestTaskDialog::initTestCase()
{
    // A zone with daylight saving, so that a moment in its gap would move
    // if the editors took the wall-clock fields as local time.
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

void TestTaskDialog::default_period_data()
{
    QTest::addColumn<LocalDateTime>("now");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("afternoon") << kNow << "2025-03-11 14:00" << "2025-03-12 14:00";
    QTest::newRow("on the hour") << LocalDateTime(QDate(2025, 3, 11), QTime(9, 0), 0) << "2025-03-11 09:00"
                                 << "2025-03-12 09:00";
    QTest::newRow("before midnight at a month's end")
        << LocalDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), 0) << "2024-02-29 23:00" << "2024-03-01 23:00";
    QTest::newRow("in the spring-forward gap") << LocalDateTime(QDate(2025, 3, 30), QTime(2, 30), 0)
                                               << "2025-03-30 02:00" << "2025-03-31 02:00";
    QTest::newRow("the day before the gap") << LocalDateTime(QDate(2025, 3, 29), QTime(2, 45), 0)
                                            << "2025-03-29 02:00" << "2025-03-30 02:00";
}

void TestTaskDialog::default_period()
{
    QFETCH(LocalDateTime, now);
    QFETCH(QString, start);
    QFETCH(QString, end);
    TaskDialog dialog(kProjects, offered(), now);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Новая задача"));
    const TaskFormData data = dialog.get_data();
    QCOMPARE(data.start_date, start);
    QCOMPARE(data.end_date, end);
    // As the user sees it.
    QCOMPARE(part<QDateTimeEdit>(dialog, "date_start")->text(),
             QStringLiteral("%1.%2.%3 %4").arg(start.mid(8, 2), start.mid(5, 2), start.left(4), start.mid(11)));
}

void TestTaskDialog::get_data_data()
{
    QTest::addColumn<bool>("edit_form");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("project");
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("priority");      // row of the priority combo
    QTest::addColumn<QStringList>("tags");  // check boxes in click order
    QTest::addColumn<QStringList>("checks"); // "+text" ticked, "-text" open, "~text" typed and not added
    QTest::addColumn<QList<int>>("deps");    // rows of the predecessor combo, in click order
    QTest::addColumn<QStringList>("expected");

    const auto expect = [](bool edit, const QString &title, const QString &project, const QString &keyword,
                           const QString &estimate, const QString &desc, const QString &tags, const QString &checklist,
                           const QString &deps, const QString &priority) {
        QStringList out = {"title: " + title,       "project: " + project, "keyword: " + keyword,
                           "estimate_sec: " + estimate, "description: " + desc};
        if (edit)
            out << "checklist: " + checklist << "tags: " + tags;
        else
            out << "tags: " + tags << "checklist: " + checklist;
        out << "start_date: 2025-03-11 14:00" << "end_date: 2025-03-12 14:00" << "depends_on: " + deps
            << "priority: " + priority;
        return out;
    };
    for (const bool edit : {false, true}) {
        const QString form = edit ? QStringLiteral("edit: ") : QStringLiteral("new: ");
        QTest::newRow(qPrintable(form + "nothing entered"))
            << edit << "" << "" << "" << "" << 0 << 1 << QStringList{} << QStringList{} << QList<int>{}
            << expect(edit, "", "", "", "0", "", "[]", "[]", "[]", "medium");
        QTest::newRow(qPrintable(form + "surrounding blanks go"))
            << edit << "  Релиз 1.3 \t" << " TASK-12 " << "\n  Ссылка: https://x.test/a?b=1  \n" << "Сайт" << 1 << 0
            << QStringList{} << QStringList{"~   "} << QList<int>{}
            << expect(edit, "Релиз 1.3", "Сайт", "TASK-12", "3600", "Ссылка: https://x.test/a?b=1", "[]", "[]", "[]",
                      "high");
        QTest::newRow(qPrintable(form + "tags in table order, checklist as typed"))
            << edit << "Отчёт" << "" << "" << "Tempovia" << 1000 << 2
            << QStringList{"routine", "urgent", "research"}
            << QStringList{"+Собрать \"цифры\"", "-Путь C:\\отчёты", "-✅ готово"} << QList<int>{}
            << expect(edit, "Отчёт", "Tempovia", "", "3600000", "", R"(["urgent", "research", "routine"])",
                      R"([{"text": "Собрать \"цифры\"", "checked": true}, {"text": "Путь C:\\отчёты", "checked": false}, )"
                      R"({"text": "✅ готово", "checked": false}])",
                      "[]", "low");
        QTest::newRow(qPrintable(form + "a repeated predecessor counts once"))
            << edit << "Сборка" << "" << "" << "[Без проекта]" << 0 << 1 << QStringList{} << QStringList{}
            << QList<int>{2, 0, 2, 1} << expect(edit, "Сборка", "", "", "0", "", "[]", "[]", "[3, 1, 2]", "medium");
    }
}

void TestTaskDialog::get_data()
{
    QFETCH(bool, edit_form);
    QFETCH(QString, title);
    QFETCH(QString, keyword);
    QFETCH(QString, description);
    QFETCH(QString, project);
    QFETCH(int, hours);
    QFETCH(int, priority);
    QFETCH(QStringList, tags);
    QFETCH(QStringList, checks);
    QFETCH(QList<int>, deps);
    QFETCH(QStringList, expected);

    // The edit form of a task with nothing set, over a fresh form's dates.
    TaskRecord blank;
    blank.id = 99;
    blank.start_date = QStringLiteral("2025-03-11 14:00");
    blank.end_date = QStringLiteral("2025-03-12 14:00");
    std::unique_ptr<TaskDialog> dialog;
    if (edit_form)
        dialog = std::make_unique<TaskEditDialog>(blank, kProjects, offered(), std::vector<TaskTimeHistoryRow>{}, kNow);
    else
        dialog = std::make_unique<TaskDialog>(kProjects, offered(), kNow);
    QDialog &d = *dialog;

    part<QLineEdit>(d, "inp_title")->setText(title);
    part<QLineEdit>(d, "inp_keyword")->setText(keyword);
    part<QPlainTextEdit>(d, "inp_desc")->setPlainText(description);
    if (!project.isEmpty())
        part<QComboBox>(d, "combo_project")->setCurrentText(project);
    part<QSpinBox>(d, "spin_estimate")->setValue(hours);
    part<QComboBox>(d, "combo_priority")->setCurrentIndex(priority);
    for (const QString &tag : tags)
        part<QCheckBox>(d, qPrintable("chk_tag_" + tag))->click();
    for (const QString &check : checks) {
        part<QLineEdit>(d, "inp_new_check")->setText(check.mid(1));
        click(d, "btn_add_check");
        if (check.startsWith('~')) {
            QCOMPARE(part<QLineEdit>(d, "inp_new_check")->text(), check.mid(1)); // kept in the field
            continue;
        }
        QCOMPARE(part<QLineEdit>(d, "inp_new_check")->text(), QString());
        QListWidget *list = part<QListWidget>(d, "list_check");
        QListWidgetItem *item = list->item(list->count() - 1);
        QCOMPARE(item->checkState(), Qt::Unchecked); // added open
        QVERIFY(item->flags() & Qt::ItemIsUserCheckable);
        QVERIFY(!(item->flags() & Qt::ItemIsEditable));
        if (check.startsWith('+'))
            item->setCheckState(Qt::Checked);
    }
    for (const int row : deps) {
        part<QComboBox>(d, "combo_all_tasks")->setCurrentIndex(row);
        click(d, "btn_add_dependency");
    }
    QCOMPARE(lines(dialog->get_data()), expected);
    // Read twice, the same: reading changes nothing.
    QCOMPARE(lines(dialog->get_data()), expected);
}

void TestTaskDialog::buttons_on_empty_and_repeated_choices()
{
    // No task to depend on: the combo is empty and "Добавить связь" adds nothing.
    TaskDialog empty(kProjects, {}, kNow);
    QCOMPARE(part<QComboBox>(empty, "combo_all_tasks")->count(), 0);
    click(empty, "btn_add_dependency");
    QCOMPARE(part<QListWidget>(empty, "list_active_deps")->count(), 0);
    click(empty, "btn_del_dependency");
    click(empty, "btn_del_check");
    QCOMPARE(empty.get_data().depends_on, QStringLiteral("[]"));

    TaskDialog dialog(kProjects, offered(), kNow);
    auto *combo = part<QComboBox>(dialog, "combo_all_tasks");
    // Every task, done ones too, in the given order, with its id.
    QCOMPARE(combo->count(), 4);
    QCOMPARE(combo->itemText(1), QStringLiteral("Старый отчёт"));
    QCOMPARE(combo->itemData(2).toLongLong(), 3);
    combo->setCurrentIndex(2);
    click(dialog, "btn_add_dependency");
    click(dialog, "btn_add_dependency");
    auto *deps = part<QListWidget>(dialog, "list_active_deps");
    QCOMPARE(list_texts(deps), QStringList{"🔗 Обновить \"зависимости\""});
    QCOMPARE(deps->item(0)->data(Qt::UserRole).toLongLong(), 3);
    combo->setCurrentIndex(0);
    click(dialog, "btn_add_dependency");
    // Nothing selected: nothing removed.
    deps->setCurrentRow(-1);
    click(dialog, "btn_del_dependency");
    QCOMPARE(deps->count(), 2);
    deps->setCurrentRow(0);
    click(dialog, "btn_del_dependency");
    QCOMPARE(list_texts(deps), QStringList{"🔗 Собрать релиз"});
    QCOMPARE(dialog.get_data().depends_on, QStringLiteral("[1]"));

    auto *field = part<QLineEdit>(dialog, "inp_new_check");
    auto *checks = part<QListWidget>(dialog, "list_check");
    for (const char *text : {"Первый", "Второй", "Третий"}) {
        field->setText(QString::fromUtf8(text));
        click(dialog, "btn_add_check");
    }
    checks->setCurrentRow(-1);
    click(dialog, "btn_del_check");
    QCOMPARE(checks->count(), 3);
    checks->setCurrentRow(1);
    click(dialog, "btn_del_check");
    QCOMPARE(list_texts(checks), (QStringList{"Первый", "Третий"}));
}

void TestTaskDialog::enter_adds_a_checklist_item()
{
    TaskDialog dialog(kProjects, offered(), kNow);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    part<QTabWidget>(dialog, "tabs")->setCurrentIndex(1);
    auto *field = part<QLineEdit>(dialog, "inp_new_check");
    field->setFocus();
    field->setText(QStringLiteral("Проверить графики"));
    QTest::keyClick(field, Qt::Key_Return);
    // The item is added and the form stays open.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(list_texts(part<QListWidget>(dialog, "list_check")), QStringList{"Проверить графики"});
    QCOMPARE(field->text(), QString());
    // Enter in the title field is "Создать".
    auto *title = part<QLineEdit>(dialog, "inp_title");
    title->setFocus();
    QTest::keyClick(title, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestTaskDialog::prefill_dates_data()
{
    QTest::addColumn<QVariant>("start");
    QTest::addColumn<QVariant>("end");
    QTest::addColumn<QString>("saved_start");
    QTest::addColumn<QString>("saved_end");
    QTest::addColumn<QString>("shown_start");
    // kNow is 2025-03-11 14:37:12.
    QTest::newRow("dates alone: 09:00 and 18:00") << QVariant("2025-03-05") << QVariant("2025-03-07")
                                                  << "2025-03-05 09:00" << "2025-03-07 18:00" << "05.03.2025 09:00";
    QTest::newRow("with a time of day") << QVariant("2025-03-05 07:15") << QVariant("2025-03-06 23:45")
                                        << "2025-03-05 07:15" << "2025-03-06 23:45" << "05.03.2025 07:15";
    QTest::newRow("missing: now, minutes kept") << QVariant() << QVariant() << "2025-03-11 14:37"
                                                << "2025-03-11 14:37" << "11.03.2025 14:37";
    QTest::newRow("empty: now") << QVariant("") << QVariant("") << "2025-03-11 14:37" << "2025-03-11 14:37"
                                << "11.03.2025 14:37";
    QTest::newRow("unreadable: now") << QVariant("05.03.2025") << QVariant("2025-03-06T10:00") << "2025-03-11 14:37"
                                     << "2025-03-11 14:37" << "11.03.2025 14:37";
    QTest::newRow("end before start kept") << QVariant("2025-03-09 12:00") << QVariant("2025-03-01")
                                           << "2025-03-09 12:00" << "2025-03-01 18:00" << "09.03.2025 12:00";
    QTest::newRow("in the spring-forward gap") << QVariant("2025-03-30 02:30") << QVariant("2025-03-30")
                                               << "2025-03-30 02:30" << "2025-03-30 18:00" << "30.03.2025 02:30";
}

void TestTaskDialog::prefill_dates()
{
    QFETCH(QVariant, start);
    QFETCH(QVariant, end);
    QFETCH(QString, saved_start);
    QFETCH(QString, saved_end);
    QFETCH(QString, shown_start);
    TaskRecord task = stored_task();
    task.start_date = start.isValid() ? std::optional<QString>(start.toString()) : std::nullopt;
    task.end_date = end.isValid() ? std::optional<QString>(end.toString()) : std::nullopt;
    TaskEditDialog dialog(task, kProjects, offered(), {}, kNow);
    QCOMPARE(part<QDateTimeEdit>(dialog, "date_start")->text(), shown_start);
    QCOMPARE(part<QDateTimeEdit>(dialog, "date_start")->displayFormat(), QStringLiteral("dd.MM.yyyy HH:mm"));
    QVERIFY(part<QDateTimeEdit>(dialog, "date_end")->calendarPopup());
    const TaskFormData data = dialog.get_data();
    QCOMPARE(data.start_date, saved_start);
    QCOMPARE(data.end_date, saved_end);
}

void TestTaskDialog::prefill_fields_data()
{
    QTest::addColumn<qint64>("estimate_sec");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("priority");
    QTest::addColumn<int>("hours");
    QTest::addColumn<QString>("shown_project");
    QTest::addColumn<QString>("shown_priority");
    QTest::addColumn<QStringList>("saved"); // estimate_sec, project, priority
    QTest::newRow("as stored") << qint64(7200) << "Сайт" << "high" << 2 << "Сайт" << "🚩 Высокий"
                               << QStringList{"7200", "Сайт", "high"};
    QTest::newRow("an hour and a half cut to one") << qint64(5400) << "" << "low" << 1 << "[Без проекта]"
                                                   << "💤 Низкий" << QStringList{"3600", "", "low"};
    QTest::newRow("under an hour is none") << qint64(3599) << "Tempovia" << "medium" << 0 << "Tempovia"
                                           << "🔹 Средний" << QStringList{"0", "Tempovia", "medium"};
    QTest::newRow("over 1000 hours capped") << qint64(3'600'000 + 7200) << "" << "" << 1000 << "[Без проекта]"
                                            << "🔹 Средний" << QStringList{"3600000", "", "medium"};
    QTest::newRow("a negative estimate is none") << qint64(-3600) << "" << "" << 0 << "[Без проекта]"
                                                 << "🔹 Средний" << QStringList{"0", "", "medium"};
    QTest::newRow("a removed project is none") << qint64(0) << "Старый проект" << "low" << 0 << "[Без проекта]"
                                               << "💤 Низкий" << QStringList{"0", "", "low"};
    QTest::newRow("a project differing in case is none")
        << qint64(0) << "tempovia" << "high" << 0 << "[Без проекта]" << "🚩 Высокий" << QStringList{"0", "", "high"};
    QTest::newRow("an unknown priority is medium") << qint64(0) << "" << "urgent" << 0 << "[Без проекта]"
                                                   << "🔹 Средний" << QStringList{"0", "", "medium"};
}

void TestTaskDialog::prefill_fields()
{
    QFETCH(qint64, estimate_sec);
    QFETCH(QString, project);
    QFETCH(QString, priority);
    QFETCH(int, hours);
    QFETCH(QString, shown_project);
    QFETCH(QString, shown_priority);
    QFETCH(QStringList, saved);
    TaskRecord task = stored_task();
    task.estimate_sec = estimate_sec;
    task.project = project;
    task.priority = priority;
    task.keyword = QStringLiteral("отчёт, report");
    task.description = QStringLiteral("ТЗ: https://x.test/spec\nВторая строка");
    TaskEditDialog dialog(task, kProjects, offered(), {}, kNow);
    QCOMPARE(part<QSpinBox>(dialog, "spin_estimate")->value(), hours);
    QCOMPARE(part<QComboBox>(dialog, "combo_project")->currentText(), shown_project);
    QCOMPARE(part<QComboBox>(dialog, "combo_priority")->currentText(), shown_priority);
    QCOMPARE(part<QLineEdit>(dialog, "inp_title")->text(), task.title);
    QCOMPARE(part<QLineEdit>(dialog, "inp_keyword")->text(), task.keyword);
    QCOMPARE(part<QPlainTextEdit>(dialog, "inp_desc")->toPlainText(), task.description);
    const TaskFormData data = dialog.get_data();
    QCOMPARE((QStringList{QString::number(data.estimate_sec), data.project, data.priority}), saved);
    QCOMPARE(data.keyword, task.keyword);
    QCOMPARE(data.description, task.description);
}

void TestTaskDialog::prefill_dependencies_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("saved");
    // The edited task is 5; tasks 1..4 exist.
    QTest::newRow("null") << QVariant() << QStringList{} << "[]";
    QTest::newRow("an integer") << QVariant::fromValue<qint64>(3) << QStringList{"🔗 Обновить \"зависимости\""}
                                << "[3]";
    QTest::newRow("digits") << QVariant("2") << QStringList{"🔗 Старый отчёт"} << "[2]";
    QTest::newRow("a list, its order kept") << QVariant("[4, 1]") << QStringList{"🔗 Макет", "🔗 Собрать релиз"}
                                            << "[4, 1]";
    QTest::newRow("a deleted task dropped") << QVariant("[1, 77, 2]")
                                            << QStringList{"🔗 Собрать релиз", "🔗 Старый отчёт"} << "[1, 2]";
    QTest::newRow("the task itself dropped") << QVariant("[5, 3]") << QStringList{"🔗 Обновить \"зависимости\""}
                                             << "[3]";
    QTest::newRow("itself alone") << QVariant::fromValue<qint64>(5) << QStringList{} << "[]";
    QTest::newRow("an empty list") << QVariant("[]") << QStringList{} << "[]";
    QTest::newRow("empty text") << QVariant("") << QStringList{} << "[]";
    QTest::newRow("garbage") << QVariant("1, 2") << QStringList{} << "[]";
    QTest::newRow("a broken list") << QVariant("[1, 2") << QStringList{} << "[]";
    QTest::newRow("a list of other things") << QVariant(R"([true, "2", 3.0, {"id": 1}, 4])") << QStringList{"🔗 Макет"}
                                            << "[4]";
    QTest::newRow("a negative id") << QVariant::fromValue<qint64>(-1) << QStringList{} << "[]";
}

void TestTaskDialog::prefill_dependencies()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, shown);
    QFETCH(QString, saved);
    TaskRecord task = stored_task();
    task.depends_on = dependency(stored);
    QCOMPARE(dependency(task.depends_on), stored);
    std::vector<TaskRecord> tasks = offered();
    tasks.insert(tasks.begin() + 2, task); // listed among them, never offered
    TaskEditDialog dialog(task, kProjects, tasks, {}, kNow);
    auto *combo = part<QComboBox>(dialog, "combo_all_tasks");
    QCOMPARE(combo->count(), 4);
    QCOMPARE(combo->findData(QVariant::fromValue<qint64>(5)), -1);
    QCOMPARE(list_texts(part<QListWidget>(dialog, "list_active_deps")), shown);
    QCOMPARE(dialog.get_data().depends_on, saved);
}

void TestTaskDialog::prefill_checklist_and_tags_data()
{
    QTest::addColumn<QString>("checklist");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QStringList>("items"); // "+text" ticked, "-text" open
    QTest::addColumn<QStringList>("checked_tags");
    QTest::addColumn<QString>("saved_checklist");
    QTest::addColumn<QString>("saved_tags");
    QTest::newRow("as stored") << R"([{"text": "Черновик", "checked": true}, {"text": "Ревью", "checked": false}])"
                               << R"(["routine", "bug"])" << QStringList{"+Черновик", "-Ревью"}
                               << QStringList{"bug", "routine"}
                               << R"([{"text": "Черновик", "checked": true}, {"text": "Ревью", "checked": false}])"
                               << R"(["bug", "routine"])";
    QTest::newRow("checked by its truth") << R"([{"text": "a", "checked": 1}, {"text": "b", "checked": ""}, )"
                                             R"({"text": "c", "checked": "да"}, {"text": "d", "checked": null}])"
                                          << "[]" << QStringList{"+a", "-b", "+c", "-d"} << QStringList{}
                                          << R"([{"text": "a", "checked": true}, {"text": "b", "checked": false}, )"
                                             R"({"text": "c", "checked": true}, {"text": "d", "checked": false}])"
                                          << "[]";
    QTest::newRow("loaded up to a bad entry")
        << R"([{"text": "a", "checked": true}, {"text": "b"}, {"text": "c", "checked": true}])"
        << R"(["urgent", "nonsense", 5])" << QStringList{"+a"} << QStringList{"urgent"}
        << R"([{"text": "a", "checked": true}])" << R"(["urgent"])";
    QTest::newRow("a text that is not text ends it") << R"([{"text": 7, "checked": true}])" << "" << QStringList{}
                                                     << QStringList{} << "[]" << "[]";
    QTest::newRow("no JSON at all") << "not json" << "urgent" << QStringList{} << QStringList{} << "[]" << "[]";
    QTest::newRow("an object, not a list") << R"({"text": "a", "checked": true})" << R"({"urgent": 1})"
                                           << QStringList{} << QStringList{} << "[]" << "[]";
    QTest::newRow("missing") << "" << "" << QStringList{} << QStringList{} << "[]" << "[]";
}

void TestTaskDialog::prefill_checklist_and_tags()
{
    QFETCH(QString, checklist);
    QFETCH(QString, tags);
    QFETCH(QStringList, items);
    QFETCH(QStringList, checked_tags);
    QFETCH(QString, saved_checklist);
    QFETCH(QString, saved_tags);
    TaskRecord task = stored_task();
    task.checklist = checklist;
    task.tags = tags;
    TaskEditDialog dialog(task, kProjects, offered(), {}, kNow);
    QStringList shown;
    auto *list = part<QListWidget>(dialog, "list_check");
    for (int r = 0; r < list->count(); ++r)
        shown << (list->item(r)->checkState() == Qt::Checked ? "+" : "-") + list->item(r)->text();
    QCOMPARE(shown, items);
    QStringList ticked;
    for (const task_fields::Tag &tag : task_fields::tags())
        if (part<QCheckBox>(dialog, qPrintable("chk_tag_" + tag.key))->isChecked())
            ticked << tag.key;
    QCOMPARE(ticked, checked_tags);
    QCOMPARE(dialog.get_data().checklist, saved_checklist);
    QCOMPARE(dialog.get_data().tags, saved_tags);
}

void TestTaskDialog::edit_form_title_and_history()
{
    TaskRecord task = stored_task();
    // 29 letters, then an emoji (two UTF-16 units) as the 30th character.
    task.title = QString(29, QChar(u'ж')) + QStringLiteral("🚀 и ещё немного текста");
    std::vector<TaskTimeHistoryRow> history = {
        {"2025-03-11", "14:30:00", 3725, "code.exe", "main.cpp - tempovia"},
        {"2025-03-11", "12:00:00", 125, "unknownapp.EXE", "Отчёт"},
        {"2025-03-10", "18:00:00", 60, "", "<b>x</b>"},
        {"2025-03-10", "09:00:00", 45, "chrome.exe", "Docs"},
        {"2025-03-09", "09:00:00", 0, "figma", "Макет"},
    };
    TaskEditDialog dialog(task, kProjects, offered(), history, kNow);
    QCOMPARE(dialog.windowTitle(), "Карточка задачи: " + QString(29, QChar(u'ж')) + "🚀");
    QCOMPARE(part<QLineEdit>(dialog, "inp_title")->text(), task.title);
    auto *tabs = part<QTabWidget>(dialog, "tabs");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(1), QStringLiteral("История времени"));
    QCOMPARE(part<QPushButton>(dialog, "btn_accept")->text(), QStringLiteral("Сохранить изменения"));

    QAbstractItemModel *model = part<QTableView>(dialog, "history_table")->model();
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"Дата", "Время", "Длит.", "Окно"}));
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join(" | ");
    }
    QCOMPARE(rows, (QStringList{
                       "2025-03-11 | 14:30:00 | 62м 5с | VS Code: main.cpp - tempovia",
                       "2025-03-11 | 12:00:00 | 2м 5с | Unknownapp: Отчёт",
                       "2025-03-10 | 18:00:00 | 1м 0с | Неизвестно: <b>x</b>",
                       "2025-03-10 | 09:00:00 | 45с | Google Chrome: Docs",
                       "2025-03-09 | 09:00:00 | 0с | Figma: Макет",
                   }));
    // Shown, not edited.
    QCOMPARE(part<QTableView>(dialog, "history_table")->editTriggers(), QAbstractItemView::NoEditTriggers);
}

QTEST_MAIN(TestTaskDialog)
#include "test_task_dialog.moc"
