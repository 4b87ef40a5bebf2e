#include "support/gantt_fixture.h"

#include "core/data_manager.h"
#include "support/scripted_prompter.h"
#include "support/storage_test_access.h"
#include "support/task_support.h"
#include "support/widget_lookup.h"
#include "ui/app_context.h"
#include "ui/boards/kanban_board.h"
#include "ui/boards/matrix_board.h"
#include "ui/main_window.h"
#include "ui/pages/gantt_page.h"
#include "ui/gantt/gantt_dependency_arrow.h"
#include "ui/gantt/gantt_signals.h"
#include "ui/gantt/gantt_task_bar.h"
#include "ui/theme.h"
#include "utils/config_manager.h"

#include <QCheckBox>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

GanttChart::GanttChart(bool real_prompter, const QSize &size, bool real_storage)
{
    ShellWindow::Options options;
    options.real_storage = real_storage;
    shell = std::make_unique<ShellWindow>(options);
    shell->context->set_clock(&clock);
    if (!real_prompter)
        script = &shell->script();
    chart = std::make_unique<RecordingGanttWidget>(*shell->context);
    chart->resize(size);
    chart->show();
    if (!QTest::qWaitForWindowExposed(chart.get()))
        qWarning("the chart's window was not exposed");
    settle();
}

GanttChart::~GanttChart()
{
    chart.reset();
    shell->context->set_clock(nullptr);
}

void GanttChart::settle()
{
    // The rebuild runs on the next pass, the scroll 50 ms after it.
    QCoreApplication::processEvents();
    QTest::qWait(120);
    QCoreApplication::processEvents();
}

std::int64_t store_gantt_task(DataManager &dm, const GanttTask &task, int index)
{
    // Listed by creation, newest first: each task a minute older than the one before.
    const QString created = LocalDateTime(QDate(2025, 1, 1), QTime(12, 0), 0).add_secs(-60.0 * index).to_iso();
    db::Connection conn = raw_connection(dm);
    conn.run("INSERT INTO tasks (title, project, keyword, status, estimate_sec, created_at, description, checklist, "
             "tags, start_date, end_date, depends_on, sort_order, priority) "
             "VALUES (?, ?, '', ?, ?, ?, '', '[]', ?, ?, ?, ?, 0, ?)",
             task.title, task.project, task.status, task.estimate_sec, created, task.tags, task.start_date,
             task.end_date, task.depends_on, task.priority);
    const std::int64_t id = conn.last_insert_rowid();
    if (task.spent_sec > 0)
        insert_task_session(dm, id, task.spent_sec, QStringLiteral("Да"), QStringLiteral("2025-03-11T10:00:00"));
    return id;
}

std::int64_t GanttChart::store(const GanttTask &task)
{
    return store_gantt_task(*shell->storage, task, stored++);
}

void GanttChart::reset()
{
    db::Connection conn = raw_connection(*shell->storage);
    conn.exec("DELETE FROM tasks; DELETE FROM activities; DELETE FROM sqlite_sequence WHERE name = 'tasks'");
    stored = 0;
    if (script) {
        script->asked.clear();
        script->unanswered.clear();
        script->menu_separators.clear();
    }
    chart->collapsed_projects.clear();
    if (&chart->colors() != &shell->context->colors())
        chart->update_colors(shell->context->colors());
    chart->chk_auto_shift->setChecked(true);
    if (chart->day_width != 40)
        zoom(QStringLiteral("День"));
    rebuild();
}

void GanttChart::rebuild()
{
    chart->reload_data();
    settle();
}

GanttTaskBar *GanttChart::bar(std::int64_t task_id) const
{
    const auto it = chart->task_bars.find(static_cast<int>(task_id));
    return it == chart->task_bars.end() ? nullptr : it->second;
}

QPoint GanttChart::on_bar(std::int64_t task_id, double fraction, double dy)
{
    GanttTaskBar *b = bar(task_id);
    if (!b)
        return {};
    const QRectF r = b->sceneBoundingRect();
    hbar()->setValue(static_cast<int>(r.left()) - 200);
    view()->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    return at(QPointF(r.left() + std::min(r.width(), 600.0) * fraction, r.top() + dy));
}

