// The Gantt chart's frame: the zoom row and the table beside the chart, the
// grid at every zoom (labels, weekends, hour scale, the current-time line and
// its timer), a grid that exists only around the view however long the range,
// the menu of the chart's empty area, and the page around the chart.
#include "support/gantt_fixture.h"
#include "support/scripted_prompter.h"
#include "support/widget_lookup.h"
#include "ui/app_context.h"
#include "ui/gantt/gantt_dependency_arrow.h"
#include "ui/gantt/gantt_signals.h"
#include "ui/gantt/gantt_task_bar.h"
#include "ui/gantt/connector_point.h"
#include "ui/main_window.h"
#include "ui/pages/gantt_page.h"
#include "ui/theme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>

#include <cmath>
#include <set>

namespace {

const QDate kToday = GanttChart::default_now().date(); // a Wednesday
const QDate kFirstDay = kToday.addDays(-3);            // the chart's first day without tasks: a Sunday

bool vertical(const QGraphicsLineItem *line)
{
    return line->line().x1() == line->line().x2();
}

// The x of every drawn day line (solid, vertical), as column numbers.
std::set<int> drawn_columns(const GanttChart &g)
{
    std::set<int> out;
    const double dw = g.chart->day_width;
    for (QGraphicsLineItem *line : g.grid_lines())
        if (vertical(line) && line->pen().style() == Qt::SolidLine)
            out.insert(static_cast<int>(std::lround(line->line().x1() / dw)));
    return out;
}

// The columns the view shows.
std::pair<int, int> visible_columns(const GanttChart &g)
{
    const QRectF seen = g.view()->mapToScene(g.viewport()->rect()).boundingRect();
    const double dw = g.chart->day_width;
    const int last_column = static_cast<int>(std::ceil(g.chart->scene->sceneRect().width() / dw)) - 1;
    return {static_cast<int>(std::floor(seen.left() / dw)),
            std::min(last_column, static_cast<int>(std::floor((seen.right() - 1) / dw)))};
}

QGraphicsTextItem *label_at(const GanttChart &g, double x, double y)
{
    for (QGraphicsTextItem *label : g.labels())
        if (qFuzzyCompare(label->pos().x() + 1000, x + 1000) && label->pos().y() == y)
            return label;
    return nullptr;
}

QStringList date_label_texts(const GanttChart &g)
{
    QStringList out;
    for (QGraphicsTextItem *label : g.labels())
        if (label->pos().y() == 0)
            out << label->toPlainText();
    return out;
}

const char *const kCreationEntries[] = {"➕ Создать задачу здесь", "♦ Создать веху здесь"};

QStringList creation_entries()
{
    return {QString::fromUtf8(kCreationEntries[0]), QString::fromUtf8(kCreationEntries[1])};
}

} // namespace

class TestGanttFrame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frame_is_built();
    void grid_per_zoom_data();
    void grid_per_zoom();
    void table_and_chart_scroll_row_for_row();
    void current_time_line_follows_the_clock();
    void larger_view_gets_more_columns_and_rows();
    void grid_exists_only_around_the_view_data();
    void grid_exists_only_around_the_view();
    void empty_area_menu_creates_on_the_clicked_day();
    void right_click_opens_the_menu_of_what_is_under_it_data();
    void right_click_opens_the_menu_of_what_is_under_it();
    void checked_zoom_rebuilds();
    void page_rebuilds_restyles_and_hands_on_tracking();
};

