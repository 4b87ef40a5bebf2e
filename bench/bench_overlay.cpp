// The floating overlay's cost per statistics update: update_data plus one
// paint of the pill, in its two-line 180 x 50 form with the growing and the
// pulsing focus ring and without a ring, and the one-line pill; beside it, the
// paint of an empty window of the same size (what any repaint costs) as the
// baseline, and the pill's outline filled afresh (what the kept pieces save).
#include "ui/widgets/floating_overlay.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

QImage &canvas()
{
    static QImage image(180, 50, QImage::Format_ARGB32_Premultiplied);
    return image;
}

void paint(QWidget &w)
{
    QImage &image = canvas();
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

// state.range(0): the focus seconds; range(1): 1 with a task.
void BM_OverlayUpdateAndPaint(benchmark::State &state)
{
    FloatingOverlay overlay;
    const double focus = static_cast<double>(state.range(0));
    const bool task = state.range(1) != 0;
    int second = 0;
    for (auto _ : state) {
        ++second;
        const QString timer = QStringLiteral("%1:%2").arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
                                  .arg(second % 60, 2, 10, QLatin1Char('0'));
        overlay.update_data(true, timer, QStringLiteral("РАЗРАБОТКА"), focus + second % 10,
                            task ? QStringLiteral("Квартальный отчёт для отдела продаж") : QString());
        paint(overlay);
        benchmark::DoNotOptimize(canvas().constBits());
    }
}
BENCHMARK(BM_OverlayUpdateAndPaint)
    ->ArgNames({"focus", "task"})
    ->Args({900, 1})
    ->Args({1450, 1})
    ->Args({1600, 1})
    ->Args({0, 1})
    ->Args({1600, 0})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.3)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Baseline: the same render of an empty translucent top-level window of 180 x 50.
void BM_EmptyWindowPaint(benchmark::State &state)
{
    QWidget empty(nullptr, Qt::FramelessWindowHint | Qt::Tool);
    empty.setAttribute(Qt::WA_TranslucentBackground);
    empty.setFixedSize(180, 50);
    for (auto _ : state) {
        empty.update();
        paint(empty);
        benchmark::DoNotOptimize(canvas().constBits());
    }
}
BENCHMARK(BM_EmptyWindowPaint)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(9)->ReportAggregatesOnly(true);

// For comparison: the 180 x 50 pill's rounded outline filled afresh, as a
// paint without the kept pieces would do it every second.
void BM_PillOutlineFilledAfresh(benchmark::State &state)
{
    for (auto _ : state) {
        QImage &image = canvas();
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath background;
        background.addRoundedRect(QRectF(0, 0, 180, 50), 20, 20);
        p.fillPath(background, QColor(15, 23, 42, 200));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PillOutlineFilledAfresh)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
