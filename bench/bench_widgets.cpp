// The custom-painted charts on a busy day: set_data plus one render into an
// image for the activity strip and the project and task timelines (2,000
// entries over 30 projects and 30 tasks, 1000 px wide), the three together as
// the dashboard runs them once a second, the punch card with a full matrix,
// the ring gauge, and a hover over the 2,000 entries; for scale, the day
// report's three pictures from fresh charts. Each figure stands
// beside its baseline, the same chart without data, and the run ends with a
// table of the medians against the targets: each day chart under 3 ms, the
// three together under 6 ms, the punch card and the ring under 1 ms each, a
// hover under 0.5 ms.
#include "support/gui_bench_main.h"
#include "support/timeline_day.h"
#include "support/timed.h"
#include "ui/widgets/activity_timeline.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/entry_span.h"
#include "ui/widgets/project_timeline_widget.h"
#include "ui/widgets/punch_card_widget.h"
#include "ui/widgets/task_timeline_widget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1000;
constexpr int kIterations = 300;

const std::vector<TimelineEntry> &busy_day()
{
    static const std::vector<TimelineEntry> day = synthetic_day(SyntheticDay{});
    return day;
}

const std::vector<TimelineEntry> &day_or_nothing(bool with_data)
{
    static const std::vector<TimelineEntry> nothing;
    return with_data ? busy_day() : nothing;
}

// The median per-iteration time of each figure, in milliseconds.
std::map<std::string, double> &medians()
{
    static std::map<std::string, double> m;
    return m;
}

std::string figure(const char *name, bool baseline)
{
    return std::string(name) + (baseline ? " (baseline)" : "");
}

// A chart without a parent paints the window background first, so render()
// covers the whole image.
void render(QWidget &w, QImage &image)
{
    if (image.size() != w.size())
        image = QImage(w.size(), QImage::Format_ARGB32_Premultiplied);
    w.render(&image);
}

#define CHART_BENCHMARK(fn, arg_name)                                                                                  \
    BENCHMARK(fn)->ArgName(arg_name)->Arg(0)->Arg(1)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond)

// --- the day charts ---------------------------------------------------------

void BM_Strip(benchmark::State &state)
{
    const bool with_data = state.range(0) != 0;
    ActivityTimeline strip;
    strip.update_colors(false);
    strip.resize(kWidth, 80);
    QImage image;
    timed(state, medians(), figure("strip", !with_data), [&] {
        strip.set_data(day_or_nothing(with_data));
        render(strip, image);
    });
}
CHART_BENCHMARK(BM_Strip, "entries");

template <class Timeline>
void day_timeline(benchmark::State &state, const char *name)
{
    const bool with_data = state.range(0) != 0;
    Timeline timeline;
    timeline.update_colors(false);
    QImage image;
    timed(state, medians(), figure(name, !with_data), [&] {
        timeline.set_data(day_or_nothing(with_data));
        timeline.resize(kWidth, timeline.height());
        render(timeline, image);
    });
    state.counters["rows"] = double(timeline.rows().size());
}

void BM_ProjectTimeline(benchmark::State &state)
{
    day_timeline<ProjectTimelineWidget>(state, "project timeline");
}
CHART_BENCHMARK(BM_ProjectTimeline, "entries");

void BM_TaskTimeline(benchmark::State &state)
{
    day_timeline<TaskTimelineWidget>(state, "task timeline");
}
CHART_BENCHMARK(BM_TaskTimeline, "entries");

// What the dashboard does on every statistics update.
void BM_ThreeDayCharts(benchmark::State &state)
{
    const bool with_data = state.range(0) != 0;
    ActivityTimeline strip;
    ProjectTimelineWidget projects;
    TaskTimelineWidget tasks;
    strip.resize(kWidth, 80);
    QImage a, b, c;
    timed(state, medians(), figure("the three together", !with_data), [&] {
        const std::vector<TimelineEntry> &day = day_or_nothing(with_data);
        strip.set_data(day);
        projects.set_data(day);
        tasks.set_data(day);
        projects.resize(kWidth, projects.height());
        tasks.resize(kWidth, tasks.height());
        render(strip, a);
        render(projects, b);
        render(tasks, c);
    });
}
CHART_BENCHMARK(BM_ThreeDayCharts, "entries");

