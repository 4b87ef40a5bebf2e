#include "ui/dialogs/password_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestPasswordDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layout_and_focus();
    void label_shows_whole_data();
    void label_shows_whole();
    void outcomes_data();
    void outcomes();
};

void TestPasswordDialog::layout_and_focus()
{
    PasswordDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Блокировка базы данных"));
    QCOMPARE(dialog.width(), 300);
    QVERIFY(dialog.height() >= 120);
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize()); // not resizable
    QCOMPARE(dialog.input_pwd->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.btn_unlock->text(), QStringLiteral("Разблокировать"));
    QCOMPARE(dialog.btn_exit->text(), QStringLiteral("Выход"));
    QVERIFY(!dialog.password.has_value());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), dialog.input_pwd);
}

void TestPasswordDialog::label_shows_whole_data()
{
    QTest::addColumn<int>("pixels"); // the application font's size
    QTest::addColumn<bool>("taller");
    QTest::newRow("usual font: 300 x 120") << 13 << false;
    QTest::newRow("large font: taller, still whole") << 22 << true;
}

void TestPasswordDialog::label_shows_whole()
{
    QFETCH(int, pixels);
    QFETCH(bool, taller);
    const QFont previous = QApplication::font();
    QFont font = previous;
    font.setPixelSize(pixels);
    QApplication::setFont(font);
    {
        PasswordDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.width(), 300);
        QCOMPARE(dialog.height() > 120, taller);
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        // The label's text fits its place: whole lines, none cut at the side or below.
        auto *label = dialog.findChild<QLabel *>(QStringLiteral("lbl_password"));
        QVERIFY(label);
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->contentsRect().width(), 10000),
                                                               Qt::TextWordWrap, label->text());
        QVERIFY2(label->wordWrap() || label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                 "the label is cut at the side");
        QVERIFY2(needed.height() <= label->contentsRect().height(), "the label is cut below");
        // Every part lies inside the dialog.
        for (QWidget *part : {static_cast<QWidget *>(label), static_cast<QWidget *>(dialog.input_pwd),
                              static_cast<QWidget *>(dialog.btn_unlock), static_cast<QWidget *>(dialog.btn_exit)})
            QVERIFY(dialog.rect().contains(part->geometry()));
    }
    QApplication::setFont(previous);
}

void TestPasswordDialog::outcomes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("has_password");
    QTest::newRow("enter accepts") << "секрет 1" << "enter" << int(QDialog::Accepted) << true;
    QTest::newRow("unlock button") << "pw" << "unlock" << int(QDialog::Accepted) << true;
    QTest::newRow("unlock with empty field") << "" << "unlock" << int(QDialog::Accepted) << true;
    QTest::newRow("blanks kept as typed") << "   " << "enter" << int(QDialog::Accepted) << true;
    QTest::newRow("exit button") << "pw" << "exit" << int(QDialog::Rejected) << false;
    QTest::newRow("escape") << "pw" << "escape" << int(QDialog::Rejected) << false;
    QTest::newRow("close button") << "pw" << "close" << int(QDialog::Rejected) << false;
}

void TestPasswordDialog::outcomes()
{
    QFETCH(QString, typed);
    QFETCH(QString, action);
    QFETCH(int, result);
    QFETCH(bool, has_password);

    PasswordDialog dialog;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.input_pwd->setText(typed);
        if (action == "enter")
            QTest::keyClick(dialog.input_pwd, Qt::Key_Return);
        else if (action == "escape")
            QTest::keyClick(dialog.input_pwd, Qt::Key_Escape);
        else if (action == "unlock")
            dialog.btn_unlock->click();
        else if (action == "exit")
            dialog.btn_exit->click();
        else
            dialog.close();
    });
    QCOMPARE(dialog.exec(), result);
    QCOMPARE(dialog.password.has_value(), has_password);
    if (has_password)
        QCOMPARE(*dialog.password, typed);
}

QTEST_MAIN(TestPasswordDialog)
#include "test_password_dialog.moc"