QString GanttChart::dates_of(std::int64_t task_id) const
{
    const RawRow row = raw_task(*shell->storage, task_id);
    const auto text = [&](const char *column) {
        const auto it = row.find(column);
        if (it == row.end())
            return QStringLiteral("(no row)");
        const auto *value = std::get_if<QString>(&it->second);
        return value ? *value : describe(it->second);
    };
    return text("start_date") + QStringLiteral(" | ") + text("end_date");
}

void GanttChart::zoom(const QString &text)
{
    QPushButton *button = button_with_text(chart.get(), text);
    QVERIFY2(button, qPrintable(text));
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

GanttTaskBar *GanttChart::add_bar(int task_id, double start_day, double days, int row, const QString &color,
                                  bool milestone, const QString &title, std::int64_t spent_sec,
                                  std::int64_t estimate_sec)
{
    const int dw = chart->day_width;
    auto *bar = new GanttTaskBar(task_id, title.isEmpty() ? QStringLiteral("Задача %1").arg(task_id) : title,
                                 start_day * dw, (row + 1) * ROW_HEIGHT, (milestone ? 1.0 : days) * dw, color, dw,
                                 spent_sec, estimate_sec, milestone);
    chart->scene->addItem(bar);
    chart->task_bars[task_id] = bar;
    return bar;
}

GanttDependencyArrow *GanttChart::link(GanttTaskBar *from, GanttTaskBar *to)
{
    auto *arrow = new GanttDependencyArrow(from, to, chart->colors().text_dim);
    from->add_arrow_out(arrow);
    to->add_arrow_in(arrow);
    chart->scene->addItem(arrow);
    chart->dependency_arrows.append(arrow);
    return arrow;
}

QGraphicsView *GanttChart::view() const
{
    return chart->findChild<QGraphicsView *>(QStringLiteral("gantt_view"));
}

QWidget *GanttChart::viewport() const
{
    return view()->viewport();
}

QScrollBar *GanttChart::hbar() const
{
    return view()->horizontalScrollBar();
}

QPoint GanttChart::at(const QPointF &scene_pos) const
{
    return view()->mapFromScene(scene_pos);
}

void GanttChart::hover(const QPoint &p)
{
    // A move onto the point the pointer is already at makes no event: come
    // from beside it.
    QTest::mouseMove(viewport(), p + QPoint(1, 1));
    QTest::mouseMove(viewport(), p);
}

void GanttChart::drag(const QPoint &from, const QList<QPoint> &through, Qt::KeyboardModifiers modifiers)
{
    hover(from);
    QTest::mousePress(viewport(), Qt::LeftButton, modifiers, from);
    QPoint last = from;
    for (const QPoint &p : through) {
        QTest::mouseMove(viewport(), p);
        last = p;
    }
    QTest::mouseRelease(viewport(), Qt::LeftButton, modifiers, last);
}

void GanttChart::right_click(const QPoint &viewport_pos)
{
    QWindow *window = chart->windowHandle();
    const QPoint in_window = viewport()->mapTo(chart.get(), viewport_pos);
    QTest::mousePress(window, Qt::RightButton, {}, in_window);
    QTest::mouseRelease(window, Qt::RightButton, {}, in_window);
}

namespace {

bool grid_item(QGraphicsItem *item, const GanttWidget &chart)
{
    return !item->parentItem() && item != chart.today_line && item->type() != GanttTaskBar::Type &&
           item->type() != GanttDependencyArrow::Type;
}

} // namespace

QList<QGraphicsTextItem *> GanttChart::labels() const
{
    QList<QGraphicsTextItem *> out;
    for (QGraphicsItem *item : chart->scene->items(Qt::AscendingOrder))
        if (auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item); text && grid_item(item, *chart))
            out << text;
    return out;
}

QList<QGraphicsLineItem *> GanttChart::grid_lines() const
{
    QList<QGraphicsLineItem *> out;
    for (QGraphicsItem *item : chart->scene->items(Qt::AscendingOrder))
        if (auto *line = qgraphicsitem_cast<QGraphicsLineItem *>(item); line && grid_item(item, *chart))
            out << line;
    return out;
}