// The day report's pictures: three fresh charts in the light palette, each
// painted once (nothing kept from an earlier paint).
void BM_ReportPictures(benchmark::State &state)
{
    const bool with_data = state.range(0) != 0;
    QImage a, b, c;
    timed(state, medians(), figure("report pictures (fresh charts)", !with_data), [&] {
        const std::vector<TimelineEntry> &day = day_or_nothing(with_data);
        ActivityTimeline strip;
        ProjectTimelineWidget projects;
        TaskTimelineWidget tasks;
        strip.update_colors(false);
        projects.update_colors(false);
        tasks.update_colors(false);
        strip.set_data(day);
        projects.set_data(day);
        tasks.set_data(day);
        strip.resize(kWidth, 80);
        projects.resize(kWidth, projects.height());
        tasks.resize(kWidth, tasks.height());
        render(strip, a);
        render(projects, b);
        render(tasks, c);
    });
}
CHART_BENCHMARK(BM_ReportPictures, "entries");

// --- punch card and ring ----------------------------------------------------

void BM_PunchCard(benchmark::State &state)
{
    const bool with_data = state.range(0) != 0;
    const PunchCardMatrix full = synthetic_punch_card();
    PunchCardWidget card;
    card.resize(800, 200);
    QImage image;
    timed(state, medians(), figure("punch card", !with_data), [&] {
        card.set_data(with_data ? full : PunchCardMatrix{});
        render(card, image);
    });
}
CHART_BENCHMARK(BM_PunchCard, "full");

void BM_Ring(benchmark::State &state)
{
    const bool with_data = state.range(0) != 0;
    CircularProgress ring(QStringLiteral("ЭФФЕКТИВНОСТЬ"));
    ring.resize(150, 150);
    QImage image;
    timed(state, medians(), figure("ring", !with_data), [&] {
        ring.set_value(with_data ? 73.5 : 0.0);
        render(ring, image);
    });
}
CHART_BENCHMARK(BM_Ring, "value");

// --- hover ------------------------------------------------------------------
// A real mouse-move event where no entry lies (every candidate entry is
// tested and the tooltip hides) and over the running session, the last entry
// (the tooltip shows). The baseline is the same move over a chart without data.

void move_to(QWidget &w, const QPoint &pos)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(w.mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
}

// Shows the chart, finds the spot to hover (for a hit, the rightmost x at or
// left of `x` on line `y` where a tooltip shows: the latest entries of the
// day) and times the move there.
void hover_bench(benchmark::State &state, QWidget &chart, const char *name, int x, int y)
{
    chart.show();
    QApplication::processEvents();
    const bool hit = state.range(0) != 0;
    const bool baseline = state.range(1) == 0;
    QPoint pos(x, y);
    if (hit && !baseline) {
        for (; pos.x() > 0; pos.rx()--) {
            QToolTip::hideText();
            move_to(chart, pos);
            if (QToolTip::isVisible() && !QToolTip::text().isEmpty())
                break;
        }
        if (pos.x() == 0)
            state.SkipWithError("no entry to hover found");
    }
    const std::string key = std::string(name) + (hit ? ", hit" : ", miss");
    timed(state, medians(), figure(key.c_str(), baseline), [&] { move_to(chart, pos); });
    state.counters["tooltip"] = QToolTip::isVisible() && !QToolTip::text().isEmpty();
    QToolTip::hideText();
    chart.hide();
}

// x of minute `m` on an axis from `left` with `right` px to spare.
int axis_x(double m, int left, int right)
{
    return left + int(m * (kWidth - left - right) / 1440.0) + 1;
}

