// The task forms opened from the window's own chart over real storage: a
// task and a milestone created on the day of a right click on the empty
// chart (or from a bar's menu, without a preset), a task duplicated and its
// copy opened at once, a task edited. The real forms are filled by object
// name and confirmed by their buttons; the rows are read back and the
// rebuilds counted.
#include "core/data_manager.h"
#include "core/tracker.h"
#include "support/gantt_fixture.h"
#include "utils/config_manager.h"
#include "support/scripted_prompter.h"
#include "support/storage_test_access.h"
#include "support/task_support.h"
#include "ui/dialogs/task_dialog.h"
#include "ui/gantt/gantt_dependency_arrow.h"
#include "ui/gantt/gantt_task_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGraphicsView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The chart's first day is 2024-05-01: three days before the earliest task.
const LocalDateTime kNow(QDate(2024, 5, 10), QTime(12, 20), 0);
const QDate kFirstDay(2024, 5, 1);

// The bar menu's first entries.
namespace entry {
constexpr int create = 0, milestone = 1, duplicate = 2, edit = 3;
} // namespace entry

db::Value text(const char *value)
{
    return QString::fromUtf8(value);
}

QString column(GanttWindow &g, std::int64_t id, const char *name)
{
    const RawRow row = raw_task(*g.shell->storage, id);
    const auto it = row.find(name);
    return it == row.end() ? QStringLiteral("(no row)") : describe(it->second);
}

// A task row's columns a form writes, as "name=value" lines.
QStringList form_columns(GanttWindow &g, std::int64_t id)
{
    QStringList out;
    for (const char *name : {"title", "project", "keyword", "estimate_sec", "description", "checklist", "tags",
                             "start_date", "end_date", "depends_on", "priority", "status", "sort_order"})
        out << QString::fromLatin1(name) + "=" + column(g, id, name);
    return out;
}

struct Rebuilds
{
    explicit Rebuilds(GanttWindow &g)
        : spy(g.chart->findChild<QTableWidget *>(QStringLiteral("gantt_table"))->model(),
              &QAbstractItemModel::rowsInserted)
    {
    }
    int count() const { return static_cast<int>(spy.size()); }
    QSignalSpy spy;
};

template <typename T> T *part(QDialog &d, const char *name)
{
    T *w = d.findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qWarning("no %s in the form", name);
    return w;
}

QString shown(QDialog &d, const char *editor)
{
    return part<QDateTimeEdit>(d, editor)->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// What a form showed when it opened.
struct Seen
{
    QString title; // the window's
    QString start;
    QString end;
    QString task_title;
    int history_rows = -1;
};

// Notes the form, sets its title field to `title` (unless none) and presses
// its "Создать"/"Сохранить изменения", or closes it with `cancel`.
std::function<std::optional<int>(QDialog &)> answer(Seen &seen, std::optional<QString> title, bool cancel = false,
                                                   std::function<void(QDialog &)> more = {})
{
    return [&seen, title, cancel, more](QDialog &d) -> std::optional<int> {
        seen.title = d.windowTitle();
        seen.start = shown(d, "date_start");
        seen.end = shown(d, "date_end");
        seen.task_title = part<QLineEdit>(d, "inp_title")->text();
        if (auto *history = d.findChild<QTableView *>(QStringLiteral("history_table")))
            seen.history_rows = history->model()->rowCount();
        if (title)
            part<QLineEdit>(d, "inp_title")->setText(*title);
        if (more)
            more(d);
        if (cancel)
            return QDialog::Rejected;
        part<QPushButton>(d, "btn_accept")->click();
        return std::nullopt;
    };
}

void refuse(GanttWindow &g, const char *when)
{
    raw_connection(*g.shell->storage)
        .exec(std::string("CREATE TRIGGER refuse_writes BEFORE ") + when
              + " ON tasks BEGIN SELECT RAISE(ABORT, 'refused'); END");
}

QStringList boxes(const ScriptedPrompter &script)
{
    QStringList out;
    for (const auto &q : script.asked)
        if (q.kind != QLatin1String("menu") && q.kind != QLatin1String("dialog"))
            out << q.kind + ": " + q.title + " / " + q.text;
    return out;
}

} // namespace

