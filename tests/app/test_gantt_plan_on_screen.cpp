// The Gantt page of the real program on a private X display with openbox,
// over a seeded plan (three projects, a chain of three dependent tasks ending
// in a milestone, links, progress, a finished task): opened from the sidebar,
// seen in both looks, the chain's first bar dragged three days later with
// xdotool and every row of the chain read back from the file, then, with
// "🔗 Авто-сдвиг зависимых задач" unticked, dragged a day more, the dependants
// staying. Set TEMPOVIA_SHOTS_DIR to keep the screenshots.
#include "core/data_manager.h"
#include "support/program_on_screen.h"
#include "support/storage_test_access.h"
#include "support/task_support.h"
#include "support/temp_appdata.h"
#include "support/test_files.h"
#include "support/xvfb_session.h"
#include "ui/theme.h"
#include "utils/local_time.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QtTest>

namespace {

using json = nlohmann::ordered_json;
using Node = AccessibleTree::Node;

// The chain's first task, in a colour no other bar of its row has.
const QString kFirst = QStringLiteral("Заморозка кода");
const QString kSecond = QStringLiteral("Регрессионное тестирование");
const QString kThird = QStringLiteral("Выпуск 2.0");
const QString kFirstColour = QStringLiteral("#f59e0b"); // "blocked"

QString at_day(int days, const char *time = nullptr)
{
    const QDate day = QDate::currentDate().addDays(days);
    return time ? day.toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(time)
                : day.toString(QStringLiteral("yyyy-MM-dd"));
}

struct PlannedTask
{
    QString title;
    QString project;
    QString status;
    QString priority;
    QString tags;
    QString start;
    QString end;
    std::int64_t estimate_sec;
    std::int64_t spent_sec;
    QString depends_on; // titles of earlier tasks of this list, "|" between them
};

// Listed in this order (each a minute older than the one before).
std::vector<PlannedTask> plan()
{
    return {
        {kFirst, "Релиз 2.0", "in_progress", "high", R"(["blocked"])", at_day(0, "09:00"), at_day(1, "18:00"), 0,
         0, ""},
        {kSecond, "Релиз 2.0", "todo", "medium", R"(["bug"])", at_day(2), at_day(3), 8 * 3600, 0, kFirst},
        {kThird, "Релиз 2.0", "todo", "high", R"(["idea"])", at_day(4, "10:00"), at_day(4, "10:00"), 0, 0,
         kSecond},
        {"Исправить падение при экспорте", "Tempovia", "in_progress", "high", R"(["bug", "urgent"])",
         at_day(-3, "10:00"), at_day(1, "12:00"), 3 * 3600, 160 * 60, ""},
        {"Ревью пулл-реквестов", "Tempovia", "in_progress", "medium", R"(["routine"])", at_day(-1), at_day(2), 3600,
         40 * 60, "Исправить падение при экспорте"},
        {"Подготовить отчёт за квартал", "Tempovia", "todo", "low", "[]", at_day(3), at_day(8), 4 * 3600, 0,
         "Ревью пулл-реквестов"},
        {"Релиз 1.2", "Tempovia", "done", "high", "[]", at_day(-6), at_day(-2, "17:00"), 5 * 3600, 290 * 60, ""},
        {"Макет главной страницы", "Сайт", "todo", "medium", R"(["idea", "research"])", at_day(-2, "09:00"),
         at_day(1, "13:00"), 2 * 3600, 30 * 60, ""},
        {"Тексты для лендинга", "Сайт", "in_progress", "low", "[]", at_day(1, "14:00"), at_day(5, "12:00"), 0,
         25 * 60, "Макет главной страницы"},
        {"Запуск сайта", "Сайт", "todo", "high", "[]", at_day(6), at_day(6), 0, 0, "Тексты для лендинга"},
        {"Настроить сборку в CI", "", "todo", "medium", "[]", at_day(-1, "11:00"), at_day(0, "16:00"), 0, 0, ""},
    };
}

void seed(const TempAppData &env)
{
    write_quiet_config(env);
    DataManager dm(QStringLiteral("activity_data.db"), 10, std::nullopt);
    const LocalDateTime now = LocalDateTime::now();
    std::map<QString, std::int64_t> ids;
    int k = 0;
    for (const PlannedTask &t : plan()) {
        const std::int64_t id =
            dm.add_task(t.title, t.project, QString(), t.estimate_sec, QString(), t.start, t.end, {}, t.priority,
                        QStringLiteral("[]"), t.tags);
        ids[t.title] = id;
        QStringList before;
        for (const QString &name : t.depends_on.split(QLatin1Char('|'), Qt::SkipEmptyParts))
            before << QString::number(ids.at(name));
        raw_connection(dm).run("UPDATE tasks SET status = ?, created_at = ?, depends_on = ? WHERE id = ?", t.status,
                               now.add_secs(-60.0 * ++k).to_iso(),
                               before.isEmpty() ? db::Value{} : db::Value{"[" + before.join(", ") + "]"}, id);
        if (t.spent_sec > 0)
            insert_task_session(dm, id, t.spent_sec, QStringLiteral("Да"), now.add_secs(-7200).to_iso());
    }
}

// A task's stored dates as "start | end", read from the file by the
// sqlcipher shell while the program runs.
QString dates_of(const TempAppData &env, const QString &title)
{
    return file_answer(env, "SELECT start_date || ' | ' || end_date FROM tasks WHERE title = " + sql_quoted(title));
}

} // namespace

class TestGanttPlanOnScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void chain_dragged_with_the_mouse();

