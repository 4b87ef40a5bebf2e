// The weekday-by-hour punch card: cell opacities from the smallest to the
// largest cell, the empty cells in both palettes, and the hover, including a
// grid without room.
#include "support/chart_probe.h"
#include "ui/widgets/punch_card_widget.h"

#include <QtTest>

namespace {

// At 280 × 208 px every cell is 10 × 24 px: hour h, weekday d has its
// centre at (35 + 10 h, 32 + 24 d).
constexpr int kWidth = 280;
constexpr int kHeight = 208;

QPoint cell_centre(int day, int hour)
{
    return QPoint(35 + 10 * hour, 32 + 24 * day);
}

PunchCardMatrix sample_matrix()
{
    PunchCardMatrix m{};
    m[0][0] = 59;
    m[0][9] = 3600; // the largest
    m[1][10] = 1800;
    m[2][11] = 1;
    m[3][12] = 900;
    m[4][5] = 119;
    m[6][23] = 2700;
    return m;
}

} // namespace

class TestPunchCardWidget : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cell_alpha_data();
    void cell_alpha();
    void largest_cell_sets_the_scale_data();
    void largest_cell_sets_the_scale();
    void hover_data();
    void hover();
    void hover_on_a_grid_without_room_data();
    void hover_on_a_grid_without_room();
};

void TestPunchCardWidget::cell_alpha_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("alpha"); // of the base colour; -1: the empty colour
    QTest::newRow("largest cell opaque") << 0 << 9 << 255;
    QTest::newRow("half of the largest") << 1 << 10 << 153;
    QTest::newRow("a quarter") << 3 << 12 << 102;
    QTest::newRow("three quarters") << 6 << 23 << 204;
    QTest::newRow("one second: the floor of 51") << 2 << 11 << 51;
    QTest::newRow("59 s") << 0 << 0 << 54;
    QTest::newRow("empty cell") << 5 << 14 << -1;
}

void TestPunchCardWidget::cell_alpha()
{
    QFETCH(int, day);
    QFETCH(int, hour);
    QFETCH(int, alpha);
    for (const bool dark : {true, false}) {
        ChartHost host;
        auto &card = host.place(new PunchCardWidget, kWidth, kHeight);
        QCOMPARE(card.size(), QSize(kWidth, kHeight));
        card.update_colors(dark);
        card.set_data(sample_matrix());
        const QImage img = host.grab();
        const QPoint c = cell_centre(day, hour);
        const QColor got = QColor::fromRgba(img.pixel(c));
        if (alpha < 0) {
            QCOMPARE(color_text(got), QString(dark ? "#0f172a" : "#f1f5f9"));
        } else {
            QCOMPARE(got.alpha(), alpha);
            const QColor base("#10b981");
            QVERIFY2(std::abs(got.red() - base.red()) <= 2 && std::abs(got.green() - base.green()) <= 2 &&
                         std::abs(got.blue() - base.blue()) <= 2,
                     qPrintable(color_text(got)));
        }
        // The 2 px around each cell's square stay clear.
        QCOMPARE(pixel_text(img, c.x() - 4, c.y()), QStringLiteral("none"));
        QCOMPARE(pixel_text(img, c.x(), c.y() - 11), QStringLiteral("none"));
    }
}

void TestPunchCardWidget::largest_cell_sets_the_scale_data()
{
    QTest::addColumn<qint64>("largest");
    QTest::addColumn<qint64>("max_val");
    QTest::newRow("no productive time: 1") << qint64(0) << qint64(1);
    QTest::newRow("one second") << qint64(1) << qint64(1);
    QTest::newRow("an hour") << qint64(3600) << qint64(3600);
}

void TestPunchCardWidget::largest_cell_sets_the_scale()
{
    QFETCH(qint64, largest);
    QFETCH(qint64, max_val);
    ChartHost host;
    auto &card = host.place(new PunchCardWidget, kWidth, kHeight);
    QCOMPARE(card.max_val(), 1);
    PunchCardMatrix m{};
    m[6][23] = largest;
    card.set_data(m);
    QCOMPARE(card.max_val(), max_val);
    const QImage img = host.grab();
    const QColor got = QColor::fromRgba(img.pixel(cell_centre(6, 23)));
    QCOMPARE(got.alpha(), 255); // opaque as the largest cell or as an empty one
    QCOMPARE(color_text(got) == QStringLiteral("#0f172a"), largest == 0);
    QCOMPARE(pixel_text(img, cell_centre(0, 0).x(), cell_centre(0, 0).y()), QStringLiteral("#0f172a"));
}

void TestPunchCardWidget::hover_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("largest cell") << cell_centre(0, 9) << "Пн, 9:00 - 10:00\nПродуктивно: 60 мин.";
    QTest::newRow("59 s read 0 minutes") << cell_centre(0, 0) << "Пн, 0:00 - 1:00\nПродуктивно: 0 мин.";
    QTest::newRow("119 s read 1 minute") << cell_centre(4, 5) << "Пт, 5:00 - 6:00\nПродуктивно: 1 мин.";
    QTest::newRow("hour 23 runs to 24:00") << cell_centre(6, 23) << "Вс, 23:00 - 24:00\nПродуктивно: 45 мин.";
    QTest::newRow("the gap around a square counts as its cell") << QPoint(30, 21)
                                                                << "Пн, 0:00 - 1:00\nПродуктивно: 0 мин.";
    QTest::newRow("empty cell hides") << cell_centre(0, 1) << kTooltipHidden;
    QTest::newRow("left of the grid") << QPoint(29, 32) << kTooltipHidden;
    QTest::newRow("above the grid") << QPoint(35, 19) << kTooltipHidden;
    QTest::newRow("right of the grid") << QPoint(271, 32) << kTooltipHidden;
    QTest::newRow("below the grid") << QPoint(35, 189) << kTooltipHidden;
    QTest::newRow("on the right edge: hour 24 leaves it") << QPoint(270, 32) << kTooltipUnchanged;
    QTest::newRow("on the bottom edge: weekday 7 leaves it") << QPoint(35, 188) << kTooltipUnchanged;
}

void TestPunchCardWidget::hover()
{
    QFETCH(QPoint, pos);
    QFETCH(QString, tooltip);
    ChartHost host;
    auto &card = host.place(new PunchCardWidget, kWidth, kHeight);
    card.set_data(sample_matrix());
    QCOMPARE(hover_tooltip(card, pos), tooltip);
}

void TestPunchCardWidget::hover_on_a_grid_without_room_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("pos");
    QTest::newRow("40 px wide: no width at the grid's left edge") << QSize(40, 208) << QPoint(30, 50);
    QTest::newRow("30 px wide") << QSize(30, 208) << QPoint(20, 50);
    QTest::newRow("40 px high: no height at the grid's top edge") << QSize(280, 40) << QPoint(100, 20);
    QTest::newRow("no room either way") << QSize(40, 40) << QPoint(30, 20);
}

void TestPunchCardWidget::hover_on_a_grid_without_room()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, pos);
    ChartHost host;
    auto *card = new PunchCardWidget;
    card->setMinimumHeight(0);
    host.place(card, size.width(), size.height());
    QCOMPARE(card->size(), size);
    PunchCardMatrix full{};
    for (auto &row : full)
        row.fill(600);
    card->set_data(full);
    QCOMPARE(hover_tooltip(*card, pos), kTooltipHidden);
    host.grab(); // painting a grid without room draws nothing and does not fail
}

QTEST_MAIN(TestPunchCardWidget)
#include "test_punch_card_widget.moc"
