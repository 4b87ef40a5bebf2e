// The Gantt chart with 300 task rows in a 1200 x 800 view, scrolled to the
// current time as the build leaves it: the grid and 300 bars made and painted
// once, at every zoom, for a one-year range and for a range that runs to
// 9999-12-31 (one task ends there); for scale, the 300 bars alone in a bare
// view of the same scene size. And one mouse-move step of a dragged bar with
// 20 links, whose arrows are recomputed on every step, beside the same step of
// a bar without links. The run ends with a table of the medians against the
// targets: the year within 1.5x of the bars alone, the range to 9999 within
// 1.5x of the year, a move step under 1 ms.
#include "core/tracker.h"
#include "platform/fake/fake_platform.h"
#include "support/engine_stubs.h"
#include "support/gantt_figures.h"
#include "support/gui_bench_main.h"
#include "support/timed.h"
#include "ui/app_context.h"
#include "ui/gantt/gantt_dependency_arrow.h"
#include "ui/gantt/gantt_signals.h"
#include "ui/gantt/gantt_task_bar.h"
#include "ui/gantt/gantt_widget.h"
#include "utils/config_manager.h"
#include "utils/data_protector.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 300;
constexpr int kRenderIterations = 25;
constexpr int kMoveIterations = 2000;
const int kZooms[] = {480, 40, 15, 5};

