#include "ui/pixmaps.h"
#include "utils/assets_b64.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

class TestPixmaps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scaled_to_fit();
    void deferred_icon_draws_as_made_data();
    void deferred_icon_draws_as_made();
    void deferred_icon_is_made_once_when_first_drawn();
};

namespace {

// The icons the window defers, made at once.
QIcon made_at_once(const QString &source)
{
    if (source == QLatin1String("app"))
        return QIcon(embedded_pixmap(APP_ICON_B64));
    if (source == QLatin1String("email"))
        return QIcon(embedded_pixmap(EMAIL_ICON_B64));
    return QApplication::style()->standardIcon(QStyle::StandardPixmap(source.toInt()));
}

QIcon made_deferred(const QString &source)
{
    if (source == QLatin1String("app"))
        return deferred_embedded_icon(APP_ICON_B64);
    if (source == QLatin1String("email"))
        return deferred_embedded_icon(EMAIL_ICON_B64);
    return deferred_standard_icon(QStyle::StandardPixmap(source.toInt()), nullptr);
}

} // namespace

void TestPixmaps::scaled_to_fit()
{
    QCOMPARE(embedded_pixmap(DEEP_DIVER_B64).size(), QSize(283, 290));
    const QPixmap badge = embedded_pixmap(DEEP_DIVER_B64, QSize(25, 25));
    QCOMPARE(badge.height(), 25);
    QVERIFY(badge.width() <= 25 && badge.width() >= 24);
    QCOMPARE(embedded_pixmap(EMAIL_ICON_B64, QSize(20, 20)).height(), 20);
    QVERIFY(embedded_pixmap("not an image").isNull());
}

void TestPixmaps::deferred_icon_draws_as_made_data()
{
    // Embedded images of other sizes than asked for, and standard icons
    // of one size, of several, drawn by the style, with an "on" state.
    QTest::addColumn<QString>("source");
    QTest::newRow("application icon, 150 x 148") << "app";
    QTest::newRow("embedded 64 x 64") << "email";
    QTest::newRow("computer") << QString::number(QStyle::SP_ComputerIcon);
    QTest::newRow("detailed view") << QString::number(QStyle::SP_FileDialogDetailedView);
    QTest::newRow("folder, open when on") << QString::number(QStyle::SP_DirIcon);
    QTest::newRow("information, drawn") << QString::number(QStyle::SP_MessageBoxInformation);
    QTest::newRow("reload, 24 and 32") << QString::number(QStyle::SP_BrowserReload);
}

void TestPixmaps::deferred_icon_draws_as_made()
{
    QFETCH(QString, source);
    const QIcon made = made_at_once(source);
    const QIcon deferred = made_deferred(source);
    QVERIFY(!made.isNull());
    QVERIFY(!deferred.isNull());
    for (int mode = QIcon::Normal; mode <= QIcon::Selected; ++mode)
        for (int state = QIcon::On; state <= QIcon::Off; ++state) {
            const auto m = QIcon::Mode(mode);
            const auto st = QIcon::State(state);
            QCOMPARE(deferred.availableSizes(m, st), made.availableSizes(m, st));
            for (int side : {16, 20, 24, 32, 48, 150}) {
                const QSize size(side, side);
                QCOMPARE(deferred.actualSize(size, m, st), made.actualSize(size, m, st));
                QCOMPARE(deferred.pixmap(size, m, st).toImage(), made.pixmap(size, m, st).toImage());
            }
        }
    QCOMPARE(deferred.name(), made.name());

    // Painted into a rectangle other than its sizes, as a button draws it.
    QImage made_painting(40, 30, QImage::Format_ARGB32_Premultiplied);
    made_painting.fill(Qt::transparent);
    QImage deferred_painting = made_painting;
    {
        QPainter a(&made_painting);
        made.paint(&a, QRect(3, 2, 33, 25), Qt::AlignCenter, QIcon::Active, QIcon::On);
        QPainter b(&deferred_painting);
        deferred.paint(&b, QRect(3, 2, 33, 25), Qt::AlignCenter, QIcon::Active, QIcon::On);
    }
    QCOMPARE(deferred_painting, made_painting);

    // A window's icon is made from it as from the icon made at once.
    QWidget a, b;
    a.setWindowIcon(made);
    b.setWindowIcon(deferred);
    QCOMPARE(b.windowIcon().pixmap(32, 32).toImage(), a.windowIcon().pixmap(32, 32).toImage());
}

void TestPixmaps::deferred_icon_is_made_once_when_first_drawn()
{
    int made = 0;
    const QIcon icon = deferred_icon([&made] {
        ++made;
        return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    });
    QIcon copy = icon;

    // A button lays out with the icon's room without making it.
    QPushButton with_deferred(QStringLiteral("Проекты"));
    with_deferred.setIcon(copy);
    QPushButton with_made(QStringLiteral("Проекты"));
    with_made.setIcon(QApplication::style()->standardIcon(QStyle::SP_DirIcon));
    QPushButton without(QStringLiteral("Проекты"));
    QCOMPARE(with_deferred.sizeHint(), with_made.sizeHint());
    QVERIFY(with_deferred.sizeHint() != without.sizeHint());
    QVERIFY(!icon.isNull());
    QCOMPARE(made, 0);

    // Drawn: made once for every copy.
    QVERIFY(!copy.pixmap(16, 16).isNull());
    QCOMPARE(made, 1);
    QVERIFY(!icon.pixmap(32, 32, QIcon::Disabled).isNull());
    QVERIFY(!with_deferred.grab().isNull());
    QCOMPARE(made, 1);
}

QTEST_MAIN(TestPixmaps)
#include "test_pixmaps.moc"