void TestGanttFrame::frame_is_built()
{
    ShellWindow w;
    FakeClock clock(GanttChart::default_now());
    w.context->set_clock(&clock);
    {
        GanttWidget chart(*w.context);
        // Before the first build.
        QCOMPARE(chart.start_date, kToday.addDays(-14));
        QCOMPARE(chart.day_width, 40);
        QVERIFY(chart.today_line == nullptr);
        QVERIFY(chart.task_bars.empty());
        QVERIFY(chart.collapsed_projects.isEmpty());

        // The zoom row: ids are pixels per day, the day zoom checked.
        QButtonGroup *group = chart.findChild<QPushButton *>(QStringLiteral("zoom_day"))->group();
        QVERIFY(group->exclusive());
        const QStringList texts = {QStringLiteral("Час"), QStringLiteral("День"), QStringLiteral("Неделя"),
                                   QStringLiteral("Месяц")};
        const int ids[] = {480, 40, 15, 5};
        QCOMPARE(group->buttons().size(), 4);
        for (int i = 0; i < 4; ++i) {
            QAbstractButton *button = group->buttons().at(i);
            QCOMPARE(button->text(), texts[i]);
            QCOMPARE(group->id(button), ids[i]);
            QVERIFY(button->isCheckable());
            QCOMPARE(button->isChecked(), ids[i] == 40);
        }
        auto *shift = chart.findChild<QCheckBox *>(QStringLiteral("chk_auto_shift"));
        QCOMPARE(shift->text(), QStringLiteral("🔗 Авто-сдвиг зависимых задач"));
        QVERIFY(shift->isChecked());
        QCOMPARE(shift->toolTip(), QStringLiteral("Если включено, при перемещении задачи все зависящие от неё "
                                                  "задачи сдвинутся автоматически."));

        // The table: two columns, rows and header of the chart's row height.
        auto *table = chart.findChild<QTableWidget *>(QStringLiteral("gantt_table"));
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Задача"));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Статус"));
        QCOMPARE(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
        QVERIFY(table->verticalHeader()->isHidden());
        QCOMPARE(table->verticalHeader()->defaultSectionSize(), ROW_HEIGHT);
        QCOMPARE(table->horizontalHeader()->height(), ROW_HEIGHT);
        QVERIFY(!table->showGrid());

        auto *view = chart.findChild<QGraphicsView *>(QStringLiteral("gantt_view"));
        QCOMPARE(view->alignment(), Qt::AlignLeft | Qt::AlignTop);
        QCOMPARE(view->frameShape(), QFrame::NoFrame);
        QCOMPARE(view->contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(view->styleSheet().startsWith(
            QStringLiteral("QGraphicsView { background-color: #020617; border: none; }")));
        QCOMPARE(table->styleSheet(),
                 QStringLiteral("QTableWidget { background-color: #1e293b; color: #f8fafc; border: none; }"
                                "QTableWidget::item { border-bottom: 1px solid #334155; border-right: 1px solid "
                                "#334155; padding: 0px; }"
                                "QPushButton#gantt_group { text-align: left; font-weight: bold; "
                                "background: transparent; border: none; color: #f8fafc; padding-left: 5px; }"));

        // The first build runs on the next pass of the event loop.
        QCoreApplication::processEvents();
        QCOMPARE(chart.start_date, kFirstDay);
        QVERIFY(chart.today_line != nullptr);
    }
    w.context->set_clock(nullptr);
}

void TestGanttFrame::grid_per_zoom_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("day_width");
    QTest::addColumn<QStringList>("present"); // date labels that must be drawn
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("hour") << "Час" << 480 << QStringList{"12.03"} << QStringList{};
    QTest::newRow("day") << "День" << 40 << QStringList{"09.03", "12.03", "15.03", "25.03"} << QStringList{};
    QTest::newRow("week") << "Неделя" << 15 << QStringList{"10.03", "17.03", "24.03"}
                          << QStringList{"09.03", "11.03", "12.03", "16.03"};
    QTest::newRow("month") << "Месяц" << 5 << QStringList{"01.04", "01.05"}
                           << QStringList{"09.03", "10.03", "12.03", "02.04"};
}

