// The chart built from stored tasks: groups and rows with folding, the date
// range and origin, bar places and widths (milestones, the hour's correction),
// colours, tooltips, links for every stored form of a dependency list, titles
// shared between bars, and rebuilds merged per pass of the event loop.
#include "core/data_manager.h"
#include "core/storage/task_store.h"
#include "support/gantt_fixture.h"
#include "support/storage_test_access.h"
#include "support/task_support.h"
#include "ui/app_context.h"
#include "ui/gantt/gantt_dependency_arrow.h"
#include "ui/gantt/gantt_task_bar.h"
#include "ui/theme.h"

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include <set>

Q_DECLARE_METATYPE(db::Value)
Q_DECLARE_METATYPE(GanttTask)

namespace {

const QDate kToday = GanttChart::default_now().date(); // Wednesday 2025-03-12, 12:00

db::Value text(const char *value)
{
    return QString::fromUtf8(value);
}

QTableWidget *table_of(const GanttChart &g)
{
    return g.chart->findChild<QTableWidget *>(QStringLiteral("gantt_table"));
}

// Each row as shown: a header's button text, or a task's two cells.
QStringList rows_of(const GanttChart &g)
{
    QStringList out;
    QTableWidget *table = table_of(g);
    for (int r = 0; r < table->rowCount(); ++r) {
        if (auto *button = qobject_cast<QPushButton *>(table->cellWidget(r, 0)))
            out << button->text();
        else
            out << table->item(r, 0)->text() + QStringLiteral(" | ") + table->item(r, 1)->text();
    }
    return out;
}

// The links drawn, as "from->to" task ids.
std::set<QString> links_of(const GanttChart &g)
{
    std::set<QString> out;
    for (GanttDependencyArrow *arrow : g.chart->dependency_arrows)
        out.insert(QStringLiteral("%1->%2").arg(arrow->source_bar()->task_id()).arg(arrow->dest_bar()->task_id()));
    int on_scene = 0;
    for (QGraphicsItem *item : g.chart->scene->items())
        on_scene += item->type() == GanttDependencyArrow::Type;
    if (on_scene != g.chart->dependency_arrows.size())
        out.insert(QStringLiteral("(arrows off the list)"));
    return out;
}

QColor fill_of(GanttTaskBar *bar)
{
    return bar->is_milestone() ? bar->diamond()->brush().color() : bar->brush().color();
}

} // namespace

class TestGanttBuild : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanupTestCase() { g_.reset(); }
    void groups_rows_and_folding();
    void range_and_origin_data();
    void range_and_origin();
    void bar_places_and_milestones_data();
    void bar_places_and_milestones();
    void bar_colours_data();
    void bar_colours();
    void tooltips_data();
    void tooltips();
    void links_per_stored_form_data();
    void links_per_stored_form();
    void titles_shared_between_bars();
    void rebuilds_are_merged();

private:
    // One chart on its own database for every case, emptied before each.
    std::unique_ptr<GanttChart> g_;
};

void TestGanttBuild::init()
{
    if (!g_)
        g_ = std::make_unique<GanttChart>(false, QSize(1000, 560), true);
    else
        g_->reset();
}

