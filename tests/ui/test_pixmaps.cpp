#include "ui/pixmaps.h"
#include "utils/assets_b64.h"

#include <QtTest>

class TestPixmaps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scaled_to_fit();
};

void TestPixmaps::scaled_to_fit()
{
    QCOMPARE(embedded_pixmap(DEEP_DIVER_B64).size(), QSize(283, 290));
    const QPixmap badge = embedded_pixmap(DEEP_DIVER_B64, QSize(25, 25));
    QCOMPARE(badge.height(), 25);
    QVERIFY(badge.width() <= 25 && badge.width() >= 24);
    QCOMPARE(embedded_pixmap(EMAIL_ICON_B64, QSize(20, 20)).height(), 20);
    QVERIFY(embedded_pixmap("not an image").isNull());
}

QTEST_MAIN(TestPixmaps)
#include "test_pixmaps.moc"