void TestGanttFrame::grid_per_zoom()
{
    QFETCH(QString, button);
    QFETCH(int, day_width);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    GanttChart g;
    g.zoom(button);
    GanttWidget &chart = *g.chart;
    QCOMPARE(chart.day_width, day_width);
    QCOMPARE(chart.start_date, kFirstDay);
    const ColorTable &colors = ThemeColors::DARK;
    const double dw = day_width;
    const QRectF scene_rect = chart.scene->sceneRect();
    const double max_y = scene_rect.height();
    const QSize viewport = g.viewport()->size();

    // The whole range, reaching the view's edges: 17 days, 10 rows.
    QCOMPARE(scene_rect.left(), 0.0);
    QCOMPARE(scene_rect.width(), std::max(17.0 * dw, double(viewport.width())));
    QCOMPARE(max_y, std::max(11.0 * ROW_HEIGHT, double(viewport.height())));

    const QStringList labels = date_label_texts(g);
    for (const QString &text : present)
        QVERIFY2(labels.contains(text), qPrintable(text));
    for (const QString &text : absent)
        QVERIFY2(!labels.contains(text), qPrintable(text));

    // Every column in view is drawn, each as its zoom draws it.
    const std::set<int> columns = drawn_columns(g);
    const auto [first_seen, last_seen] = visible_columns(g);
    for (int i = first_seen; i <= last_seen; ++i)
        QVERIFY2(columns.count(i), qPrintable(QString::number(i)));
    int hour_lines = 0;
    int hour_labels = 0;
    for (QGraphicsLineItem *line : g.grid_lines())
        if (line->pen().style() == Qt::DotLine)
            ++hour_lines;
    for (QGraphicsTextItem *label : g.labels())
        if (label->pos().y() == 15)
            ++hour_labels;
    int weekends = 0;
    for (const int i : columns) {
        const double x = i * dw;
        const QDate date = kFirstDay.addDays(i);
        const bool labelled = day_width >= 40 || (day_width == 15 && date.dayOfWeek() == 1) ||
                              (day_width == 5 && date.day() == 1);
        QGraphicsTextItem *label = label_at(g, x + 2, 0);
        QCOMPARE(label != nullptr, labelled);
        if (label) {
            QCOMPARE(label->toPlainText(), date.toString(QStringLiteral("dd.MM")));
            QCOMPARE(label->defaultTextColor().name(), date == kToday ? colors.accent : colors.text_dim);
            QCOMPARE(label->font().bold(), date == kToday);
            if (date == kToday)
                QCOMPARE(label->font().pointSize(), 9);
        }
        if (date.dayOfWeek() >= 6)
            ++weekends;
        if (day_width != 480)
            continue;
        // The hour scale: a dotted line every hour, the time every fourth, centred, its top at 15.
        for (int h = 1; h <= 23; ++h) {
            const double hx = x + 20 * h;
            bool found = false;
            for (QGraphicsLineItem *line : g.grid_lines())
                found = found || (vertical(line) && line->line().x1() == hx && line->pen().style() == Qt::DotLine);
            QVERIFY2(found, qPrintable(QStringLiteral("%1 %2").arg(i).arg(h)));
            if (h % 4)
                continue;
            QGraphicsTextItem *hour = nullptr;
            for (QGraphicsTextItem *candidate : g.labels())
                if (candidate->pos().y() == 15 &&
                    qFuzzyCompare(candidate->pos().x() + candidate->boundingRect().width() / 2 + 1000, hx + 1000))
                    hour = candidate;
            QVERIFY2(hour, qPrintable(QStringLiteral("%1:00 of column %2").arg(h).arg(i)));
            QCOMPARE(hour->toPlainText(), QStringLiteral("%1:00").arg(h));
            QCOMPARE(hour->defaultTextColor().name(), colors.text_dim);
            QCOMPARE(hour->font().pointSize(), 7);
        }
    }
    QCOMPARE(hour_lines, day_width == 480 ? 23 * int(columns.size()) : 0);
    QCOMPARE(hour_labels, day_width == 480 ? 5 * int(columns.size()) : 0);

    // Weekends shaded: the whole column, the border colour at alpha 50, under everything.
    const QList<QGraphicsRectItem *> shades = g.weekend_rects();
    QCOMPARE(shades.size(), weekends);
    for (QGraphicsRectItem *shade : shades) {
        const int i = static_cast<int>(std::lround(shade->rect().x() / dw));
        QVERIFY(kFirstDay.addDays(i).dayOfWeek() >= 6);
        QCOMPARE(shade->rect(), QRectF(i * dw, 0, dw, max_y));
        QCOMPARE(shade->brush().color().alpha(), 50);
        QCOMPARE(shade->brush().color().name(), colors.border);
        QCOMPARE(shade->pen().style(), Qt::NoPen);
        QCOMPARE(shade->zValue(), -2.0);
    }

    // Row lines down to the bottom.
    int row_lines = 0;
    for (QGraphicsLineItem *line : g.grid_lines())
        if (!vertical(line)) {
            QCOMPARE(std::fmod(line->line().y1(), double(ROW_HEIGHT)), 0.0);
            QCOMPARE(line->pen().color().name(), colors.border);
            ++row_lines;
        }
    QCOMPARE(row_lines, static_cast<int>(max_y) / ROW_HEIGHT + 1);

    // The current-time line: 12:00 of today's column, at every zoom; the view
    // scrolled to bring it to the middle.
    QGraphicsLineItem *now = chart.today_line;
    QVERIFY(now);
    const double line_x = 3 * dw + dw / 2;
    QCOMPARE(now->line(), QLineF(line_x, 0, line_x, max_y));
    QCOMPARE(now->pen().color().name(), colors.accent);
    QCOMPARE(now->pen().widthF(), 2.0);
    QCOMPARE(now->zValue(), 50.0);
    const int wanted = std::clamp(static_cast<int>(line_x - viewport.width() / 2.0), 0, g.hbar()->maximum());
    QCOMPARE(g.hbar()->value(), wanted);
}

