// The ring gauge: the value's clamp, the arc's extent at its boundary values,
// the track and texts in both palettes, the ring kept square.
#include "support/chart_probe.h"
#include "ui/widgets/circular_progress.h"

#include <QtTest>

#include <cmath>

namespace {

// A pixel on the middle of the ring's stroke, `degrees` clockwise from 12 o'clock.
QPoint on_ring(const QSize &size, double degrees)
{
    const double side = std::min(size.width(), size.height());
    const double radius = (side - 16) / 2;
    const double a = degrees * M_PI / 180;
    return QPoint(int(std::floor(size.width() / 2.0 + radius * std::sin(a))),
                  int(std::floor(size.height() / 2.0 - radius * std::cos(a))));
}

// Pixels of exactly `color` inside `box`.
int count_of(const QImage &image, const QRect &box, const QColor &color)
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += QColor::fromRgba(image.pixel(x, y)) == color;
    return n;
}

} // namespace

class TestCircularProgress : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void value_is_clamped_data();
    void value_is_clamped();
    void arc_extent_data();
    void arc_extent();
    void percentage_shows_the_whole_part();
    void texts_and_track_follow_the_palette_data();
    void texts_and_track_follow_the_palette();
    void caption_stays_inside_the_hole_data();
    void caption_stays_inside_the_hole();
};

void TestCircularProgress::value_is_clamped_data()
{
    QTest::addColumn<double>("given");
    QTest::addColumn<double>("stored");
    QTest::newRow("below 0") << -5.0 << 0.0;
    QTest::newRow("above 100") << 250.0 << 100.0;
    QTest::newRow("fraction kept") << 10.5 << 10.5;
    QTest::newRow("not a number") << std::nan("") << 0.0;
}

void TestCircularProgress::value_is_clamped()
{
    QFETCH(double, given);
    QFETCH(double, stored);
    CircularProgress ring;
    ring.set_value(given);
    QCOMPARE(ring.value(), stored);
}

void TestCircularProgress::arc_extent_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<double>>("arc");   // angles (clockwise from 12) in the arc colour
    QTest::addColumn<QList<double>>("track"); // angles showing the bare track
    const QSize square(130, 130);
    QTest::newRow("0: no dot at the top") << 0.0 << square << QList<double>{} << QList<double>{0, 90, 180, 270, 359};
    QTest::newRow("tiny: a round-capped dot") << 0.5 << square << QList<double>{0} << QList<double>{20, 90, 180, 340};
    QTest::newRow("10.5: to 37.75 degrees") << 10.5 << square << QList<double>{0, 20, 33}
                                            << QList<double>{50, 90, 180, 330};
    QTest::newRow("half") << 50.0 << square << QList<double>{0, 90, 170} << QList<double>{192, 270, 340};
    QTest::newRow("full ring closes") << 100.0 << square << QList<double>{0, 90, 180, 270, 355} << QList<double>{};
    QTest::newRow("wider than high: square ring centred")
        << 25.0 << QSize(150, 130) << QList<double>{0, 45, 80} << QList<double>{100, 180, 270};
    QTest::newRow("largest size") << 75.0 << QSize(150, 150) << QList<double>{0, 180, 260}
                                  << QList<double>{282, 300, 340};
}

void TestCircularProgress::arc_extent()
{
    QFETCH(double, value);
    QFETCH(QSize, size);
    QFETCH(QList<double>, arc);
    QFETCH(QList<double>, track);
    ChartHost host;
    auto &ring = host.place(new CircularProgress(QStringLiteral("ЦЕЛЬ ДНЯ")), size.width(), size.height());
    QCOMPARE(ring.size(), size);
    ring.set_color(QStringLiteral("#ef4444"));
    ring.set_value(value);
    const QImage img = host.grab();
    for (double a : arc)
        QVERIFY2(pixel_text(img, on_ring(size, a).x(), on_ring(size, a).y()) == "#ef4444", qPrintable(QString::number(a)));
    for (double a : track)
        QVERIFY2(pixel_text(img, on_ring(size, a).x(), on_ring(size, a).y()) == "#334155", qPrintable(QString::number(a)));
    // Nothing is painted outside the ring's square or between the ring and the texts' reach.
    QCOMPARE(pixel_text(img, 1, 1), QStringLiteral("none"));
    QCOMPARE(pixel_text(img, size.width() / 2, (size.height() - std::min(size.width(), size.height())) / 2 + 1),
             QStringLiteral("none"));
}