// The chart in a window whose view shows exactly 1200 x 800, over an engine
// that reads nothing.
struct Chart
{
    Chart() : clock(kNow)
    {
        qputenv("APPDATA", dir.path().toLocal8Bit());
        config = std::make_unique<ConfigManager>();
        engine = bench_engine(storage, classifier, &clock);
        context = std::make_unique<AppContext>(
            AppContext::Services{config.get(), engine.get(), nullptr, nullptr, qobject_cast<QApplication *>(qApp)});
        context->set_clock(&clock);
        widget = std::make_unique<GanttWidget>(*context);
        view = widget->findChild<QGraphicsView *>(QStringLiteral("gantt_view"));
        widget->resize(1600, 900);
        widget->show();
        QCoreApplication::processEvents();
        // Grow the window until the view shows 1200 x 800 (the scene taller
        // and wider than that, so both scroll bars stay).
        widget->draw_grid(400, kRows);
        for (int i = 0; i < 4; ++i) {
            const QSize now = view->viewport()->size();
            widget->resize(widget->size() + (kViewport - now));
            widget->findChild<QSplitter *>(QStringLiteral("gantt_splitter"))->setSizes({300, 4000});
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        bare_scene.setSceneRect(0, 0, 1, 1);
        bare_view.setScene(&bare_scene);
        bare_view.setFrameShape(QFrame::NoFrame);
        bare_view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        bare_view.setStyleSheet(view->styleSheet());
        bare_view.show();
        bare_view.resize(view->size());
        QCoreApplication::processEvents();
    }
    ~Chart()
    {
        bare_scene.clear();
        widget.reset();
        context.reset();
        engine.reset();
    }

    QTemporaryDir dir;
    FixedClock clock;
    NoStorage storage;
    NoClassifier classifier;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<Tempovia> engine;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<GanttWidget> widget;
    QGraphicsView *view = nullptr;
    QGraphicsScene bare_scene;
    QGraphicsView bare_view;
};

// Made on first use, dropped while the application still exists.
std::unique_ptr<Chart> &chart_holder()
{
    static std::unique_ptr<Chart> c;
    return c;
}

Chart &chart()
{
    if (!chart_holder())
        chart_holder() = std::make_unique<Chart>();
    return *chart_holder();
}

std::string figure(const char *what, int day_width)
{
    return std::string(what) + ", " + zoom_name(day_width);
}

const QDate kFirstDay = kNow.date().addDays(-3);
const QDate kYearEnd = kNow.date().addDays(365);

// 300 tasks over the year, one to a row, of a few hours to two weeks; the
// second ends on `last_day`.
void add_bars(QGraphicsScene &scene, int day_width, const QDate &last_day)
{
    for (int row = 0; row < kRows; ++row) {
        const double start = (row * 7919 % 365) + (row % 24) / 24.0;
        double days = 0.25 + (row * 31 % 14);
        if (row == 1)
            days = kFirstDay.daysTo(last_day) - start;
        static const char *const colors[] = {"#6366f1", "#10b981", "#3b82f6", "#ef4444", "#f59e0b", "#94a3b8"};
        auto *bar = new GanttTaskBar(row + 1, QStringLiteral("Задача номер %1 проекта").arg(row + 1), start * day_width,
                                     (row + 1) * ROW_HEIGHT, (row % 17 == 0 ? 1.0 : days) * day_width,
                                     QString::fromLatin1(colors[row % 6]), day_width, row * 600, 7200, row % 17 == 0,
                                     row % 3 ? QStringLiteral("medium") : QStringLiteral("high"));
        scene.addItem(bar);
    }
}

// Where the build leaves the view: the current time in its middle.
int scroll_to_now(int day_width)
{
    const double line_x = 3 * day_width + day_width * 0.5;
    return static_cast<int>(line_x - kViewport.width() / 2.0);
}

void render(QGraphicsView &view, QImage &image)
{
    if (image.size() != view.viewport()->size())
        image = QImage(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view.viewport()->render(&image);
}

// --- the chart made and painted once ---------------------------------------------
// Each iteration makes and paints the three in turn (the bars alone, the year,
// the range to 9999), so that each ratio compares runs made under the same
// load; the ratios are the medians of the iterations' own ratios.

void BM_Chart(benchmark::State &state)
{
    const int dw = static_cast<int>(state.range(0));
    Chart &c = chart();
    QImage image;
    const QDate far_end(9999, 12, 31);
    const int year_days = static_cast<int>(kFirstDay.daysTo(kYearEnd)) + 7;
    const int far_days = static_cast<int>(kFirstDay.daysTo(far_end)) + 7;
    c.widget->day_width = dw;
    c.widget->start_date = kFirstDay;
    std::vector<double> alone, year, far, year_ratio, far_ratio;
    std::size_t items = 0;
    for (auto _ : state) {
        const double a = seconds_of([&] {
            c.bare_scene.clear();
            c.bare_scene.setSceneRect(0, 0, double(year_days) * dw, (kRows + 1) * ROW_HEIGHT);
            add_bars(c.bare_scene, dw, kYearEnd);
            c.bare_view.horizontalScrollBar()->setValue(scroll_to_now(dw));
            render(c.bare_view, image);
        });
        c.bare_scene.clear();
        const auto with_grid = [&](int days, const QDate &last_day) {
            return seconds_of([&] {
                c.widget->draw_grid(days, kRows + 1);
                add_bars(*c.widget->scene, dw, last_day);
                c.view->horizontalScrollBar()->setValue(scroll_to_now(dw));
                render(*c.view, image);
            });
        };
        const double y = with_grid(year_days, kYearEnd);
        items = c.widget->scene->items().size();
        const double f = with_grid(far_days, far_end);
        state.SetIterationTime(y);
        alone.push_back(a * 1000);
        year.push_back(y * 1000);
        far.push_back(f * 1000);
        year_ratio.push_back(y / a);
        far_ratio.push_back(f / y);
    }
    medians()[figure("bars alone", dw)] = median(alone);
    medians()[figure("a year", dw)] = median(year);
    medians()[figure("to 9999-12-31", dw)] = median(far);
    ratios()[figure("a year", dw)] = median(year_ratio);
    ratios()[figure("to 9999-12-31", dw)] = median(far_ratio);
    state.counters["alone_ms"] = median(alone);
    state.counters["year_ms"] = median(year);
    state.counters["to_9999_ms"] = median(far);
    state.counters["items"] = double(items);
}
BENCHMARK(BM_Chart)->ArgName("day_width")->Arg(480)->Arg(40)->Arg(15)->Arg(5)->UseManualTime()
    ->Iterations(kRenderIterations)->Unit(benchmark::kMillisecond);

// --- a move step of a dragged bar -----------------------------------------------------

void send(QWidget *to, QEvent::Type type, const QPoint &p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(p), QPointF(to->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

void BM_MoveStep(benchmark::State &state)
{
    const int links = static_cast<int>(state.range(0));
    Chart &c = chart();
    GanttWidget &w = *c.widget;
    w.day_width = 40;
    w.start_date = kFirstDay;
    w.draw_grid(static_cast<int>(kFirstDay.daysTo(kYearEnd)) + 7, kRows + 1);
    add_bars(*w.scene, 40, kYearEnd);
    c.view->horizontalScrollBar()->setValue(0);
    c.view->verticalScrollBar()->setValue(0);
    // The dragged bar in the view's first row, linked with 20 others: ten
    // predecessors and ten dependants.
    auto *bar = new GanttTaskBar(1000, QStringLiteral("Перетаскиваемая"), 200, 2 * ROW_HEIGHT, 160,
                                 QStringLiteral("#6366f1"), 40);
    w.scene->addItem(bar);
    int linked = 0;
    for (QGraphicsItem *item : w.scene->items(Qt::AscendingOrder)) {
        auto *other = qgraphicsitem_cast<GanttTaskBar *>(item);
        if (!other || other == bar || linked >= links)
            continue;
        auto *arrow = linked % 2 ? new GanttDependencyArrow(bar, other, QStringLiteral("#94a3b8"))
                                 : new GanttDependencyArrow(other, bar, QStringLiteral("#94a3b8"));
        (linked % 2 ? bar->add_arrow_out(arrow) : other->add_arrow_out(arrow));
        (linked % 2 ? other->add_arrow_in(arrow) : bar->add_arrow_in(arrow));
        w.scene->addItem(arrow);
        ++linked;
    }
    QWidget *viewport = c.view->viewport();
    const QPoint grip = c.view->mapFromScene(bar->sceneBoundingRect().center() - QPointF(0, 8));
    send(viewport, QEvent::MouseMove, grip, Qt::NoButton, Qt::NoButton);
    send(viewport, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    timed(state, medians(), links ? "move step, 20 links" : "move step, no links", [&] {
        step = step % 200 + 1;
        send(viewport, QEvent::MouseMove, grip + QPoint(step, 0), Qt::NoButton, Qt::LeftButton);
    });
    send(viewport, QEvent::MouseButtonRelease, grip + QPoint(step, 0), Qt::LeftButton, Qt::NoButton);
    state.counters["links"] = double(bar->arrows_in().size() + bar->arrows_out().size());
    QCoreApplication::processEvents();
}
BENCHMARK(BM_MoveStep)->ArgName("links")->Arg(0)->Arg(20)->UseManualTime()->Iterations(kMoveIterations)
    ->Unit(benchmark::kMicrosecond);

void print_table()
{
    struct Row
    {
        std::string name;
        std::string baseline;
        double target; // ratio to the baseline, or ms when `absolute`
        bool absolute;
    };
    std::vector<Row> rows;
    for (const int dw : kZooms)
        rows.push_back({figure("a year", dw), figure("bars alone", dw), 1.5, false});
    for (const int dw : kZooms)
        rows.push_back({figure("to 9999-12-31", dw), figure("a year", dw), 1.5, false});
    rows.push_back({"move step, 20 links", "move step, no links", 1.0, true});

    std::printf("\n%-26s %10s %-22s %11s %7s %10s\n", "figure (median)", "ms", "baseline", "baseline ms", "ratio",
                "target");
    for (const Row &r : rows) {
        const auto it = medians().find(r.name);
        const auto base = medians().find(r.baseline);
        if (it == medians().end() || base == medians().end())
            continue;
        const auto own_ratio = ratios().find(r.name);
        const double ratio = own_ratio != ratios().end() ? own_ratio->second : it->second / base->second;
        const bool ok = r.absolute ? it->second < r.target : ratio <= r.target;
        char target[32];
        std::snprintf(target, sizeof target, r.absolute ? "< %.1f ms" : "<= %.1fx", r.target);
        std::printf("%-26s %10.3f %-22s %11.3f %6.2fx %10s  %s\n", r.name.c_str(), it->second, r.baseline.c_str(),
                    base->second, ratio, target, ok ? "ok" : "OVER");
    }
    std::printf("(ratio: the median of the iterations' own ratios; the bars alone: the same 300 bars in a bare\n"
                " view of the same scene size and scroll. With a"
                " colour-bitmap emoji font such as Noto Color Emoji most of every figure\n"
                " is the font: each layout of a title's priority mark decodes the glyph again)\n");
}

} // namespace

int main(int argc, char **argv)
{
    return run_gui_benchmarks(
        argc, argv,
        [] {
            print_table();
            chart_holder().reset();
        },
        true);
}