QList<QGraphicsRectItem *> GanttChart::weekend_rects() const
{
    QList<QGraphicsRectItem *> out;
    for (QGraphicsItem *item : chart->scene->items(Qt::AscendingOrder))
        if (auto *rect = qgraphicsitem_cast<QGraphicsRectItem *>(item); rect && grid_item(item, *chart))
            out << rect;
    return out;
}

// --- The window's own chart --------------------------------------------------------------

GanttWindow::GanttWindow(const LocalDateTime &now, bool dark) : clock(now)
{
    ShellWindow::Options options;
    options.real_storage = true;
    options.configure = [dark](ConfigManager &c) { c.set_is_dark_theme(dark); };
    shell = std::make_unique<ShellWindow>(options);
    shell->context->set_clock(&clock);
    script = &shell->script();
    page = shell->window->findChild<GanttPage *>();
    chart = shell->window->findChild<GanttWidget *>(QStringLiteral("gantt_chart"));
    kanban = shell->window->findChild<KanbanBoardWidget *>();
    matrix = shell->window->findChild<MatrixBoardWidget *>();
    shell->window->resize(1400, 860);
    shell->window->show();
    if (!QTest::qWaitForWindowExposed(shell->window.get()))
        qWarning("the window was not exposed");
    shell->window->open_page(MainWindow::PAGE_GANTT);
    settle();
}

GanttWindow::~GanttWindow()
{
    shell->window->hide();
    shell->context->set_clock(nullptr);
}

std::int64_t GanttWindow::store(const GanttTask &task)
{
    return store_gantt_task(*shell->storage, task, stored++);
}

void GanttWindow::reset()
{
    db::Connection conn = raw_connection(*shell->storage);
    conn.exec("DELETE FROM tasks; DELETE FROM activities; DELETE FROM sqlite_sequence WHERE name = 'tasks'");
    stored = 0;
    script->asked.clear();
    script->unanswered.clear();
    script->menu_separators.clear();
    if (chart->day_width != 40)
        chart->set_zoom(40);
    rebuild();
}

QList<std::int64_t> GanttWindow::bars_top_down() const
{
    std::vector<std::pair<double, std::int64_t>> rows;
    for (const auto &[id, b] : chart->task_bars)
        rows.emplace_back(b->sceneBoundingRect().top(), id);
    std::sort(rows.begin(), rows.end());
    QList<std::int64_t> out;
    for (const auto &row : rows)
        out << row.second;
    return out;
}

void GanttWindow::settle()
{
    QCoreApplication::processEvents();
    QTest::qWait(120);
    QCoreApplication::processEvents();
}

void GanttWindow::rebuild()
{
    chart->reload_data();
    settle();
}

GanttTaskBar *GanttWindow::bar(std::int64_t task_id) const
{
    const auto it = chart->task_bars.find(static_cast<int>(task_id));
    return it == chart->task_bars.end() ? nullptr : it->second;
}

QGraphicsView *GanttWindow::view() const
{
    return chart->findChild<QGraphicsView *>(QStringLiteral("gantt_view"));
}

QPoint GanttWindow::on_scene(const QPointF &scene_pos)
{
    QGraphicsView *v = view();
    v->horizontalScrollBar()->setValue(static_cast<int>(scene_pos.x()) - v->viewport()->width() / 3);
    v->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    return v->mapFromScene(scene_pos);
}

QPoint GanttWindow::on_bar(std::int64_t task_id, double fraction)
{
    GanttTaskBar *b = bar(task_id);
    if (!b)
        return {};
    const QRectF r = b->sceneBoundingRect();
    // Above the link handle, inside the bar's first 300 px.
    return on_scene(QPointF(r.left() + std::min(r.width(), 300.0) * fraction, r.top() + 8));
}

void GanttWindow::choose(const QPoint &viewport_pos, std::optional<int> entry)
{
    script->answer_menu(entry);
    QWidget *viewport = view()->viewport();
    QWidget *top = shell->window.get();
    const QPoint in_window = viewport->mapTo(top, viewport_pos);
    QTest::mousePress(top->windowHandle(), Qt::RightButton, {}, in_window);
    QTest::mouseRelease(top->windowHandle(), Qt::RightButton, {}, in_window);
    settle();
}