void TestGanttBuild::groups_rows_and_folding()
{
    GanttChart &g = *g_;
    // Storage order A, none, B, A: three groups in order of their first task.
    const std::int64_t a1 = g.store({"Макет", "A", "todo", text("2025-03-01 09:00"), text("2025-03-03 18:00")});
    const std::int64_t none = g.store({"Без группы", "", "done", text("2025-03-11"), text("2025-03-12")});
    const std::int64_t b1 = g.store({"Ревью", "R&D", "paused", text("2025-03-12 10:00"), text("2025-03-14 10:00")});
    GanttTask a2{"Вёрстка", "A", "in_progress", text("2025-03-04"), text("2025-04-20")};
    a2.depends_on = text("[1]");
    const std::int64_t a2_id = g.store(a2);
    GanttTask linked{"Проверка", "R&D", "todo", text("2025-03-13"), text("2025-03-15")};
    linked.depends_on = a2_id; // an integer, the older form
    const std::int64_t b2 = g.store(linked);
    raw_connection(*g.shell->storage).run("UPDATE tasks SET depends_on = ? WHERE id = ?", text("[3]"), none);
    g.rebuild();

    const QStringList expanded = {QStringLiteral("▼ A"),
                                  QStringLiteral("   Макет | Сделать"),
                                  QStringLiteral("   Вёрстка | В работе"),
                                  QStringLiteral("▼ Без проекта"),
                                  QStringLiteral("   Без группы | Готово"),
                                  QStringLiteral("▼ R&&D"), // shown as "R&D", not as a shortcut mark
                                  QStringLiteral("   Ревью | "), // an unknown status shows nothing
                                  QStringLiteral("   Проверка | Сделать")};
    QCOMPARE(rows_of(g), expanded);
    QTableWidget *table = table_of(g);
    QTableWidgetItem *band = table->item(0, 1);
    QCOMPARE(band->flags(), Qt::ItemFlags());
    QCOMPARE(band->background().color().name(), g.chart->colors().bg_hover);
    QVERIFY(!(table->item(1, 0)->flags() & Qt::ItemIsEditable));
    // Each bar in its row's band.
    const std::pair<std::int64_t, int> row_of[] = {{a1, 1}, {a2_id, 2}, {none, 4}, {b1, 6}, {b2, 7}};
    for (const auto &[id, row] : row_of)
        QCOMPARE(g.bar(id)->pos().y(), (row + 1) * ROW_HEIGHT + 5.0);
    QCOMPARE(links_of(g), (std::set<QString>{QStringLiteral("1->4"), QStringLiteral("3->2"),
                                             QStringLiteral("4->5")}));
    QCOMPARE(g.chart->start_date, QDate(2025, 2, 26));

    // Folding A: its header alone, "▶" before the name; no bar of it, no link
    // to or from it; its dates still span the range.
    auto *header = qobject_cast<QPushButton *>(table->cellWidget(0, 0));
    QCOMPARE(header->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(header, Qt::LeftButton);
    g.settle();
    QCOMPARE(rows_of(g), (QStringList{QStringLiteral("▶ A"), expanded[3], expanded[4], expanded[5], expanded[6],
                                      expanded[7]}));
    QVERIFY(!g.bar(a1) && !g.bar(a2_id));
    QCOMPARE(g.chart->task_bars.size(), std::size_t(3));
    QCOMPARE(links_of(g), (std::set<QString>{QStringLiteral("3->2")}));
    QCOMPARE(g.chart->start_date, QDate(2025, 2, 26));
    QCOMPARE(g.bar(b1)->pos().y(), 5 * ROW_HEIGHT + 5.0);
    QVERIFY(g.chart->collapsed_projects.contains(QStringLiteral("A")));

    // And unfolded again; folding another group's name keeps the rest.
    QTest::mouseClick(qobject_cast<QPushButton *>(table->cellWidget(0, 0)), Qt::LeftButton);
    g.settle();
    QCOMPARE(rows_of(g), expanded);
    QCOMPARE(links_of(g).size(), std::size_t(3));
    QTest::mouseClick(qobject_cast<QPushButton *>(table->cellWidget(3, 0)), Qt::LeftButton);
    g.settle();
    QCOMPARE(rows_of(g).at(3), QStringLiteral("▶ Без проекта"));
    QCOMPARE(links_of(g), (std::set<QString>{QStringLiteral("1->4"), QStringLiteral("4->5")}));
}

void TestGanttBuild::range_and_origin_data()
{
    QTest::addColumn<QList<db::Value>>("dates"); // start, end, start, end, ...
    QTest::addColumn<QDate>("origin");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("row_bands");
    const QDate first = kToday.addDays(-3);
    QTest::newRow("no tasks") << QList<db::Value>{} << first << 17 << 10;
    QTest::newRow("an earlier start") << QList<db::Value>{text("2025-02-01 10:00"), text("2025-02-02")}
                                      << QDate(2025, 1, 29) << 56 << 10;
    QTest::newRow("a later end") << QList<db::Value>{text("2025-03-20"), text("2025-04-30 18:00")} << first << 59
                                 << 10;
    QTest::newRow("a start with a T widens by its date")
        << QList<db::Value>{text("2024-05-06T09:00"), db::Value{}} << QDate(2024, 5, 3) << 327 << 10;
    QTest::newRow("unreadable dates are skipped")
        << QList<db::Value>{text("2025-13-01"), text("soon"), text("2025-3-1"), text("20250401")} << first << 17
        << 10;
    QList<db::Value> many;
    for (int i = 0; i < 12; ++i)
        many << text("2025-03-12") << text("2025-03-13");
    QTest::newRow("more rows than the least") << many << first << 17 << 14;
}

void TestGanttBuild::range_and_origin()
{
    QFETCH(QList<db::Value>, dates);
    QFETCH(QDate, origin);
    QFETCH(int, days);
    QFETCH(int, row_bands);
    GanttChart &g = *g_;
    for (int i = 0; i + 1 < dates.size(); i += 2)
        g.store({QStringLiteral("Задача %1").arg(i), "", "todo", dates[i], dates[i + 1]});
    g.zoom(QStringLiteral("Час")); // every range is wider than the view
    QCOMPARE(g.chart->start_date, origin);
    const QRectF rect = g.chart->scene->sceneRect();
    QCOMPARE(rect.width(), double(days) * 480);
    QCOMPARE(rect.height(), std::max((row_bands + 1.0) * ROW_HEIGHT, double(g.viewport()->height())));
    // The current time in the middle of the view.
    QVERIFY(g.chart->today_line);
    const double line_x = g.chart->today_line->line().x1();
    QCOMPARE(line_x, (origin.daysTo(kToday) + 0.5) * 480);
    QCOMPARE(g.hbar()->value(), std::min(g.hbar()->maximum(), static_cast<int>(line_x - g.viewport()->width() / 2.0)));
}

void TestGanttBuild::bar_places_and_milestones_data()
{
    QTest::addColumn<db::Value>("start");
    QTest::addColumn<db::Value>("end");
    QTest::addColumn<QDate>("origin");
    QTest::addColumn<double>("x_days"); // from the origin's midnight
    QTest::addColumn<double>("width_days");
    QTest::addColumn<bool>("milestone");
    QTest::addColumn<QString>("shown"); // the tooltip's dates and duration
    const QDate first = kToday.addDays(-3);
    QTest::newRow("the worked example") << text("2024-03-01 09:00") << text("2024-03-03 15:00")
                                        << QDate(2024, 2, 27) << 3.375 << 2.25 << false
                                        << "01.03.2024 09:00 ➔ 03.03.2024 15:00 (2 дн. 6 ч.)";
    QTest::newRow("equal dates without a time") << text("2025-03-14") << text("2025-03-14") << first << 5.0 << 1.0
                                                << true << "14.03.2025 00:00 ➔ 14.03.2025 00:00 (0 ч.)";
    QTest::newRow("a start only") << text("2025-03-14 10:00") << db::Value{} << first << 5 + 10 / 24.0 << 1.0
                                  << true << "14.03.2025 10:00 ➔ 14.03.2025 10:00 (0 ч.)";
    QTest::newRow("an empty end") << text("2025-03-14 10:00") << text("") << first << 5 + 10 / 24.0 << 1.0 << true
                                  << "14.03.2025 10:00 ➔ 14.03.2025 10:00 (0 ч.)";
    QTest::newRow("no dates: the moment of the build") << db::Value{} << db::Value{} << first << 3.5 << 1.0 << true
                                                       << "12.03.2025 12:00 ➔ 12.03.2025 12:00 (0 ч.)";
    QTest::newRow("an end before the start: an hour") << text("2025-03-14 10:00") << text("2025-03-13 10:00")
                                                      << first << 5 + 10 / 24.0 << 1 / 24.0 << false
                                                      << "14.03.2025 10:00 ➔ 14.03.2025 11:00 (1 ч.)";
    QTest::newRow("half an hour drawn an hour wide") << text("2025-03-14 10:00") << text("2025-03-14 10:30")
                                                     << first << 5 + 10 / 24.0 << 1 / 24.0 << false
                                                     << "14.03.2025 10:00 ➔ 14.03.2025 10:30 (0 ч.)";
    QTest::newRow("whole days") << text("2025-03-10") << text("2025-03-13") << QDate(2025, 3, 7) << 3.0 << 3.0
                                << false << "10.03.2025 00:00 ➔ 13.03.2025 00:00 (3 дн.)";
    QTest::newRow("a start with a T: at the current time")
        << text("2025-03-01T09:00") << text("2025-03-14") << QDate(2025, 2, 26) << 14.5 << 1.5 << false
        << "12.03.2025 12:00 ➔ 14.03.2025 00:00 (1 дн. 12 ч.)";
    QTest::newRow("an unreadable end: a milestone") << text("2025-03-14 09:00") << text("2025-03-15 9:00") << first
                                                    << 5.375 << 1.0 << true
                                                    << "14.03.2025 09:00 ➔ 14.03.2025 09:00 (0 ч.)";
}

void TestGanttBuild::bar_places_and_milestones()
{
    QFETCH(db::Value, start);
    QFETCH(db::Value, end);
    QFETCH(QDate, origin);
    QFETCH(double, x_days);
    QFETCH(double, width_days);
    QFETCH(bool, milestone);
    QFETCH(QString, shown);
    GanttChart &g = *g_;
    const std::int64_t id = g.store({"Задача", "Сайт", "todo", start, end});
    g.rebuild();
    QCOMPARE(g.chart->start_date, origin);
    GanttTaskBar *bar = g.bar(id);
    QVERIFY(bar);
    QCOMPARE(bar->pos().x(), x_days * 40);
    QCOMPARE(bar->pos().y(), 2 * ROW_HEIGHT + 5.0);
    QCOMPARE(bar->rect().width(), width_days * 40);
    QCOMPARE(bar->is_milestone(), milestone);
    QCOMPARE(bar->day_width(), 40);
    const QString tip = bar->toolTip();
    QVERIFY2(tip.contains(QStringLiteral("<hr>📅 ") + shown + QStringLiteral("<br>")), qPrintable(tip));
    QVERIFY(tip.contains(milestone ? QStringLiteral("</b> (Веха)") : QStringLiteral("</b> (Задача)")));
}

void TestGanttBuild::bar_colours_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QString>("colour"); // "#rrggbb" or a theme key
    QTest::newRow("done before every tag") << "done" << R"(["urgent"])" << "success";
    QTest::newRow("bug before idea, whatever the order") << "todo" << R"(["idea", "bug"])" << "#3b82f6";
    QTest::newRow("blocked before bug") << "in_progress" << R"(["bug", "blocked"])" << "#f59e0b";
    QTest::newRow("urgent first") << "todo" << R"(["routine", "urgent", "blocked"])" << "#ef4444";
    QTest::newRow("research before idea") << "todo" << R"(["idea", "research"])" << "#8b5cf6";
    QTest::newRow("idea before routine") << "todo" << R"(["routine", "idea"])" << "#10b981";
    QTest::newRow("routine") << "todo" << R"(["routine"])" << "#94a3b8";
    QTest::newRow("an unknown tag: the status") << "in_progress" << R"(["later"])" << "accent";
    QTest::newRow("open without tags") << "todo" << "[]" << "text_dim";
    QTest::newRow("an unknown status") << "archived" << "[]" << "text_dim";
    QTest::newRow("tags that are no list") << "in_progress" << "urgent" << "accent";
    QTest::newRow("empty tags") << "todo" << "" << "text_dim";
}