class TestGanttForms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void cleanupTestCase() { g_.reset(); }
    void created_on_the_clicked_day_data();
    void created_on_the_clicked_day();
    void created_from_a_bar_data();
    void created_from_a_bar();
    void creation_refused_cancelled_or_failed_data();
    void creation_refused_cancelled_or_failed();
    void duplicate_twice();
    void duplicate_copies_and_drops();
    void duplicate_confirmed_data();
    void duplicate_confirmed();
    void duplicate_without_a_copy_data();
    void duplicate_without_a_copy();
    void edit_data();
    void edit();

private:
    // The task the chart's range is fitted to (2024-05-04 to 2024-05-06).
    std::int64_t anchor();
    std::unique_ptr<GanttWindow> g_;
};

void TestGanttForms::init()
{
    if (!g_) {
        g_ = std::make_unique<GanttWindow>(kNow);
        g_->shell->config->set_projects(nlohmann::json{{"Сайт", nlohmann::json{{"keywords", nlohmann::json::array()}}},
                                                       {"Блог", nlohmann::json{{"keywords", nlohmann::json::array()}}}});
    }
    g_->reset();
}

void TestGanttForms::cleanup()
{
    raw_connection(*g_->shell->storage).exec("DROP TRIGGER IF EXISTS refuse_writes; DROP TRIGGER IF EXISTS lose_copy");
}

std::int64_t TestGanttForms::anchor()
{
    GanttTask t(QStringLiteral("Опора"), QStringLiteral("Сайт"), QStringLiteral("todo"), text("2024-05-04 10:00"),
                text("2024-05-06 18:00"));
    const std::int64_t id = g_->store(t);
    g_->rebuild();
    return id;
}

void TestGanttForms::created_on_the_clicked_day_data()
{
    QTest::addColumn<bool>("is_milestone");
    QTest::addColumn<int>("day_width");
    QTest::addColumn<double>("click_x");
    QTest::addColumn<bool>("by_mouse"); // a right click through the window, else the handler called with the x
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");

    QTest::newRow("day zoom, third day") << false << 40 << 85.0 << true << "2024-05-03 09:00" << "2024-05-04 09:00";
    QTest::newRow("last of the first day") << false << 40 << 39.9 << false << "2024-05-01 09:00"
                                           << "2024-05-02 09:00";
    QTest::newRow("first of the second day") << false << 40 << 40.0 << true << "2024-05-02 09:00"
                                             << "2024-05-03 09:00";
    QTest::newRow("left of the first day") << false << 40 << -1.0 << false << "2024-04-30 09:00"
                                           << "2024-05-01 09:00";
    // The hour under the mouse (11:00 of the second day) is dropped.
    QTest::newRow("hour zoom") << false << 480 << 700.0 << true << "2024-05-02 09:00" << "2024-05-03 09:00";
    QTest::newRow("hour zoom, end of the first day") << false << 480 << 479.0 << true << "2024-05-01 09:00"
                                                     << "2024-05-02 09:00";
    QTest::newRow("milestone, day zoom") << true << 40 << 85.0 << true << "2024-05-03 09:00" << "2024-05-03 09:00";
    QTest::newRow("milestone, hour zoom") << true << 480 << 700.0 << true << "2024-05-02 09:00"
                                          << "2024-05-02 09:00";
    QTest::newRow("milestone, left of the first day") << true << 40 << -0.5 << false << "2024-04-30 09:00"
                                                      << "2024-04-30 09:00";
}