void TestGanttFrame::table_and_chart_scroll_row_for_row()
{
    GanttChart g;
    auto *table = g.chart->findChild<QTableWidget *>(QStringLiteral("gantt_table"));
    // As the build fills it: 30 rows, the grid ruled for them.
    table->setRowCount(30);
    for (int r = 0; r < 30; ++r)
        table->setItem(r, 0, new QTableWidgetItem(QStringLiteral("   Задача %1").arg(r)));
    g.chart->draw_grid(17, 31);
    QCoreApplication::processEvents();

    QScrollBar *table_bar = table->verticalScrollBar();
    QScrollBar *view_bar = g.view()->verticalScrollBar();
    const int table_top = table->mapTo(g.chart.get(), QPoint(0, 0)).y();
    const int view_top = g.view()->mapTo(g.chart.get(), QPoint(0, 0)).y();
    QCOMPARE(table_top, view_top);
    for (const int value : {0, 57, 400}) {
        table_bar->setValue(value);
        QCOMPARE(view_bar->value(), value);
        // Row 12 of the table and band 13 of the scene are on one height.
        const int row_y = table->viewport()->mapTo(g.chart.get(), table->visualItemRect(table->item(12, 0)).topLeft()).y();
        const int band_y = g.viewport()->mapTo(g.chart.get(), g.at(QPointF(0, 13 * ROW_HEIGHT))).y();
        QCOMPARE(row_y, band_y);
    }
    view_bar->setValue(120);
    QCOMPARE(table_bar->value(), 120);
}

void TestGanttFrame::current_time_line_follows_the_clock()
{
    GanttChart g;
    GanttWidget &chart = *g.chart;
    QGraphicsLineItem *line = chart.today_line;
    QVERIFY(line);
    const double max_y = line->line().y2();
    QList<QPointF> positions;
    const QList<QGraphicsItem *> before = chart.scene->items(Qt::AscendingOrder);
    for (QGraphicsItem *item : before)
        positions << item->pos();

    // Two hours later the line alone has moved: 14:00 of today's column.
    g.clock.advance(2 * 3600);
    chart.update_current_time_line();
    QCOMPARE(chart.today_line, line);
    QCOMPARE(line->line(), QLineF(3 * 40 + 40 * 14 / 24.0, 0, 3 * 40 + 40 * 14 / 24.0, max_y));
    QCOMPARE(chart.scene->items(Qt::AscendingOrder), before);
    for (int i = 0; i < before.size(); ++i)
        QCOMPARE(before[i]->pos(), positions[i]);

    // After midnight it goes into the next day's column; today's label stays
    // where the grid drew it until the next build.
    g.clock.advance(12 * 3600 + 30 * 60); // 02:30 on the 13th
    chart.update_current_time_line();
    QCOMPARE(line->line().x1(), 4 * 40 + 40 * 2.5 / 24.0);
    QCOMPARE(label_at(g, 3 * 40 + 2, 0)->defaultTextColor().name(), ThemeColors::DARK.accent);
    QCOMPARE(label_at(g, 4 * 40 + 2, 0)->defaultTextColor().name(), ThemeColors::DARK.text_dim);

    // Without a line (today outside the drawn days) the timer changes nothing.
    chart.start_date = g.clock.now().date().addDays(1);
    chart.draw_grid(17, 10);
    QVERIFY(chart.today_line == nullptr);
    const QList<QGraphicsItem *> without = chart.scene->items(Qt::AscendingOrder);
    chart.update_current_time_line();
    QCOMPARE(chart.scene->items(Qt::AscendingOrder), without);
}