private:
    QImage grab(const QString &name)
    {
        return display_.grab(QStringLiteral("^Tempovia$"), name);
    }
    // The first task's bar on the screen: its row's cell gives the height,
    // the bar's own colour along that row its ends. Null when not found.
    QRect first_bar(ProgramScreen &screen)
    {
        const std::optional<Node> cell = screen.wait_for(
            [&](const Node &n) { return screen.tree.name(n) == QStringLiteral("   ") + kFirst; }, 20000);
        if (!cell)
            return {};
        const QRect row = screen.tree.extents(*cell);
        const QRect window = screen.window_rect();
        const QImage img = grab(QString());
        if (img.isNull())
            return {};
        const int y = row.center().y() - window.top() + 10; // below the title
        int left = -1, right = -1;
        for (int x = row.right() - window.left() + 8; x < img.width(); ++x) {
            if (img.pixelColor(x, y).name() == kFirstColour) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        if (left < 0)
            return {};
        return QRect(QPoint(left, row.top() - window.top()), QPoint(right, row.bottom() - window.top()))
            .translated(window.topLeft());
    }

    ScreenTestDisplay display_;
};

void TestGanttPlanOnScreen::initTestCase()
{
    display_.start();
    XVFB_SESSION_OR_SKIP(*display_.x);
}

void TestGanttPlanOnScreen::chain_dragged_with_the_mouse()
{
    TempAppData env;
    seed(env);
    ProgramOnScreen run(*display_.x, env, QStringLiteral(TEMPOVIA_BINARY));
    const QString failed = run.open_page(QStringLiteral("Гант"), QStringLiteral("Диаграмма Ганта"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    ProgramScreen &screen = run.screen;
    // The groups in the order of their first tasks, each over its own tasks.
    int previous_top = 0;
    for (const char *group : {"▼ Релиз 2.0", "▼ Tempovia", "▼ Сайт", "▼ Без проекта"}) {
        const std::optional<Node> cell = screen.wait_for(AccessibleTree::table_cell, QString::fromUtf8(group), 20000);
        QVERIFY2(cell, group);
        const int top = screen.tree.extents(*cell).top();
        QVERIFY2(top > previous_top, group);
        previous_top = top;
    }

    // Both looks, the bars where the rows are.
    QRect bar;
    QVERIFY(XvfbSession::wait_for([&] { return !(bar = first_bar(screen)).isNull(); }, 20000));
    QImage img = grab(QStringLiteral("gantt_plan_dark"));
    QVERIFY(!img.isNull());
    const QPoint inside = bar.center() - screen.window_rect().topLeft() + QPoint(0, 10);
    QCOMPARE(img.pixelColor(inside.x(), inside.y()).name(), kFirstColour);
    const auto theme = screen.wait_for(AccessibleTree::push_button, QStringLiteral("Сменить тему"));
    QVERIFY(theme && screen.click(*theme));
    const ColorTable &light = ThemeColors::LIGHT;
    QVERIFY(XvfbSession::wait_for(
        [&] {
            img = grab(QStringLiteral("gantt_plan_light"));
            const QPoint below = inside + QPoint(0, 12); // the row's free band under the bar
            return !img.isNull() && img.pixelColor(below.x(), below.y()).name() == light.bg_app
                   && img.pixelColor(inside.x(), inside.y()).name() == kFirstColour;
        },
        20000));
    QVERIFY(theme && screen.click(*theme));

    // Three days later at the day zoom (40 px a day): the chain follows, each
    // in its own form; the moved task keeps its length.
    QVERIFY(XvfbSession::wait_for([&] { return !(bar = first_bar(screen)).isNull(); }, 20000));
    const QPoint grip(bar.left() + 12, bar.center().y() + 8);
    QVERIFY(screen.drag(grip, grip + QPoint(120, 0), 12));
    const QStringList moved = {at_day(3, "00:00") + " | " + at_day(4, "09:00"), at_day(5) + " | " + at_day(6),
                               at_day(7, "10:00") + " | " + at_day(7, "10:00")};
    const auto chain = [&] {
        return QStringList{dates_of(env, kFirst), dates_of(env, kSecond), dates_of(env, kThird)};
    };
    QVERIFY2(XvfbSession::wait_for([&] { return chain() == moved; }, 20000), qPrintable(chain().join(" ; ")));

    // The switch unticked: the first task alone moves, a day more.
    const auto shift = screen.wait_for(AccessibleTree::check_box, QStringLiteral("🔗 Авто-сдвиг зависимых задач"));
    QVERIFY(shift && screen.tree.checked(*shift));
    QVERIFY(screen.click(*shift));
    QVERIFY(XvfbSession::wait_for([&] { return !screen.tree.checked(*shift); }, 10000));
    QRect again;
    QVERIFY(XvfbSession::wait_for([&] { return !(again = first_bar(screen)).isNull() && again.left() > bar.left(); },
                                  20000));
    const QPoint grip_again(again.left() + 12, again.center().y() + 8);
    QVERIFY(screen.drag(grip_again, grip_again + QPoint(40, 0), 8));
    const QStringList alone = {at_day(4, "00:00") + " | " + at_day(5, "09:00"), moved[1], moved[2]};
    QVERIFY2(XvfbSession::wait_for([&] { return chain() == alone; }, 20000), qPrintable(chain().join(" ; ")));
    grab(QStringLiteral("gantt_plan_moved"));
}

QTEST_GUILESS_MAIN(TestGanttPlanOnScreen)
#include "test_gantt_plan_on_screen.moc"