void TestGanttForms::created_on_the_clicked_day()
{
    QFETCH(bool, is_milestone);
    QFETCH(int, day_width);
    QFETCH(double, click_x);
    QFETCH(bool, by_mouse);
    QFETCH(QString, start);
    QFETCH(QString, end);
    GanttWindow &g = *g_;
    anchor();
    if (day_width != 40) {
        g.chart->set_zoom(day_width);
        g.settle();
    }
    QCOMPARE(g.chart->start_date, kFirstDay);

    Seen seen;
    g.script->answer_dialog(answer(seen, QStringLiteral("Созвон с заказчиком")));
    Rebuilds rebuilds(g);
    if (by_mouse) {
        // Below the rows: no bar there.
        g.choose(g.on_scene(QPointF(click_x, 6.5 * ROW_HEIGHT)), is_milestone ? 1 : 0);
        const auto menus = g.script->asked_of(QStringLiteral("menu"));
        QCOMPARE(menus.size(), std::size_t(1));
        QCOMPARE(menus[0].choices,
                 QStringList({QStringLiteral("➕ Создать задачу здесь"), QStringLiteral("♦ Создать веху здесь")}));
    } else if (is_milestone) {
        g.chart->on_create_milestone_requested(click_x);
        g.settle();
    } else {
        g.chart->on_create_requested(click_x);
        g.settle();
    }
    QVERIFY(g.script->unanswered.isEmpty());
    const auto dialogs = g.script->asked_of(QStringLiteral("dialog"));
    QCOMPARE(dialogs.size(), std::size_t(1));
    QCOMPARE(dialogs[0].parent, static_cast<QWidget *>(g.chart));
    QCOMPARE(seen.title, is_milestone ? QStringLiteral("Новая веха") : QStringLiteral("Новая задача"));
    QCOMPARE(seen.start, start);
    QCOMPARE(seen.end, end);

    // Confirmed unchanged: stored as the form showed it.
    const std::int64_t id = 2;
    QCOMPARE(column(g, id, "title"), QStringLiteral("text:Созвон с заказчиком"));
    QCOMPARE(column(g, id, "start_date"), "text:" + start);
    QCOMPARE(column(g, id, "end_date"), "text:" + end);
    QCOMPARE(column(g, id, "status"), QStringLiteral("text:todo"));
    QCOMPARE(rebuilds.count(), 1);
    QVERIFY(g.bar(id));
    QCOMPARE(g.bar(id)->is_milestone(), is_milestone);
    // The engine matches it at once (the boards followed the store).
    bool cached = false;
    for (const TrackerTask &t : g.shell->engine->active_tasks_cache())
        cached = cached || t.id == id;
    QVERIFY(cached);
}

void TestGanttForms::created_from_a_bar_data()
{
    QTest::addColumn<bool>("is_milestone");
    QTest::addColumn<bool>("end_moved"); // the user moved the form's end
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    // The form's own dates: the clock's hour, a day long.
    QTest::newRow("task") << false << false << "2024-05-10 12:00" << "2024-05-11 12:00";
    QTest::newRow("task, end moved") << false << true << "2024-05-10 12:00" << "2024-05-20 15:00";
    QTest::newRow("milestone") << true << false << "2024-05-10 12:00" << "2024-05-10 12:00";
    // Stored with its end at its start, whatever the form said.
    QTest::newRow("milestone, end moved") << true << true << "2024-05-10 12:00" << "2024-05-10 12:00";
}

void TestGanttForms::created_from_a_bar()
{
    QFETCH(bool, is_milestone);
    QFETCH(bool, end_moved);
    QFETCH(QString, start);
    QFETCH(QString, end);
    GanttWindow &g = *g_;
    const std::int64_t bar = anchor();
    Seen seen;
    g.script->answer_dialog(answer(seen, QStringLiteral(" Релиз 2.0 "), false, [end_moved](QDialog &d) {
        if (end_moved)
            part<QDateTimeEdit>(d, "date_end")->setDateTime(QDateTime(QDate(2024, 5, 20), QTime(15, 0)));
    }));
    Rebuilds rebuilds(g);
    g.choose(g.on_bar(bar), is_milestone ? entry::milestone : entry::create);
    QVERIFY(g.script->unanswered.isEmpty());
    QCOMPARE(seen.title, is_milestone ? QStringLiteral("Новая веха") : QStringLiteral("Новая задача"));
    QCOMPARE(seen.start, start);
    QCOMPARE(seen.end, is_milestone ? start : QStringLiteral("2024-05-11 12:00"));
    QCOMPARE(column(g, 2, "title"), QStringLiteral("text:Релиз 2.0"));
    QCOMPARE(column(g, 2, "start_date"), "text:" + start);
    QCOMPARE(column(g, 2, "end_date"), "text:" + end);
    QCOMPARE(rebuilds.count(), 1);
    QCOMPARE(g.bar(2)->is_milestone(), is_milestone);
}