void TestGanttFrame::larger_view_gets_more_columns_and_rows()
{
    GanttChart g(false, QSize(700, 400));
    g.zoom(QStringLiteral("Месяц"));
    const auto reaches_the_edges = [&g] {
        const QSize viewport = g.viewport()->size();
        const std::set<int> columns = drawn_columns(g);
        double lowest_row_line = 0;
        for (QGraphicsLineItem *line : g.grid_lines())
            if (!vertical(line))
                lowest_row_line = std::max(lowest_row_line, line->line().y1());
        // Columns up to the right edge, row lines to within one row of the bottom.
        return !columns.empty() && (*columns.rbegin() + 1) * 5 >= viewport.width() &&
               lowest_row_line + ROW_HEIGHT > viewport.height() && g.chart->scene->sceneRect().height() >= viewport.height();
    };
    QVERIFY(reaches_the_edges());
    const int columns_before = static_cast<int>(drawn_columns(g).size());
    const QStringList labels_before = date_label_texts(g);

    g.chart->resize(1600, 1000);
    QCoreApplication::processEvents();
    QVERIFY(reaches_the_edges());
    QVERIFY(static_cast<int>(drawn_columns(g).size()) > columns_before);
    // The further columns carry their labels and weekends too.
    QVERIFY(date_label_texts(g).size() > labels_before.size());
    QVERIFY(date_label_texts(g).contains(QStringLiteral("01.08")));
    QCOMPARE(g.weekend_rects().size(), [&g] {
        int n = 0;
        for (const int i : drawn_columns(g))
            n += kFirstDay.addDays(i).dayOfWeek() >= 6;
        return n;
    }());
}

void TestGanttFrame::grid_exists_only_around_the_view_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("last_day");
    QTest::newRow("hour, a year") << "Час" << QDate(2026, 3, 12);
    QTest::newRow("hour, to 9999") << "Час" << QDate(9999, 12, 31);
    QTest::newRow("day, to 9999") << "День" << QDate(9999, 12, 31);
    QTest::newRow("week, to 9999") << "Неделя" << QDate(9999, 12, 31);
    QTest::newRow("month, to 9999") << "Месяц" << QDate(9999, 12, 31);
}

void TestGanttFrame::grid_exists_only_around_the_view()
{
    QFETCH(QString, button);
    QFETCH(QDate, last_day);
    GanttChart g;
    g.zoom(button);
    GanttWidget &chart = *g.chart;
    const int days = static_cast<int>(chart.start_date.daysTo(last_day)) + 7;
    chart.draw_grid(days, 300);
    QCoreApplication::processEvents();
    const double dw = chart.day_width;
    // The scene spans the whole range...
    QCOMPARE(chart.scene->sceneRect().width(), days * dw);
    QVERIFY(chart.today_line);

    // ...wherever the view is, its columns and row lines are drawn and the
    // items stay few.
    QScrollBar *vbar = g.view()->verticalScrollBar();
    for (const double share : {0.0, 0.37, 1.0}) {
        g.hbar()->setValue(static_cast<int>(g.hbar()->maximum() * share));
        vbar->setValue(static_cast<int>(vbar->maximum() * share));
        QCoreApplication::processEvents();
        const std::set<int> columns = drawn_columns(g);
        const auto [first_seen, last_seen] = visible_columns(g);
        for (int i = first_seen; i <= last_seen; ++i)
            QVERIFY2(columns.count(i), qPrintable(QStringLiteral("%1 at %2").arg(i).arg(share)));
        const QRectF seen = g.view()->mapToScene(g.viewport()->rect()).boundingRect();
        std::set<int> row_lines;
        for (QGraphicsLineItem *line : g.grid_lines())
            if (!vertical(line) && line->line().x1() <= seen.left() &&
                line->line().x2() >= std::min(seen.right(), chart.scene->sceneRect().right()))
                row_lines.insert(static_cast<int>(line->line().y1()) / ROW_HEIGHT);
        for (int r = static_cast<int>(std::ceil(seen.top() / ROW_HEIGHT)); r * ROW_HEIGHT <= seen.bottom(); ++r)
            QVERIFY2(row_lines.count(r), qPrintable(QStringLiteral("row line %1 at %2").arg(r).arg(share)));
        QVERIFY(row_lines.size() < 200); // not all 301
        QVERIFY2(chart.scene->items().size() < 3000, qPrintable(QString::number(chart.scene->items().size())));
        if (dw >= 40) {
            const QDate seen = chart.start_date.addDays(first_seen);
            QVERIFY(date_label_texts(g).contains(seen.toString(QStringLiteral("dd.MM"))));
        }
    }
    // The far end: the last day of the range is drawn at its place.
    QVERIFY(drawn_columns(g).count(days - 1));
    // The current-time line stays where it belongs, and the timer still moves it.
    g.clock.advance(3600);
    chart.update_current_time_line();
    QCOMPARE(chart.today_line->line().x1(), 3 * dw + dw * 13 / 24.0);
}

