// The support dialog: its size and title, the colours of both looks, the
// icons, the site button (the dialog stays open) and the ways to close it.
#include "support/temp_appdata.h"
#include "ui/dialogs/support_dialog.h"
#include "ui/theme.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Stands in for the browser: records the pages it is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

class TestSupportDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layout_and_texts();
    void colours_of_each_look_data();
    void colours_of_each_look();
    void the_site_button_keeps_the_dialog_open();
    void escape_and_close_end_it_data();
    void escape_and_close_end_it();
};

void TestSupportDialog::layout_and_texts()
{
    SupportDialog dialog(ThemeColors::DARK);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Служба поддержки Kelvarn"));
    QCOMPARE(dialog.size(), QSize(450, 300));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.lbl_title->text(), QStringLiteral("Нужна помощь?"));
    QCOMPARE(dialog.lbl_email->text(), SupportDialog::support_email());
    QCOMPARE(dialog.lbl_tg->text(), SupportDialog::messenger_contact());
    QVERIFY(SupportDialog::support_email().endsWith(QStringLiteral("example.invalid")));
    QVERIFY(SupportDialog::support_url().host().endsWith(QStringLiteral("example.invalid")));
    for (QLabel *icon : {dialog.lbl_email_icon, dialog.lbl_tg_icon}) {
        const QPixmap pixmap = icon->pixmap();
        QVERIFY(!pixmap.isNull());
        QVERIFY(pixmap.width() <= 20 && pixmap.height() <= 20);
        QVERIFY(pixmap.width() == 20 || pixmap.height() == 20);
    }
    QCOMPARE(dialog.btn_close->text(), QStringLiteral("Закрыть"));
    QCOMPARE(dialog.btn_site->text(), QStringLiteral("Перейти на сайт поддержки"));
    QCOMPARE(dialog.btn_site->objectName(), QStringLiteral("btn_primary"));
    for (QPushButton *button : {dialog.btn_close, dialog.btn_site}) {
        QCOMPARE(button->height(), 36);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    }
}

void TestSupportDialog::colours_of_each_look_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("dim");
    QTest::newRow("dark") << true << "#f8fafc" << "#94a3b8";
    QTest::newRow("light") << false << "#0f172a" << "#64748b";
}

void TestSupportDialog::colours_of_each_look()
{
    QFETCH(bool, dark);
    QFETCH(QString, main);
    QFETCH(QString, dim);
    SupportDialog dialog(dark ? ThemeColors::DARK : ThemeColors::LIGHT);
    for (QLabel *label : {dialog.lbl_title, dialog.lbl_email, dialog.lbl_tg})
        QVERIFY2(label->styleSheet().contains(QStringLiteral("color: ") + main), qPrintable(label->styleSheet()));
    QVERIFY(dialog.lbl_description->styleSheet().contains(QStringLiteral("color: ") + dim));
}

void TestSupportDialog::the_site_button_keeps_the_dialog_open()
{
    UrlRecorder browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    SupportDialog dialog(ThemeColors::LIGHT);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.btn_site, Qt::LeftButton);
    QTest::mouseClick(dialog.btn_site, Qt::LeftButton);
    QCOMPARE(browser.opened, (QList<QUrl>{SupportDialog::support_url(), SupportDialog::support_url()}));
    QVERIFY(dialog.isVisible());
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void TestSupportDialog::escape_and_close_end_it_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Закрыть") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("window close") << 2;
}

void TestSupportDialog::escape_and_close_end_it()
{
    QFETCH(int, how);
    SupportDialog dialog(ThemeColors::DARK);
    QTimer::singleShot(0, &dialog, [&] {
        if (how == 0)
            dialog.btn_close->click();
        else if (how == 1)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
    });
    QTimer::singleShot(5000, &dialog, [&] { dialog.done(42); });
    const int result = dialog.exec();
    QVERIFY(result != 42);
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestSupportDialog)
#include "test_support_dialog.moc"