void TestGanttForms::creation_refused_cancelled_or_failed_data()
{
    QTest::addColumn<bool>("is_milestone");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("rebuilds");
    QTest::newRow("blank task title") << false << " \t " << false << false
                                      << "warning: Ошибка / Название задачи не может быть пустым" << 0;
    QTest::newRow("blank milestone title") << true << "  " << false << false
                                           << "warning: Ошибка / Название не может быть пустым" << 0;
    QTest::newRow("task cancelled") << false << "Отменено" << true << false << "" << 0;
    QTest::newRow("milestone cancelled") << true << "Отменено" << true << false << "" << 0;
    // The insert fails: told, not lost in silence; the chart shows what is stored.
    QTest::newRow("task insert fails") << false << "Не сохранится" << false << true
                                       << "critical: Ошибка / Не удалось создать задачу в базе данных." << 1;
    QTest::newRow("milestone insert fails") << true << "Не сохранится" << false << true
                                            << "critical: Ошибка / Не удалось создать задачу в базе данных." << 1;
}

void TestGanttForms::creation_refused_cancelled_or_failed()
{
    QFETCH(bool, is_milestone);
    QFETCH(QString, title);
    QFETCH(bool, cancel);
    QFETCH(bool, fail);
    QFETCH(QString, box);
    QFETCH(int, rebuilds);
    GanttWindow &g = *g_;
    const std::int64_t bar = anchor();
    const QStringList before = form_columns(g, bar);
    if (fail)
        refuse(g, "INSERT");
    Seen seen;
    g.script->answer_dialog(answer(seen, title, cancel));
    if (!box.isEmpty())
        g.script->answer_button(QMessageBox::Ok);
    Rebuilds rebuilt(g);
    g.choose(g.on_scene(QPointF(300, 5.5 * ROW_HEIGHT)), is_milestone ? 1 : 0);
    QVERIFY(g.script->unanswered.isEmpty());
    QCOMPARE(seen.start, QStringLiteral("2024-05-08 09:00"));
    QCOMPARE(boxes(*g.script), box.isEmpty() ? QStringList() : QStringList{box});
    for (const auto &q : g.script->asked)
        if (q.kind == QLatin1String("warning") || q.kind == QLatin1String("critical"))
            QCOMPARE(q.parent, static_cast<QWidget *>(g.chart));
    QCOMPARE(raw_connection(*g.shell->storage).query_int("SELECT COUNT(*) FROM tasks"), std::optional<std::int64_t>(1));
    QCOMPARE(form_columns(g, bar), before);
    QCOMPARE(rebuilt.count(), rebuilds);
}

void TestGanttForms::duplicate_twice()
{
    GanttWindow &g = *g_;
    anchor();
    GanttTask t(QStringLiteral("Отчёт"), QStringLiteral("Блог"), QStringLiteral("todo"), text("2024-05-06"),
                text("2024-05-08"));
    const std::int64_t id = g.store(t);
    g.rebuild();
    Seen first, second;
    g.script->answer_dialog(answer(first, std::nullopt, true));
    g.choose(g.on_bar(id), entry::duplicate);
    QCOMPARE(column(g, 3, "title"), QStringLiteral("text:Отчёт (Копия)"));
    QCOMPARE(first.task_title, QStringLiteral("Отчёт (Копия)"));
    QCOMPARE(first.title, QStringLiteral("Карточка задачи: Отчёт (Копия)"));
    QVERIFY(g.bar(3));

    g.script->answer_dialog(answer(second, std::nullopt, true));
    g.choose(g.on_bar(3), entry::duplicate);
    QCOMPARE(column(g, 4, "title"), QStringLiteral("text:Отчёт (Копия) (Копия)"));
    QCOMPARE(second.task_title, QStringLiteral("Отчёт (Копия) (Копия)"));
    QVERIFY(g.bar(4));
    QVERIFY(g.script->unanswered.isEmpty());
    QCOMPARE(boxes(*g.script), QStringList());
}