void TestGanttFrame::empty_area_menu_creates_on_the_clicked_day()
{
    GanttChart g;
    g.zoom(QStringLiteral("Час")); // scrolled to the current time
    QVERIFY(g.hbar()->value() > 0);
    const QPoint spot(137, 250);
    const double scene_x = g.view()->mapToScene(spot).x();
    QCOMPARE(scene_x, g.hbar()->value() + 137.0);

    g.script->answer_menu(0);
    g.right_click(spot);
    QCOMPARE(g.script->asked_of(QStringLiteral("menu")).size(), std::size_t(1));
    const ScriptedPrompter::Question asked = g.script->asked_of(QStringLiteral("menu")).back();
    QCOMPARE(asked.choices, creation_entries());
    QCOMPARE(asked.parent, static_cast<QWidget *>(g.chart.get()));
    QVERIFY(g.script->menu_separators.back().isEmpty());
    QCOMPARE(g.chart->creations.size(), std::size_t(1));
    QCOMPARE(g.chart->creations[0].milestone, false);
    QCOMPARE(g.chart->creations[0].click_x, std::optional<double>(scene_x));

    g.script->answer_menu(1);
    g.right_click(spot);
    QCOMPARE(g.chart->creations.size(), std::size_t(2));
    QCOMPARE(g.chart->creations[1].milestone, true);
    QCOMPARE(g.chart->creations[1].click_x, std::optional<double>(scene_x));

    // Closed without a choice: nothing.
    g.script->answer_menu(std::nullopt);
    g.right_click(spot);
    QCOMPARE(g.chart->creations.size(), std::size_t(2));
    QCOMPARE(g.script->asked_of(QStringLiteral("menu")).size(), std::size_t(3));
}

void TestGanttFrame::right_click_opens_the_menu_of_what_is_under_it_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("bar_menu");
    QTest::newRow("bar") << "bar" << true;
    QTest::newRow("bar's title") << "title" << true;
    QTest::newRow("progress strip") << "progress" << true;
    QTest::newRow("link handle") << "handle" << true;
    QTest::newRow("milestone's diamond") << "diamond" << true;
    QTest::newRow("milestone's label") << "milestone label" << true;
    QTest::newRow("current-time line over a bar") << "time line" << false;
    QTest::newRow("row line") << "row line" << false;
    QTest::newRow("date label") << "date label" << false;
    QTest::newRow("link") << "link" << false;
    QTest::newRow("empty row") << "empty" << false;
}