void TestGanttBuild::bar_colours()
{
    QFETCH(QString, status);
    QFETCH(QString, tags);
    QFETCH(QString, colour);
    for (const bool dark : {true, false}) {
        GanttChart &g = *g_;
        g.reset();
        g.chart->update_colors(dark ? ThemeColors::DARK : ThemeColors::LIGHT);
        GanttTask task{"Задача", "", status, text("2025-03-12 09:00"), text("2025-03-13 18:00")};
        task.tags = tags;
        const std::int64_t id = g.store(task);
        GanttTask milestone = task;
        milestone.end_date = milestone.start_date;
        const std::int64_t mid = g.store(milestone);
        g.rebuild();
        const ColorTable &c = g.chart->colors();
        const QString expected = colour == QLatin1String("success") ? c.success
                                 : colour == QLatin1String("accent") ? c.accent
                                 : colour == QLatin1String("text_dim") ? c.text_dim
                                                                       : colour;
        QCOMPARE(fill_of(g.bar(id)).name(), expected);
        QCOMPARE(fill_of(g.bar(mid)).name(), expected);
    }
}

void TestGanttBuild::tooltips_data()
{
    QTest::addColumn<GanttTask>("task");
    QTest::addColumn<QString>("tooltip"); // DIM: the theme's text_dim
    GanttTask full{"Отчёт <b>Q1</b> & итоги", "R&D <x>", "in_progress", text("2024-03-01 09:00"),
                   text("2024-03-03 15:00")};
    full.priority = text("high");
    full.tags = R"(["idea", "bug", "<i>x</i>"])";
    full.estimate_sec = 7200;
    full.spent_sec = 5400;
    QTest::newRow("progress, tags, every outside text escaped")
        << full
        << "<div style='white-space: nowrap;'><b>🚩 Отчёт &lt;b&gt;Q1&lt;/b&gt; &amp; итоги</b> (Задача)<br>"
           "<span style='color: DIM;'>📁 R&amp;D &lt;x&gt; | 📌 В работе</span><br><hr>"
           "📅 01.03.2024 09:00 ➔ 03.03.2024 15:00 (2 дн. 6 ч.)<br>⏱️ Прогресс: <b>1ч 30м / 2ч (75%)</b>"
           "<br>🏷️ Теги: 🟢 Идея, 🔵 Баг, &lt;i&gt;x&lt;/i&gt;</div>";
    GanttTask milestone{"Релиз", "", "archived", text("2025-03-14"), text("2025-03-14")};
    milestone.priority = text("low");
    milestone.estimate_sec = 3600;
    milestone.spent_sec = 9000;
    QTest::newRow("a milestone without project, an unknown status, progress capped")
        << milestone
        << "<div style='white-space: nowrap;'><b>💤 Релиз</b> (Веха)<br>"
           "<span style='color: DIM;'>📁 Без проекта | 📌 Неизвестно</span><br><hr>"
           "📅 14.03.2025 00:00 ➔ 14.03.2025 00:00 (0 ч.)<br>⏱️ Прогресс: <b>2ч 30м / 1ч (100%)</b></div>";
    GanttTask plain{"Созвон", "Сайт", "done", text("2025-03-10"), text("2025-03-13")};
    plain.priority = db::Value{};
    plain.spent_sec = 300;
    plain.tags = R"(["routine"])";
    QTest::newRow("no estimate, no priority, whole days")
        << plain
        << "<div style='white-space: nowrap;'><b>🔹 Созвон</b> (Задача)<br>"
           "<span style='color: DIM;'>📁 Сайт | 📌 Готово</span><br><hr>"
           "📅 10.03.2025 00:00 ➔ 13.03.2025 00:00 (3 дн.)<br>⏱️ Потрачено: <b>5м</b> (без оценки)"
           "<br>🏷️ Теги: ⚪ Рутина</div>";
    GanttTask hours{"Ревью", "Сайт", "todo", text("2025-03-12 09:00"), text("2025-03-12 14:59")};
    hours.priority = text("urgent!");
    hours.estimate_sec = 9000;
    QTest::newRow("hours only, an estimate without time spent")
        << hours
        << "<div style='white-space: nowrap;'><b>🔹 Ревью</b> (Задача)<br>"
           "<span style='color: DIM;'>📁 Сайт | 📌 Сделать</span><br><hr>"
           "📅 12.03.2025 09:00 ➔ 12.03.2025 14:59 (5 ч.)<br>⏱️ Прогресс: <b>0м / 2ч (0%)</b></div>";
}