void TestGanttForms::duplicate_copies_and_drops()
{
    GanttWindow &g = *g_;
    const std::int64_t base = anchor();
    GanttTask t(QStringLiteral("Лендинг"), QStringLiteral("Сайт"), QStringLiteral("done"),
                text("2024-05-05 10:30"), text("2024-05-09 17:45"));
    t.depends_on = text("[1]");
    t.tags = QStringLiteral("[\"urgent\", \"idea\"]");
    t.priority = QStringLiteral("high");
    t.estimate_sec = 5 * 3600;
    t.spent_sec = 1800;
    const std::int64_t id = g.store(t);
    raw_connection(*g.shell->storage)
        .run("UPDATE tasks SET keyword = 'landing', description = 'Первый экран и форма', checklist = ?, "
             "sort_order = 4, completed_at = '2024-05-09T18:00:00' WHERE id = ?",
             QStringLiteral(R"([{"text": "Макет", "checked": true}])"), id);
    g.rebuild();

    Seen seen;
    g.script->answer_dialog(answer(seen, std::nullopt, true));
    Rebuilds rebuilds(g);
    g.choose(g.on_bar(id), entry::duplicate);
    QVERIFY(g.script->unanswered.isEmpty());
    const std::int64_t copy = 3;
    // Cancelled: the copy stays as it was made, and shows.
    QCOMPARE(form_columns(g, copy), QStringList({"title=text:Лендинг (Копия)", "project=text:Сайт", "keyword=text:",
                                                 "estimate_sec=int:18000", "description=text:Первый экран и форма",
                                                 "checklist=text:[]", "tags=text:[]",
                                                 "start_date=text:2024-05-05 10:30", "end_date=text:2024-05-09 17:45",
                                                 "depends_on=text:[1]", "priority=text:high", "status=text:todo",
                                                 "sort_order=int:0"}));
    QCOMPARE(column(g, copy, "completed_at"), QStringLiteral("NULL"));
    QCOMPARE(rebuilds.count(), 1);
    QVERIFY(g.bar(copy));
    // The copy's own history: none of the source's sessions.
    QCOMPARE(seen.history_rows, 0);
    // The source is untouched; the copy depends on its source's predecessor.
    QCOMPARE(column(g, id, "keyword"), QStringLiteral("text:landing"));
    QCOMPARE(column(g, id, "sort_order"), QStringLiteral("int:4"));
    int into_copy = 0;
    for (GanttDependencyArrow *arrow : g.chart->dependency_arrows)
        into_copy += arrow->source_bar() == g.bar(base) && arrow->dest_bar() == g.bar(copy);
    QCOMPARE(into_copy, 1);
}

void TestGanttForms::duplicate_confirmed_data()
{
    QTest::addColumn<QString>("title"); // typed into the copy's form
    QTest::addColumn<QString>("fail");  // the write storage refuses
    QTest::addColumn<QStringList>("copy");
    QTest::addColumn<QStringList>("boxes");

    // The date-only texts come back in the form's own: 09:00 and 18:00.
    QTest::newRow("confirmed") << "Отчёт за май" << ""
                               << QStringList{"text:Отчёт за май", "text:2024-05-06 09:00", "text:2024-05-08 18:00"}
                               << QStringList();
    QTest::newRow("blank title") << "   " << ""
                                 << QStringList{"text:Отчёт (Копия)", "text:2024-05-06", "text:2024-05-08"}
                                 << QStringList{"warning: Ошибка / Название задачи не может быть пустым"};
    // The copy is stored; its edit is not, and that is told.
    QTest::newRow("update fails") << "Отчёт за май" << "UPDATE"
                                  << QStringList{"text:Отчёт (Копия)", "text:2024-05-06", "text:2024-05-08"}
                                  << QStringList{"critical: Ошибка / Не удалось обновить задачу в базе данных."};
}