void TestGanttFrame::right_click_opens_the_menu_of_what_is_under_it()
{
    QFETCH(QString, target);
    QFETCH(bool, bar_menu);
    GanttChart g;
    g.hbar()->setValue(0);
    // Row 0: a task over today's noon, half done; row 2 a milestone on day 6;
    // a link from the first to the milestone.
    GanttTaskBar *task = g.add_bar(1, 2, 3, 0, QStringLiteral("#6366f1"), false, QStringLiteral("Отчёт"), 1800, 3600);
    GanttTaskBar *milestone = g.add_bar(2, 6, 1, 2, QStringLiteral("#10b981"), true, QStringLiteral("Релиз"));
    GanttDependencyArrow *arrow = g.link(task, milestone);
    const QRectF bar = task->sceneBoundingRect();

    QPoint spot;
    if (target == QLatin1String("bar"))
        spot = g.at(QPointF(bar.left() + 100, bar.top() + 3));
    else if (target == QLatin1String("title"))
        spot = g.at(task->text_item()->sceneBoundingRect().center());
    else if (target == QLatin1String("progress"))
        spot = g.at(QPointF(bar.left() + 20, bar.bottom() - 3));
    else if (target == QLatin1String("handle")) {
        g.hover(g.at(bar.center()));
        QVERIFY(task->connector()->isVisible());
        spot = g.at(task->connector()->sceneBoundingRect().center() + QPointF(0, 4));
    } else if (target == QLatin1String("diamond"))
        spot = g.at(milestone->sceneBoundingRect().center());
    else if (target == QLatin1String("milestone label"))
        spot = g.at(milestone->text_item()->sceneBoundingRect().center());
    else if (target == QLatin1String("time line"))
        spot = g.at(QPointF(g.chart->today_line->line().x1(), bar.center().y()));
    else if (target == QLatin1String("row line"))
        spot = g.at(QPointF(bar.right() + 200, 4 * ROW_HEIGHT));
    else if (target == QLatin1String("date label"))
        spot = g.at(QPointF(2 * 40 + 12, 10));
    else if (target == QLatin1String("link"))
        spot = g.at(arrow->path().pointAtPercent(0.5));
    else
        spot = g.at(QPointF(bar.right() + 200, 5.5 * ROW_HEIGHT));
    QVERIFY(g.viewport()->rect().contains(spot));

    QSignalSpy edits(task->signals(), &GanttSignals::edit_requested);
    QSignalSpy milestone_edits(milestone->signals(), &GanttSignals::edit_requested);
    g.script->answer_menu(3); // a bar's "✎ Открыть карточку"; nothing on the other menu
    g.right_click(spot);
    const auto menus = g.script->asked_of(QStringLiteral("menu"));
    QCOMPARE(menus.size(), std::size_t(1));
    QCOMPARE(menus[0].choices, bar_menu ? GanttTaskBar::menu_entries() : creation_entries());
    if (bar_menu) {
        const bool on_milestone = target.contains(QLatin1String("milestone")) || target == QLatin1String("diamond");
        QCOMPARE(edits.size(), on_milestone ? 0 : 1);
        QCOMPARE(milestone_edits.size(), on_milestone ? 1 : 0);
        QVERIFY(g.chart->creations.empty());
    } else {
        QCOMPARE(edits.size() + milestone_edits.size(), 0);
        QVERIFY(g.chart->creations.empty()); // index 3 is not an entry of it
    }
}

void TestGanttFrame::checked_zoom_rebuilds()
{
    GanttChart g;
    g.add_bar(1, 2, 3, 0);
    QCOMPARE(g.chart->task_bars.size(), std::size_t(1));
    g.zoom(QStringLiteral("День")); // already checked
    QVERIFY(g.chart->task_bars.empty());
    for (QGraphicsItem *item : g.chart->scene->items())
        QVERIFY(item->type() != GanttTaskBar::Type);
    QCOMPARE(g.chart->day_width, 40);
    QVERIFY(g.chart->today_line);
}