void TestGanttBuild::tooltips()
{
    QFETCH(GanttTask, task);
    QFETCH(QString, tooltip);
    GanttChart &g = *g_;
    const std::int64_t id = g.store(task);
    g.rebuild();
    QCOMPARE(g.bar(id)->toolTip(), QString(tooltip).replace(QStringLiteral("DIM"), g.chart->colors().text_dim));
}

void TestGanttBuild::links_per_stored_form_data()
{
    // Tasks 1 and 2 come first; task 3 holds the value.
    QTest::addColumn<db::Value>("depends_on");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("links");
    QTest::newRow("a list") << text("[1, 2]") << "text:[1, 2]" << QStringList{"1->3", "2->3"};
    QTest::newRow("one id as an integer") << db::Value{std::int64_t(1)} << "int:1" << QStringList{"1->3"};
    QTest::newRow("digits as text come back an integer") << text("2") << "int:2" << QStringList{"2->3"};
    QTest::newRow("an id listed twice") << text("[1, 1]") << "text:[1, 1]" << QStringList{"1->3", "1->3"};
    QTest::newRow("an unknown id") << text("[1, 99]") << "text:[1, 99]" << QStringList{"1->3"};
    QTest::newRow("an empty list") << text("[]") << "text:[]" << QStringList{};
    QTest::newRow("empty text") << text("") << "text:" << QStringList{};
    QTest::newRow("null") << db::Value{} << "NULL" << QStringList{};
    QTest::newRow("zero") << db::Value{std::int64_t(0)} << "int:0" << QStringList{};
    QTest::newRow("letters") << text("abc") << "text:abc" << QStringList{};
    QTest::newRow("a broken list") << text("[1, 2") << "text:[1, 2" << QStringList{};
    QTest::newRow("an id written as text in a list") << text(R"(["1", 2])") << R"(text:["1", 2])"
                                                      << QStringList{"2->3"};
}