void TestCircularProgress::percentage_shows_the_whole_part()
{
    // The centre shows "10%" for 10 and for 10.5 alike, and something else for 11.
    auto centre = [](double value) {
        ChartHost host;
        auto &ring = host.place(new CircularProgress, 130, 130);
        ring.set_value(value);
        return host.grab().copy(QRect(25, 25, 80, 80));
    };
    const QImage ten = centre(10.0);
    QCOMPARE(centre(10.5), ten);
    QVERIFY(centre(11.0) != ten);
}

void TestCircularProgress::texts_and_track_follow_the_palette_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("track");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("subtext");
    QTest::newRow("dark") << true << "#334155" << QColor("#f8fafc") << QColor("#94a3b8");
    QTest::newRow("light") << false << "#e2e8f0" << QColor("#0f172a") << QColor("#64748b");
}

void TestCircularProgress::texts_and_track_follow_the_palette()
{
    QFETCH(bool, dark);
    QFETCH(QString, track);
    QFETCH(QColor, text);
    QFETCH(QColor, subtext);
    ChartHost host;
    auto &ring = host.place(new CircularProgress(QStringLiteral("ЭФФЕКТИВНОСТЬ")), 130, 130);
    ring.update_colors(!dark);
    ring.update_colors(dark);
    ring.set_value(42);
    const QImage img = host.grab();
    QCOMPARE(pixel_text(img, on_ring(img.size(), 200).x(), on_ring(img.size(), 200).y()), track);
    QCOMPARE(pixel_text(img, on_ring(img.size(), 90).x(), on_ring(img.size(), 90).y()), QStringLiteral("#6366f1"));
    // The percentage fills the middle of the ring, the caption lies below it.
    QVERIFY(count_of(img, QRect(30, 42, 70, 27), text) > 20);
    QCOMPARE(count_of(img, QRect(30, 42, 70, 27), subtext), 0);
    QVERIFY(count_of(img, QRect(20, 73, 90, 16), subtext) > 5);
    QCOMPARE(count_of(img, QRect(20, 73, 90, 16), text), 0);
}

void TestCircularProgress::caption_stays_inside_the_hole_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    // The dashboard's captions at the sizes the ring may get.
    for (const char *caption : {"ЭФФЕКТИВНОСТЬ", "ЦЕЛЬ НЕДЕЛИ", "ЦЕЛЬ МЕСЯЦА", "ЦЕЛЬ ДНЯ"})
        for (const QSize size : {QSize(130, 130), QSize(140, 140), QSize(150, 150), QSize(150, 130)})
            QTest::addRow("%s %dx%d", caption, size.width(), size.height()) << QString::fromUtf8(caption) << size;
}

void TestCircularProgress::caption_stays_inside_the_hole()
{
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    // The full ring with and without its caption: what the caption drew.
    const auto draw = [&](const QString &title) {
        ChartHost host;
        auto &ring = host.place(new CircularProgress(title), size.width(), size.height());
        ring.set_value(100);
        return host.grab();
    };
    const QImage with = draw(caption);
    const QImage without = draw(QString());
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    // The ring's inner edge: the stroke (10 px) is centred 8 px inside the square.
    const double hole = std::min(size.width(), size.height()) / 2.0 - 8 - 5;
    int drawn = 0;
    double farthest = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                ++drawn;
                farthest = std::max(farthest, std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()));
            }
    QVERIFY2(drawn > 30, "no caption drawn");
    QVERIFY2(farthest < hole, qPrintable(QStringLiteral("caption reaches %1 px from the centre, the hole is %2 px")
                                             .arg(farthest)
                                             .arg(hole)));
}

QTEST_MAIN(TestCircularProgress)
#include "test_circular_progress.moc"
