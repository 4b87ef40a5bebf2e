// The session bars: copies of ready-made narrow bars look like the bars painted
// directly, overlapping bars of one colour join while touching ones keep the
// notch between them, another colour paints over what came before, and bars
// reaching far past the edge stay cheap.
#include "support/chart_probe.h"
#include "ui/widgets/bar_painter.h"

#include <QPainter>
#include <QtTest>

#include <functional>

using Bars = QList<QPair<double, double>>; // x, width

namespace {

constexpr int kTop = 3;
constexpr int kHeight = 14;
constexpr double kRadius = 4;
const QColor kIndigo("#6366f1");
const QColor kAmber("#f59e0b");

QImage paint(const std::function<void(QPainter &)> &body, const QTransform &transform = QTransform())
{
    QImage image(200, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(transform);
    body(painter);
    painter.end();
    return image; // premultiplied: a nearly transparent pixel has no colour to compare
}

int largest_difference(const QImage &a, const QImage &b)
{
    int d = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            d = std::max({d, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return d;
}

QImage direct(double x, double width, const QTransform &transform = QTransform())
{
    return paint([&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kIndigo);
        p.drawRoundedRect(QRectF(x, kTop, width, kHeight), kRadius, kRadius);
    }, transform);
}

QImage through_bar_painter(const Bars &bars, const QTransform &transform = QTransform(),
                           const QList<QColor> &colors = {})
{
    return paint([&](QPainter &p) {
        BarPainter painter(p, kTop, kHeight, kRadius, 200);
        for (qsizetype i = 0; i < bars.size(); ++i)
            painter.add(bars[i].first, bars[i].second, colors.isEmpty() ? kIndigo : colors[i]);
    }, transform);
}

} // namespace

class TestBarPainter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void single_bar_looks_as_painted_directly_data();
    void single_bar_looks_as_painted_directly();
    void painted_directly_when_not_one_to_one();
    void runs_data();
    void runs();
};

void TestBarPainter::single_bar_looks_as_painted_directly_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("tolerance"); // largest difference of a channel, of 255
    QTest::newRow("2 px on a pixel edge") << 50.0 << 2.0 << 0;
    QTest::newRow("2 px, a quarter in") << 50.25 << 2.0 << 0;
    QTest::newRow("2 px at an odd phase") << 50.3 << 2.0 << 16;
    QTest::newRow("phase close to the next pixel") << 50.97 << 2.0 << 16;
    QTest::newRow("thin: 0.7 px drawn as given") << 80.61 << 0.7 << 16;
    QTest::newRow("7.3 px") << 10.45 << 7.3 << 16;
    QTest::newRow("widest ready-made: 32 px") << 100.125 << 32.0 << 0;
    QTest::newRow("wider: painted directly") << 100.3 << 32.9 << 0;
    QTest::newRow("left of the widget") << -3.4 << 6.0 << 16;
}

void TestBarPainter::single_bar_looks_as_painted_directly()
{
    QFETCH(double, x);
    QFETCH(double, width);
    QFETCH(int, tolerance);
    const QImage expected = direct(x, width);
    const QImage got = through_bar_painter({{x, width}});
    QVERIFY2(largest_difference(got, expected) <= tolerance, qPrintable(QString::number(largest_difference(got, expected))));
    // The same bar twice gives the same picture (kept and reused).
    QCOMPARE(through_bar_painter({{x, width}}), got);
}

void TestBarPainter::painted_directly_when_not_one_to_one()
{
    for (const QTransform &t : {QTransform::fromScale(1.5, 1.5), QTransform::fromTranslate(0.5, 0)})
        QCOMPARE(through_bar_painter({{50.3, 2.0}}, t), direct(50.3, 2.0, t));
}

void TestBarPainter::runs_data()
{
    QTest::addColumn<Bars>("bars");
    QTest::addColumn<QList<QColor>>("colors");
    QTest::addColumn<QStringList>("samples"); // "x,y:colour" after painting
    const int mid = kTop + kHeight / 2;
    const QString top = QString::number(kTop);
    const QString indigo = kIndigo.name(), amber = kAmber.name();
    QTest::newRow("touching bars keep their notch")
        << Bars{{10, 20}, {30, 20}} << QList<QColor>{}
        << QStringList{"20," + top + ":" + indigo, "40," + top + ":" + indigo, "29," + top + ":notch",
                       "30," + top + ":notch"};
    QTest::newRow("overlapping by under a pixel: apart")
        << Bars{{10, 20}, {29.5, 20}} << QList<QColor>{}
        << QStringList{"29," + top + ":notch"};
    QTest::newRow("overlapping bars of one colour join")
        << Bars{{10, 20}, {25, 20}} << QList<QColor>{}
        << QStringList{"26," + top + ":" + indigo, "29," + top + ":" + indigo, "44," + top + ":notch"};
    QTest::newRow("many 2 px bars a third of a pixel apart: one bar")
        << [] {
               Bars b;
               for (int i = 0; i < 60; ++i)
                   b.append({60 + i / 3.0, 2.0});
               return b;
           }()
        << QList<QColor>{} << QStringList{"66," + top + ":" + indigo, "75," + top + ":" + indigo};
    QTest::newRow("another colour paints over what came before")
        << Bars{{10, 20}, {20, 20}, {25, 20}} << QList<QColor>{kIndigo, kAmber, kIndigo}
        << QStringList{QString("15,%1:%2").arg(mid).arg(indigo), QString("22,%1:%2").arg(mid).arg(amber),
                       QString("35,%1:%2").arg(mid).arg(indigo), QString("42,%1:%2").arg(mid).arg(indigo)};
    QTest::newRow("a huge length ends at the edge")
        << Bars{{150, 1e15}} << QList<QColor>{}
        << QStringList{QString("151,%1:%2").arg(mid).arg(indigo), QString("199,%1:%2").arg(mid).arg(indigo),
                       "199," + top + ":" + indigo};
    QTest::newRow("past the edge: nothing") << Bars{{200, 5}, {250, 5}} << QList<QColor>{}
                                            << QStringList{QString("199,%1:none").arg(mid)};
}

void TestBarPainter::runs()
{
    QFETCH(Bars, bars);
    QFETCH(QList<QColor>, colors);
    QFETCH(QStringList, samples);
    const QImage img = through_bar_painter(bars, QTransform(), colors).convertToFormat(QImage::Format_ARGB32);
    for (const QString &s : samples) {
        const int x = s.section(',', 0, 0).toInt();
        const int y = s.section(',', 1).section(':', 0, 0).toInt();
        const QString want = s.section(':', 1);
        const QString got = pixel_text(img, x, y);
        if (want == "notch") // a rounded corner: the top row only partly covered
            QVERIFY2(qAlpha(img.pixel(x, y)) < 200, qPrintable(s + " got " + got));
        else
            QVERIFY2(got == want, qPrintable(s + " got " + got));
    }
}

QTEST_MAIN(TestBarPainter)
#include "test_bar_painter.moc"