void TestGanttForms::duplicate_confirmed()
{
    QFETCH(QString, title);
    QFETCH(QString, fail);
    QFETCH(QStringList, copy);
    QFETCH(QStringList, boxes);
    GanttWindow &g = *g_;
    anchor();
    GanttTask t(QStringLiteral("Отчёт"), QStringLiteral("Блог"), QStringLiteral("todo"), text("2024-05-06"),
                text("2024-05-08"));
    t.tags = QStringLiteral("[\"urgent\"]");
    const std::int64_t id = g.store(t);
    g.rebuild();
    if (!fail.isEmpty())
        refuse(g, fail.toLatin1().constData());

    Seen seen;
    g.script->answer_dialog(answer(seen, title));
    for (qsizetype i = 0; i < boxes.size(); ++i)
        g.script->answer_button(QMessageBox::Ok);
    Rebuilds rebuilds(g);
    g.choose(g.on_bar(id), entry::duplicate);
    QVERIFY(g.script->unanswered.isEmpty());
    QCOMPARE(seen.start, QStringLiteral("2024-05-06 09:00"));
    QCOMPARE(seen.end, QStringLiteral("2024-05-08 18:00"));
    QCOMPARE(QStringList({column(g, 3, "title"), column(g, 3, "start_date"), column(g, 3, "end_date")}), copy);
    QCOMPARE(column(g, 3, "tags"), QStringLiteral("text:[]"));
    QCOMPARE(::boxes(*g.script), boxes);
    // The copy exists in every case: the chart shows it.
    QCOMPARE(rebuilds.count(), 1);
    QVERIFY(g.bar(3));
    QCOMPARE(column(g, id, "title"), QStringLiteral("text:Отчёт"));
}

void TestGanttForms::duplicate_without_a_copy_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("rebuilds");
    // The insert fails: nothing to show, nothing asked.
    QTest::newRow("insert fails") << "CREATE TRIGGER refuse_writes BEFORE INSERT ON tasks BEGIN "
                                     "SELECT RAISE(ABORT, 'refused'); END"
                                  << 0;
    // Stored, but not found when read back: no form without a record; the
    // chart shows what is there.
    QTest::newRow("copy not read back") << "CREATE TRIGGER lose_copy AFTER INSERT ON tasks BEGIN "
                                           "DELETE FROM tasks WHERE id = NEW.id; END"
                                        << 1;
    QTest::newRow("source gone") << "" << 0;
}

void TestGanttForms::duplicate_without_a_copy()
{
    QFETCH(QString, trigger);
    QFETCH(int, rebuilds);
    GanttWindow &g = *g_;
    const std::int64_t base = anchor();
    const std::int64_t id = g.store(GanttTask(QStringLiteral("Отчёт"), QStringLiteral("Блог"), QStringLiteral("todo"),
                                              text("2024-05-06"), text("2024-05-08")));
    g.rebuild();
    const QPoint on = g.on_bar(id);
    if (trigger.isEmpty())
        raw_connection(*g.shell->storage).run("DELETE FROM tasks WHERE id = ?", id);
    else
        raw_connection(*g.shell->storage).exec(trigger.toStdString());
    Rebuilds rebuilt(g);
    g.choose(on, entry::duplicate);
    QCOMPARE(g.script->asked_of(QStringLiteral("dialog")).size(), std::size_t(0));
    QCOMPARE(boxes(*g.script), QStringList());
    QCOMPARE(rebuilt.count(), rebuilds);
    QCOMPARE(raw_connection(*g.shell->storage).query_int("SELECT COUNT(*) FROM tasks"),
             std::optional<std::int64_t>(trigger.isEmpty() ? 1 : 2));
    QCOMPARE(column(g, base, "title"), QStringLiteral("text:Опора"));
}