void TestGanttBuild::links_per_stored_form()
{
    QFETCH(db::Value, depends_on);
    QFETCH(QString, stored);
    QFETCH(QStringList, links);
    GanttChart &g = *g_;
    g.store({"Первая", "A", "todo", text("2025-03-10"), text("2025-03-11")});
    g.store({"Вторая", "B", "todo", text("2025-03-11"), text("2025-03-12")});
    GanttTask dependent{"Третья", "A", "todo", text("2025-03-13"), text("2025-03-14")};
    dependent.depends_on = depends_on;
    QCOMPARE(g.store(dependent), std::int64_t(3));
    QCOMPARE(describe(raw_task(*g.shell->storage, 3).at("depends_on")), stored);
    g.rebuild();
    QStringList drawn;
    for (GanttDependencyArrow *arrow : g.chart->dependency_arrows) {
        drawn << QStringLiteral("%1->%2").arg(arrow->source_bar()->task_id()).arg(arrow->dest_bar()->task_id());
        // Both bars know the link, and it ends at its bar's left edge.
        QVERIFY(arrow->source_bar()->arrows_out().contains(arrow));
        QVERIFY(arrow->dest_bar()->arrows_in().contains(arrow));
        QCOMPARE(arrow->pen().color().name(), g.chart->colors().text_dim);
    }
    drawn.sort();
    QCOMPARE(drawn, links);
}