void TestGanttFrame::page_rebuilds_restyles_and_hands_on_tracking()
{
    ShellWindow w;
    w.window->resize(1280, 800);
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    auto *chart = w.window->findChild<GanttWidget *>(QStringLiteral("gantt_chart"));
    QVERIFY(chart);
    // Built on the first pass of the event loop.
    QTRY_VERIFY(chart->today_line != nullptr);
    QCOMPARE(chart->start_date, w.fakes.clock.now().date().addDays(-3));

    // Opening the page with nothing changed shows the chart as it is, centred
    // on the current time again ...
    QScrollBar *across = chart->view->horizontalScrollBar();
    const auto centred = [&] {
        return across->value()
               == std::clamp(int(chart->today_line->line().x1() - chart->view->viewport()->width() / 2.0),
                             across->minimum(), across->maximum());
    };
    QTest::mouseClick(w.menu_group()->button(MainWindow::PAGE_GANTT), Qt::LeftButton);
    QTRY_VERIFY(centred());
    auto *bar = new GanttTaskBar(1, QStringLiteral("Отчёт"), 0, ROW_HEIGHT, 80, QStringLiteral("#6366f1"), 40);
    chart->scene->addItem(bar);
    for (int hours : {0, 2}) {
        QTest::mouseClick(w.menu_group()->button(MainWindow::PAGE_DASHBOARD), Qt::LeftButton);
        across->setValue(across->minimum());
        w.fakes.clock.advance(hours * 3600);
        QTest::mouseClick(w.menu_group()->button(MainWindow::PAGE_GANTT), Qt::LeftButton);
        QVERIFY(centred()); // at once, not after a rebuild
        QTest::qWait(80);
        QVERIFY(chart->scene->items().contains(bar));
        QVERIFY(centred());
    }
    // ... and on another day rebuilds it around the new day, centred again.
    QTest::mouseClick(w.menu_group()->button(MainWindow::PAGE_DASHBOARD), Qt::LeftButton);
    across->setValue(across->minimum());
    w.fakes.clock.advance(24 * 3600);
    QTest::mouseClick(w.menu_group()->button(MainWindow::PAGE_GANTT), Qt::LeftButton);
    QTRY_VERIFY(!chart->scene->items().contains(bar));
    QCOMPARE(chart->start_date, w.fakes.clock.now().date().addDays(-3));
    QTRY_VERIFY(centred());

    // The theme switch restyles the frame and redraws the grid in the new look.
    QTest::mouseClick(w.header_button(QStringLiteral("btn_theme")), Qt::LeftButton);
    const ColorTable &light = ThemeColors::LIGHT;
    QVERIFY(chart->findChild<QGraphicsView *>(QStringLiteral("gantt_view"))
                ->styleSheet()
                .startsWith(QStringLiteral("QGraphicsView { background-color: %1; border: none; }").arg(light.bg_app)));
    QTRY_COMPARE(chart->today_line ? chart->today_line->pen().color().name() : QString(), light.accent);
    for (QGraphicsItem *item : chart->scene->items())
        if (auto *line = qgraphicsitem_cast<QGraphicsLineItem *>(item); line && line != chart->today_line)
            QCOMPARE(line->pen().color().name(), light.border);

    // Off screen a switch restyles the frame at once and leaves the scene
    // for the next showing: a stand-in item stays until the page is opened.
    QTest::mouseClick(w.menu_group()->button(MainWindow::PAGE_DASHBOARD), Qt::LeftButton);
    QTRY_VERIFY(!chart->isVisible());
    // Found by its mark, not its address: a redraw frees it, and a new item
    // may take the same address.
    auto *marker = new QGraphicsRectItem(0, 0, 5, 5);
    marker->setData(0, QStringLiteral("stand-in"));
    chart->scene->addItem(marker);
    const auto has_marker = [chart] {
        const QList<QGraphicsItem *> items = chart->scene->items();
        return std::any_of(items.begin(), items.end(),
                           [](const QGraphicsItem *item) { return item->data(0) == QStringLiteral("stand-in"); });
    };
    QTest::mouseClick(w.header_button(QStringLiteral("btn_theme")), Qt::LeftButton);
    const ColorTable &dark = ThemeColors::DARK;
    QVERIFY(chart->findChild<QGraphicsView *>(QStringLiteral("gantt_view"))
                ->styleSheet()
                .startsWith(QStringLiteral("QGraphicsView { background-color: %1; border: none; }").arg(dark.bg_app)));
    QTest::qWait(50);
    QVERIFY(has_marker());
    QCOMPARE(chart->today_line->pen().color().name(), light.accent);
    QTest::mouseClick(w.menu_group()->button(MainWindow::PAGE_GANTT), Qt::LeftButton);
    QTRY_VERIFY(!has_marker());
    QTRY_COMPARE(chart->today_line ? chart->today_line->pen().color().name() : QString(), dark.accent);
    for (QGraphicsItem *item : chart->scene->items())
        if (auto *line = qgraphicsitem_cast<QGraphicsLineItem *>(item); line && line != chart->today_line)
            QCOMPARE(line->pen().color().name(), dark.border);

    // The chart's start of tracking reaches the window's handler of task play.
    QSignalSpy page_play(w.window->findChild<GanttPage *>(), &GanttPage::task_play_requested);
    Q_EMIT chart->task_play_requested(7, QStringLiteral("отчёт"), QStringLiteral("Отчёт"), QStringLiteral("Сайт"), true);
    QCOMPARE(page_play.size(), 1);
    QCOMPARE(page_play[0].at(0).toInt(), 7);
    QVERIFY(w.log_lines().contains(QStringLiteral("▶ Ручной трекинг задачи: Отчёт")));
}

QTEST_MAIN(TestGanttFrame)
#include "test_gantt_frame.moc"
