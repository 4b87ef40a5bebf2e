#include "core/audit_user.h"
#include "utils/data_protector.h"

#include <QtTest>

#include <pwd.h>
#include <unistd.h>

// Masking of personal data in stored titles and paths.
class TestDataProtector : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void protect_text_data();
    void protect_text();
    void protect_path_data();
    void protect_path();
    void empty_input_is_returned_unchanged();
    void user_name_is_the_account_name_data();
    void user_name_is_the_account_name();
};

void TestDataProtector::protect_text_data()
{
    QTest::addColumn<QString>("user"); // empty: no user name known
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Card numbers in their forms.
    QTest::newRow("card spaces") << "" << "Оплата 4276 1234 5678 9012 ок" << "Оплата [CARD] ок";
    QTest::newRow("card hyphens") << "" << "card 4276-1234-5678-9012" << "card [CARD]";
    QTest::newRow("card plain") << "" << "4276123456789012" << "[CARD]";
    QTest::newRow("card mixed separators") << "" << "4276 1234-56789012" << "[CARD]";
    QTest::newRow("card double space is not one") << "" << "4276  1234 5678 9012" << "4276  1234 5678 9012";
    QTest::newRow("card arabic-indic digits") << "" << "٤٢٧٦ ١٢٣٤ ٥٦٧٨ ٩٠١٢" << "[CARD]";
    QTest::newRow("17 digits") << "" << "42761234567890123" << "42761234567890123";
    // Phones.
    QTest::newRow("phone hyphens") << "" << "Звонок 495-123-4567" << "Звонок [PHONE]";
    QTest::newRow("phone spaces") << "" << "call 495 123 4567 now" << "call [PHONE] now";
    QTest::newRow("phone plain") << "" << "4951234567" << "[PHONE]";
    QTest::newRow("country code stays") << "" << "+7 495 123 4567" << "+7 [PHONE]";
    QTest::newRow("eleven digits") << "" << "84951234567" << "84951234567";
    QTest::newRow("glued to cyrillic word") << "" << "Номер4951234567" << "Номер4951234567";
    QTest::newRow("phone arabic-indic digits") << "" << "٤٩٥-١٢٣-٤٥٦٧" << "[PHONE]";
    // E-mail.
    QTest::newRow("email") << "" << "Inbox - john.doe+x@mail.example.com - Outlook" << "Inbox - [EMAIL] - Outlook";
    QTest::newRow("one-letter tld") << "" << "a@b.c" << "a@b.c";
    QTest::newRow("bar in tld") << "" << "a@b.c|m" << "[EMAIL]";
    QTest::newRow("cyrillic address") << "" << "почта@пример.рф" << "почта@пример.рф";
    // User names, Latin and Cyrillic, any case, whole words only.
    QTest::newRow("user any case") << "ivan" << "Ivan и IVAN и ivan" << "[USER] и [USER] и [USER]";
    QTest::newRow("user inside a word is kept") << "ivan" << "Ivanov ivanych" << "Ivanov ivanych";
    QTest::newRow("short login") << "a" << "Canada a banana" << "Canada [USER] banana";
    QTest::newRow("cyrillic user") << "Иван" << "Привет, ИВАН! иван_1 Иванов" << "Привет, [USER]! иван_1 Иванов";
    QTest::newRow("name with dot") << "j.doe" << "jxdoe j.doe" << "jxdoe [USER]";
    QTest::newRow("name with regex chars") << "a+b" << "aab a+b" << "aab [USER]";
    QTest::newRow("user before at sign") << "ivan" << "ivan@example.com" << "[USER]@example.com";
    QTest::newRow("user then dot in address") << "ivan" << "ivan.petrov@example.com" << "[USER][EMAIL]";
    QTest::newRow("user and card") << "ivan" << "ivan 4276 1234 5678 9012" << "[USER] [CARD]";
    QTest::newRow("nothing to mask") << "ivan" << "Visual Studio Code" << "Visual Studio Code";
}