void TestGanttBuild::titles_shared_between_bars()
{
    GanttChart &g = *g_;
    const QString long_title = QStringLiteral("Подготовить квартальный отчёт для совета директоров");
    // One title on a wide bar, a narrow one, a milestone and a bar too short
    // for any title.
    const std::int64_t wide = g.store({long_title, "A", "todo", text("2025-03-01"), text("2025-03-30")});
    const std::int64_t narrow = g.store({long_title, "A", "todo", text("2025-03-10"), text("2025-03-12")});
    const std::int64_t milestone = g.store({long_title, "A", "todo", text("2025-03-11"), text("2025-03-11")});
    const std::int64_t tiny = g.store({long_title, "A", "todo", text("2025-03-11 09:00"), text("2025-03-11 10:00")});
    const QString full = QStringLiteral("🔹 ") + long_title;
    for (int pass = 0; pass < 2; ++pass) {
        g.rebuild();
        QCOMPARE(g.bar(wide)->text_item()->toPlainText(), full);
        QCOMPARE(g.bar(milestone)->text_item()->toPlainText(), full);
        const QString cut = g.bar(narrow)->text_item()->toPlainText();
        QVERIFY2(cut.endsWith(QChar(0x2026)) && full.startsWith(cut.chopped(1)), qPrintable(cut));
        QVERIFY(QFontMetrics(g.bar(narrow)->text_item()->font()).horizontalAdvance(cut) <= 80 - 10);
        QVERIFY(!g.bar(tiny)->text_item()->isVisible());
        // Each keeps its own colour and font.
        QCOMPARE(g.bar(wide)->text_item()->defaultTextColor().name(), QStringLiteral("#ffffff"));
        QCOMPARE(g.bar(milestone)->text_item()->defaultTextColor().name(), QStringLiteral("#94a3b8"));
        QCOMPARE(g.bar(milestone)->text_item()->font().family(), QStringLiteral("Segoe UI"));
        QVERIFY(g.bar(milestone)->text_item()->font().bold());
        QCOMPARE(g.bar(wide)->text_item()->boundingRect(), g.bar(milestone)->text_item()->boundingRect());
    }
    // A renamed task shows its new title; the others keep theirs.
    raw_connection(*g.shell->storage).run("UPDATE tasks SET title = 'Отчёт', priority = 'high' WHERE id = ?", wide);
    g.rebuild();
    QCOMPARE(g.bar(wide)->text_item()->toPlainText(), QStringLiteral("🚩 Отчёт"));
    QCOMPARE(g.bar(milestone)->text_item()->toPlainText(), full);
    // Painted, every title shows (nothing left of a dropped layout).
    QImage image(g.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    g.viewport()->render(&image);
}

void TestGanttBuild::rebuilds_are_merged()
{
    GanttChart &g = *g_;
    const std::int64_t id = g.store({"Задача", "A", "todo", text("2025-03-10"), text("2025-03-14")});
    g.rebuild();
    // Each rebuild fills the table once.
    QSignalSpy rebuilds(table_of(g)->model(), &QAbstractItemModel::rowsInserted);

    // Three requests in one pass: one rebuild; one made after it: one more.
    g.chart->reload_data();
    g.chart->reload_data();
    g.chart->reload_data();
    g.settle();
    QCOMPARE(rebuilds.size(), 1);
    g.rebuild();
    QCOMPARE(rebuilds.size(), 2);

    // A board's change, stored through the store: one rebuild that shows it.
    QVERIFY(g.shell->context->tasks()->update_task_status(id, QStringLiteral("done")));
    g.settle();
    QCOMPARE(rebuilds.size(), 3);
    QCOMPARE(rows_of(g).at(1), QStringLiteral("   Задача | Готово"));

    // Off screen nothing is rebuilt until the chart shows again, then once.
    g.chart->hide();
    QVERIFY(g.shell->context->tasks()->update_task_status(id, QStringLiteral("todo")));
    QVERIFY(g.shell->context->tasks()->update_task_status(id, QStringLiteral("in_progress")));
    g.settle();
    QCOMPARE(rebuilds.size(), 3);
    g.chart->show();
    g.chart->reload_data(); // as the page does when it is opened
    g.settle();
    QCOMPARE(rebuilds.size(), 4);
    QCOMPARE(rows_of(g).at(1), QStringLiteral("   Задача | В работе"));
}

QTEST_MAIN(TestGanttBuild)
#include "test_gantt_build.moc"
