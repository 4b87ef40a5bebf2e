// The chart module's entry: its ChartParts over Qt Charts.

#include "ui/chart_parts.h"
#include "ui/charts/analytics_charts.h"
#include "ui/charts/kept_chart_view.h"
#include "ui/charts/report_charts.h"

#include <QChart>
#include <QChartView>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Shows `chart` in `view`; the chart shown before goes once control returns
// to the event loop, since a slice of it may be emitting this very click.
void replace_chart(QChartView &view, QChart *chart)
{
    QChart *before = view.chart();
    view.setChart(chart);
    if (before)
        before->deleteLater();
}

class QtChartParts final : public ChartParts
{
public:
    QChartView *add_view(QVBoxLayout &column, const QString &object_name, const QColor &ground) override
    {
        auto *view = new KeptChartView(column.parentWidget());
        view->set_ground(ground);
        view->setObjectName(object_name);
        view->setRenderHint(QPainter::Antialiasing);
        view->setBackgroundBrush(Qt::NoBrush);
        view->setFrameShape(QFrame::NoFrame);
        column.addWidget(view);
        return view;
    }

    void set_ground(QChartView &view, const QColor &ground) override
    {
        if (auto *kept = qobject_cast<KeptChartView *>(&view))
            kept->set_ground(ground);
    }

    void show_category_pie(QChartView &view, const CategorySeconds &stats, const ChartLook &look,
                           const std::function<void(const QString &)> &on_click) override
    {
        replace_chart(view, make_category_pie(stats, look, on_click));
    }

    void show_week_bars(QChartView &view, const std::vector<WeeklyTrendEntry> &week, const ChartLook &look) override
    {
        replace_chart(view, make_week_bars(week, look));
    }

    std::unique_ptr<QWidget> report_chart(const PeriodStats &stats, const QString &chart_type,
                                          const std::vector<WeeklyTrendEntry> &week,
                                          const ColorTable &colors) override
    {
        // The view owns the chart.
        auto view = std::make_unique<QChartView>(build_report_chart(stats, chart_type, week, colors));
        view->setRenderHint(QPainter::Antialiasing);
        view->setFrameShape(QFrame::NoFrame); // the picture is the chart alone
        view->resize(REPORT_CHART_WIDTH, REPORT_CHART_HEIGHT);
        return view;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT ChartParts *tempovia_chart_parts()
{
    static QtChartParts parts;
    return &parts;
}