void TestGanttForms::edit_data()
{
    QTest::addColumn<QString>("how"); // "cancel", "blank", "save", "fail", "gone"
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("rebuilds");
    QTest::newRow("cancelled") << "cancel" << QStringList() << 0;
    QTest::newRow("blank title") << "blank" << QStringList{"warning: Ошибка / Название задачи не может быть пустым"}
                                 << 0;
    QTest::newRow("saved") << "save" << QStringList() << 1;
    QTest::newRow("update fails") << "fail"
                                  << QStringList{"critical: Ошибка / Не удалось обновить задачу в базе данных."} << 0;
    QTest::newRow("deleted meanwhile") << "gone" << QStringList() << 0;
}

void TestGanttForms::edit()
{
    QFETCH(QString, how);
    QFETCH(QStringList, boxes);
    QFETCH(int, rebuilds);
    GanttWindow &g = *g_;
    const std::int64_t base = anchor();
    GanttTask t(QStringLiteral("Статья о релизе"), QStringLiteral("Блог"), QStringLiteral("in_progress"),
                text("2024-05-07 10:00"), text("2024-05-09"));
    t.spent_sec = 2400;
    t.tags = QStringLiteral("[\"idea\"]");
    const std::int64_t id = g.store(t);
    g.rebuild();
    const QStringList before = form_columns(g, id);
    const QPoint on = g.on_bar(id);
    if (how == QLatin1String("fail"))
        refuse(g, "UPDATE");
    if (how == QLatin1String("gone"))
        raw_connection(*g.shell->storage).run("DELETE FROM tasks WHERE id = ?", id);

    Seen seen;
    g.script->answer_dialog(answer(
        seen, how == QLatin1String("blank") ? QStringLiteral("  ") : QStringLiteral("Статья: что нового в 2.0"),
        how == QLatin1String("cancel"), [](QDialog &d) {
            part<QComboBox>(d, "combo_project")->setCurrentText(QStringLiteral("Сайт"));
            part<QLineEdit>(d, "inp_keyword")->setText(QStringLiteral("release-post"));
            part<QComboBox>(d, "combo_priority")->setCurrentIndex(0);
            part<QDateTimeEdit>(d, "date_start")->setDateTime(QDateTime(QDate(2024, 5, 8), QTime(11, 0)));
        }));
    for (qsizetype i = 0; i < boxes.size(); ++i)
        g.script->answer_button(QMessageBox::Ok);
    Rebuilds rebuilt(g);
    g.choose(on, entry::edit);
    QCOMPARE(::boxes(*g.script), boxes);
    QCOMPARE(rebuilt.count(), rebuilds);
    if (how == QLatin1String("gone")) {
        QCOMPARE(g.script->asked_of(QStringLiteral("dialog")).size(), std::size_t(0));
        return;
    }
    QVERIFY(g.script->unanswered.isEmpty());
    const auto dialogs = g.script->asked_of(QStringLiteral("dialog"));
    QCOMPARE(dialogs.size(), std::size_t(1));
    QCOMPARE(dialogs[0].parent, static_cast<QWidget *>(g.chart));
    // The form opens on the task as stored, with its history.
    QCOMPARE(seen.task_title, QStringLiteral("Статья о релизе"));
    QCOMPARE(seen.end, QStringLiteral("2024-05-09 18:00"));
    QCOMPARE(seen.history_rows, 1);
    if (how == QLatin1String("save")) {
        QStringList expected = before;
        expected[0] = "title=text:Статья: что нового в 2.0";
        expected[1] = "project=text:Сайт";
        expected[2] = "keyword=text:release-post";
        expected[7] = "start_date=text:2024-05-08 11:00";
        expected[8] = "end_date=text:2024-05-09 18:00";
        expected[9] = "depends_on=text:[]";
        expected[10] = "priority=text:high";
        QCOMPARE(form_columns(g, id), expected);
    } else {
        QCOMPARE(form_columns(g, id), before);
    }
    QCOMPARE(column(g, base, "title"), QStringLiteral("text:Опора"));
}

QTEST_MAIN(TestGanttForms)
#include "test_gantt_forms.moc"
