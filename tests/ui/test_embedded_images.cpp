#include "ui/pixmaps.h"
#include "utils/assets_b64.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtTest>

class TestEmbeddedImages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // First: the comparison below decodes through Qt's own probing path,
    // which loads the plugins.
    void decoding_loads_no_image_format_plugin();
    void decoded_as_qt_decodes_them_data();
    void decoded_as_qt_decodes_them();
};

namespace {

struct Embedded
{
    const char *name;
    const char *b64;
};

const Embedded kEmbedded[] = {
    {"app icon", APP_ICON_B64},   {"early bird", EARLY_BIRD_B64}, {"night owl", NIGHT_OWL_B64},
    {"deep diver", DEEP_DIVER_B64}, {"sniper", SNIPER_B64},     {"iron will", IRON_WILL_B64},
    {"streak", STREAK_B64},       {"messenger", TG_ICON_B64},     {"e-mail", EMAIL_ICON_B64},
};

// The image-format plugins mapped into this process.
QStringList mapped_image_format_plugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (line.contains("/imageformats/")) {
            const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
            if (!found.contains(path))
                found << path;
        }
    }
    return found;
}

} // namespace

void TestEmbeddedImages::decoding_loads_no_image_format_plugin()
{
#ifndef Q_OS_LINUX
    QSKIP("reads the process's mappings from /proc");
#endif
    QVERIFY(mapped_image_format_plugins().isEmpty());
    for (const Embedded &image : kEmbedded)
        QVERIFY2(!embedded_pixmap(image.b64).isNull(), image.name);
    QVERIFY(!embedded_pixmap(DEEP_DIVER_B64, QSize(25, 25)).isNull());
    QVERIFY(embedded_pixmap("not an image").isNull());
    QCOMPARE(mapped_image_format_plugins(), QStringList());
}

void TestEmbeddedImages::decoded_as_qt_decodes_them_data()
{
    QTest::addColumn<QByteArray>("b64");
    QTest::addColumn<QSize>("fit");
    for (const Embedded &image : kEmbedded) {
        QTest::newRow(image.name) << QByteArray(image.b64) << QSize();
        QTest::newRow(QByteArray(image.name).append(" fitted").constData()) << QByteArray(image.b64) << QSize(25, 25);
    }
}

// Pixel for pixel what Qt's own decoder, probing every reader, makes of them.
void TestEmbeddedImages::decoded_as_qt_decodes_them()
{
    QFETCH(QByteArray, b64);
    QFETCH(QSize, fit);
    QPixmap expected;
    QVERIFY(expected.loadFromData(QByteArray::fromBase64(b64)));
    if (fit.isValid())
        expected = expected.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QPixmap made = embedded_pixmap(b64.constData(), fit);
    QCOMPARE(made.size(), expected.size());
    QCOMPARE(made.devicePixelRatio(), expected.devicePixelRatio());
    QCOMPARE(made.toImage(), expected.toImage());
}

QTEST_MAIN(TestEmbeddedImages)
#include "test_embedded_images.moc"