// Where the pointer goes: 01:00 (before the first session) to miss, the
// running session (last in the list) to hit.
double hover_minute(const benchmark::State &state)
{
    return state.range(0) ? start_minute_of_day(busy_day().back()) + 1 : 60.0;
}

void BM_HoverStrip(benchmark::State &state)
{
    ActivityTimeline strip;
    strip.resize(kWidth, 80);
    strip.set_data(day_or_nothing(state.range(1) != 0));
    hover_bench(state, strip, "hover: strip", axis_x(hover_minute(state), 10, 10), 40);
}

// On the row of the running session's key.
template <class Timeline>
void hover_timeline(benchmark::State &state, const char *name)
{
    Timeline timeline;
    timeline.set_data(day_or_nothing(state.range(1) != 0));
    timeline.resize(kWidth, timeline.height());
    const int row = std::max<int>(0, int(timeline.rows().indexOf(Timeline::row_key(busy_day().back()))));
    hover_bench(state, timeline, name, axis_x(hover_minute(state), timeline.left_margin(), 20), 30 + 30 * row + 15);
}

void BM_HoverProjects(benchmark::State &state)
{
    hover_timeline<ProjectTimelineWidget>(state, "hover: project timeline");
}

void BM_HoverTasks(benchmark::State &state)
{
    hover_timeline<TaskTimelineWidget>(state, "hover: task timeline");
}

#define HOVER_BENCHMARK(fn)                                                                                            \
    BENCHMARK(fn)->ArgNames({"hit", "entries"})->Args({0, 0})->Args({0, 1})->Args({1, 1})->UseManualTime()            \
        ->Iterations(kIterations)->Unit(benchmark::kMicrosecond)
HOVER_BENCHMARK(BM_HoverStrip);
HOVER_BENCHMARK(BM_HoverProjects);
HOVER_BENCHMARK(BM_HoverTasks);

void print_table()
{
    struct Row
    {
        const char *name;
        double target_ms;
        const char *baseline; // figure whose baseline stands beside it; nullptr: its own
    };
    const Row rows[] = {
        {"strip", 3.0, nullptr},
        {"project timeline", 3.0, nullptr},
        {"task timeline", 3.0, nullptr},
        {"the three together", 6.0, nullptr},
        {"report pictures (fresh charts)", 0.0, nullptr},
        {"punch card", 1.0, nullptr},
        {"ring", 1.0, nullptr},
        {"hover: strip, miss", 0.5, nullptr},
        {"hover: strip, hit", 0.5, "hover: strip, miss"},
        {"hover: project timeline, miss", 0.5, nullptr},
        {"hover: project timeline, hit", 0.5, "hover: project timeline, miss"},
        {"hover: task timeline, miss", 0.5, nullptr},
        {"hover: task timeline, hit", 0.5, "hover: task timeline, miss"},
    };
    std::printf("\n%-32s %12s %14s %10s  %s\n", "figure (median)", "ms", "baseline ms", "target ms", "");
    for (const Row &r : rows) {
        const auto it = medians().find(r.name);
        if (it == medians().end())
            continue;
        const auto base = medians().find(figure(r.baseline ? r.baseline : r.name, true));
        const std::string base_text = base == medians().end() ? std::string("-") : std::to_string(base->second);
        if (r.target_ms > 0)
            std::printf("%-32s %12.4f %14s %10.1f  %s\n", r.name, it->second, base_text.c_str(), r.target_ms,
                        it->second < r.target_ms ? "ok" : "OVER");
        else
            std::printf("%-32s %12.4f %14s %10s\n", r.name, it->second, base_text.c_str(), "-");
    }
    std::printf("(baseline: the same chart without data; a hover's baseline is the same move over an empty chart)\n");
}

} // namespace

int main(int argc, char **argv)
{
    return run_gui_benchmarks(
        argc, argv,
        [] {
            print_table();
        });
}