void TestDataProtector::protect_text()
{
    QFETCH(QString, user);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const DataProtector p(user.isEmpty() ? std::nullopt : std::optional<QString>(user));
    QCOMPARE(p.protect_text(text), expected);
}

void TestDataProtector::protect_path_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("windows documents") << "ivan" << R"J(C:\Users\Ivan\Documents\отчет.xlsx)J"
                                       << R"J(C:\[USERS]\[USER]\[DOCUMENTS]\отчет.xlsx)J";
    QTest::newRow("desktop") << "ivan" << R"J(C:\Users\ivan\Desktop\a.txt)J" << R"J(C:\[USERS]\[USER]\[DESKTOP]\a.txt)J";
    QTest::newRow("linux home") << "ivan" << "/home/ivan/bin/tool" << "/[HOME]/[USER]/bin/tool";
    QTest::newRow("folder beginning with home") << "" << "/data/homework/x" << "/data/[HOME]work/x";
    QTest::newRow("lower-case users kept") << "" << R"J(c:\users\x)J" << R"J(c:\users\x)J";
    QTest::newRow("short login keeps folders") << "a" << "/home/a/Canada/a.txt" << "/[HOME]/[USER]/Canada/[USER].txt";
    QTest::newRow("no user known") << "" << R"J(C:\Users\ivan\Documents)J" << R"J(C:\[USERS]\ivan\[DOCUMENTS])J";
    QTest::newRow("program files untouched") << "ivan" << R"J(C:\Program Files\App\app.exe)J"
                                             << R"J(C:\Program Files\App\app.exe)J";
}

void TestDataProtector::protect_path()
{
    QFETCH(QString, user);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const DataProtector p(user.isEmpty() ? std::nullopt : std::optional<QString>(user));
    QCOMPARE(p.protect_path(path), expected);
}

void TestDataProtector::empty_input_is_returned_unchanged()
{
    const DataProtector p(QStringLiteral("ivan"));
    QCOMPARE(p.protect_text(QString()), QString());
    QCOMPARE(p.protect_path(QString()), QString());
    const DataProtector nobody(QStringLiteral(""));
    QCOMPARE(nobody.protect_text("a b"), QString("a b")); // an empty name masks nothing
}

void TestDataProtector::user_name_is_the_account_name_data()
{
    // Without a terminal (a desktop launcher, a service, CI) getlogin fails;
    // the account of the effective user is known all the same, and comes
    // before the variables.
    QTest::addColumn<QByteArray>("username_env");
    QTest::addColumn<QByteArray>("user_env");
    QTest::newRow("no variables") << QByteArray() << QByteArray();
    QTest::newRow("other names in the variables") << QByteArray("someone_else") << QByteArray("another_one");
    QTest::newRow("USER only") << QByteArray() << QByteArray("another_one");
}

void TestDataProtector::user_name_is_the_account_name()
{
    QFETCH(QByteArray, username_env);
    QFETCH(QByteArray, user_env);
    const passwd *account = getpwuid(geteuid());
    QVERIFY(account && account->pw_name);
    const QString expected = QString::fromLocal8Bit(account->pw_name);
    const QByteArray old_username = qgetenv("USERNAME");
    const QByteArray old_user = qgetenv("USER");
    qputenv("USERNAME", username_env);
    qputenv("USER", user_env);
    const DataProtector p;
    const QString audit_user = audit_username();
    qputenv("USERNAME", old_username);
    qputenv("USER", old_user);
    QCOMPARE(p.username(), std::optional<QString>(expected));
    QCOMPARE(p.protect_text("Notes of " + expected), QString("Notes of [USER]"));
    QCOMPARE(audit_user, expected); // one name for masking and the audit log
}

QTEST_GUILESS_MAIN(TestDataProtector)
#include "test_data_protector.moc"
