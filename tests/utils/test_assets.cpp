#include "utils/assets_b64.h"

#include <QImage>
#include <QtEndian>
#include <QtTest>

class TestAssets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void embedded_png_data();
    void embedded_png();
};

void TestAssets::embedded_png_data()
{
    QTest::addColumn<QByteArray>("b64");
    QTest::addColumn<QSize>("size");

    QTest::newRow("APP_ICON_B64") << QByteArray(APP_ICON_B64) << QSize(150, 148);
    QTest::newRow("EARLY_BIRD_B64") << QByteArray(EARLY_BIRD_B64) << QSize(133, 133);
    QTest::newRow("NIGHT_OWL_B64") << QByteArray(NIGHT_OWL_B64) << QSize(111, 114);
    QTest::newRow("DEEP_DIVER_B64") << QByteArray(DEEP_DIVER_B64) << QSize(283, 290);
    QTest::newRow("SNIPER_B64") << QByteArray(SNIPER_B64) << QSize(142, 143);
    QTest::newRow("IRON_WILL_B64") << QByteArray(IRON_WILL_B64) << QSize(189, 193);
    QTest::newRow("STREAK_B64") << QByteArray(STREAK_B64) << QSize(142, 145);
    QTest::newRow("TG_ICON_B64") << QByteArray(TG_ICON_B64) << QSize(24, 24);
    QTest::newRow("EMAIL_ICON_B64") << QByteArray(EMAIL_ICON_B64) << QSize(150, 152);
}

void TestAssets::embedded_png()
{
    QFETCH(QByteArray, b64);
    QFETCH(QSize, size);
    const QByteArray &text = b64;

    // Padded standard Base64 on one line.
    QCOMPARE(text.size() % 4, 0);
    QVERIFY(!text.contains('\n') && !text.contains('-') && !text.contains('_'));
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    QVERIFY(decoded);
    const QByteArray png = *decoded;

    // PNG header: IHDR with the size, 8 bits, RGBA (colour type 6), not interlaced.
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    QCOMPARE(png.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(qFromBigEndian<quint32>(png.constData() + 16), quint32(size.width()));
    QCOMPARE(qFromBigEndian<quint32>(png.constData() + 20), quint32(size.height()));
    QCOMPARE(int(png[24]), 8);
    QCOMPARE(int(png[25]), 6);
    QCOMPARE(int(png[28]), 0);

    // Transparent around the motif.
    const QImage image = QImage::fromData(png, "PNG");
    QCOMPARE(image.size(), size);
    QVERIFY(image.hasAlphaChannel());
    for (const QPoint corner : {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
                                QPoint(size.width() - 1, size.height() - 1)})
        QCOMPARE(qAlpha(image.pixel(corner)), 0);
    // ... and a motif covers a good part of it.
    int drawn = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 0;
    QVERIFY2(drawn > size.width() * size.height() / 4, qPrintable(QString::number(drawn)));
}

QTEST_MAIN(TestAssets)
#include "test_assets.moc"
