// The chart view that keeps its last picture, against a plain QChartView
// showing the same chart on the same card: the same pixels at first, after
// its page was hidden and shown again (the picture kept), and after the chart
// changed, a new chart was set or the view was resized (drawn again).
#include "ui/charts/kept_chart_view.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFrame>
#include <QPieSeries>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtTest>

namespace {

const QColor kCard(QStringLiteral("#1e293b"));

QChart *pie_chart(double first)
{
    auto *chart = new QChart;
    chart->setTheme(QChart::ChartThemeDark);
    chart->setBackgroundVisible(false);
    chart->setTitle(QStringLiteral("РАСПРЕДЕЛЕНИЕ"));
    auto *series = new QPieSeries;
    series->append(QStringLiteral("разработка"), first);
    series->append(QStringLiteral("встречи"), 3);
    series->append(QStringLiteral("браузер"), 2);
    series->setLabelsVisible(true);
    chart->addSeries(series);
    return chart;
}

QChart *bar_chart()
{
    auto *chart = new QChart;
    chart->setTheme(QChart::ChartThemeDark);
    chart->setBackgroundVisible(false);
    auto *set = new QBarSet(QStringLiteral("Продуктивно"));
    *set << 3 << 8 << 5;
    auto *series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto *days = new QBarCategoryAxis;
    days->append({QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср")});
    chart->addAxis(days, Qt::AlignBottom);
    series->attachAxis(days);
    auto *hours = new QValueAxis;
    chart->addAxis(hours, Qt::AlignLeft);
    series->attachAxis(hours);
    return chart;
}

// A page stack whose first page holds two cards side by side: a plain view
// and a kept one; the second page is empty.
struct Cards
{
    Cards()
    {
        stack.resize(820, 360);
        auto *page = new QWidget;
        auto *row = new QHBoxLayout(page);
        for (QChartView **slot : {&plain, static_cast<QChartView **>(nullptr)}) {
            auto *card = new QFrame(page);
            card->setObjectName(QStringLiteral("card"));
            card->setStyleSheet(QStringLiteral("QFrame#card { background-color: %1; border-radius: 12px; }")
                                    .arg(kCard.name()));
            auto *column = new QVBoxLayout(card);
            column->setContentsMargins(10, 10, 10, 10);
            QChartView *view = slot ? new QChartView(card) : (kept = new KeptChartView(card));
            if (slot)
                *slot = view;
            view->setRenderHint(QPainter::Antialiasing);
            view->setBackgroundBrush(Qt::NoBrush);
            view->setFrameShape(QFrame::NoFrame);
            view->setStyleSheet(QStringLiteral("background: transparent;"));
            column->addWidget(view);
            row->addWidget(card);
        }
        kept->set_ground(kCard);
        stack.addWidget(page);
        stack.addWidget(new QWidget);
        stack.show();
    }
    void show_both(QChart *(*make)())
    {
        plain->setChart(make());
        kept->setChart(make());
    }
    // Each view's picture as the window shows it.
    std::pair<QImage, QImage> shots()
    {
        QCoreApplication::processEvents();
        const QImage whole = stack.grab().toImage();
        const auto part = [&](QChartView *view) {
            return whole.copy(QRect(view->viewport()->mapTo(&stack, QPoint(0, 0)), view->viewport()->size()));
        };
        return {part(plain), part(kept)};
    }

    QStackedWidget stack;
    QChartView *plain = nullptr;
    KeptChartView *kept = nullptr;
};

} // namespace

class TestKeptChartView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void the_same_pixels_as_a_plain_view();
    void the_picture_stays_while_nothing_changes();
};

void TestKeptChartView::the_same_pixels_as_a_plain_view()
{
    Cards cards;
    for (QChart *(*make)() : {+[] { return pie_chart(5); }, +[] { return bar_chart(); }}) {
        cards.show_both(make);
        const auto [plain, kept] = cards.shots();
        QCOMPARE(kept, plain);
        // Painted again from the picture.
        QVERIFY(cards.kept->has_picture());
        const auto [plain_again, kept_again] = cards.shots();
        QCOMPARE(kept_again, plain_again);
    }
    // A resize draws afresh at the new size.
    cards.stack.resize(700, 300);
    const auto [plain, kept] = cards.shots();
    QCOMPARE(kept, plain);
}

void TestKeptChartView::the_picture_stays_while_nothing_changes()
{
    Cards cards;
    cards.plain->setChart(pie_chart(5));
    cards.kept->setChart(pie_chart(5));
    cards.shots();
    QVERIFY(cards.kept->has_picture());

    // The page hidden and shown again: the picture is kept and still right.
    cards.stack.setCurrentIndex(1);
    QCoreApplication::processEvents();
    cards.stack.setCurrentIndex(0);
    QCoreApplication::processEvents();
    QVERIFY(cards.kept->has_picture());
    {
        const auto [plain, kept] = cards.shots();
        QCOMPARE(kept, plain);
    }

    // The chart's data changes: drawn again, with the new slice.
    const QImage before = cards.shots().second;
    for (QChartView *view : {cards.plain, static_cast<QChartView *>(cards.kept)})
        static_cast<QPieSeries *>(view->chart()->series().first())->slices().first()->setValue(20);
    QTRY_VERIFY(cards.shots().second != before);
    {
        const auto [plain, kept] = cards.shots();
        QCOMPARE(kept, plain);
    }

    // A new chart, and a new ground under it.
    cards.kept->set_ground(kCard);
    QVERIFY(!cards.kept->has_picture());
    QChart *old = cards.kept->chart();
    cards.kept->setChart(bar_chart());
    delete old;
    old = cards.plain->chart();
    cards.plain->setChart(bar_chart());
    delete old;
    const auto [plain, kept] = cards.shots();
    QCOMPARE(kept, plain);
}

QTEST_MAIN(TestKeptChartView)
#include "test_kept_chart_view.moc"
