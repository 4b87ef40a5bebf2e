#include "utils/app_mapper.h"

#include <QtTest>

class TestAppMapper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void friendly_names_data();
    void friendly_names();
};

void TestAppMapper::friendly_names_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown");

    // From the table.
    QTest::newRow("table entry") << "chrome.exe" << "Google Chrome";
    QTest::newRow("lookup after lower-casing") << "CHROME.EXE" << "Google Chrome";
    QTest::newRow("Cyrillic shown name") << "Taskmgr.exe" << "Диспетчер задач";
    QTest::newRow("generic browser name") << "browser.exe" << "Yandex Browser";
    QTest::newRow("32-bit PyCharm") << "pycharm.exe" << "PyCharm";
    QTest::newRow("last entry") << "figma.exe" << "Figma";

    // Title case of the rest.
    QTest::newRow("Linux name without ending finds the table") << "chrome" << "Google Chrome";
    QTest::newRow("Linux name, other case") << "Telegram" << "Telegram";
    QTest::newRow("ending in any case") << "SomeApp.EXE" << "Someapp";
    QTest::newRow("letter after digit") << "7zfm.exe" << "7Zfm";
    QTest::newRow("characters without case stay") << "notepad++.exe" << "Notepad++";
    QTest::newRow("underscore starts a word") << "my_app.exe" << "My_App";
    QTest::newRow("point starts a word") << "x.y.exe" << "X.Y";
    QTest::newRow("only the last ending dropped") << "app.exe.exe" << "App.Exe";
    QTest::newRow("no ending: whole name") << "tool2.5" << "Tool2.5";
    QTest::newRow("Cyrillic letters have case") << "Офлайн активность" << "Офлайн Активность";
    QTest::newRow("already title case") << "System Idle" << "System Idle";
    QTest::newRow("plain word") << "unknown" << "Unknown";
    QTest::newRow("apostrophe starts a word") << "o'neil.exe" << "O'Neil";
    QTest::newRow("Greek") << "ΑΛΦΑ.exe" << "Αλφα";
    QTest::newRow("Roman numeral has case") << "ⅷx" << "Ⅷx";
    QTest::newRow("script without case") << "程序a.exe" << "程序A";
    QTest::newRow("emoji outside the BMP") << "😀app" << "😀App";

    // Nothing to name.
    QTest::newRow("null") << QString() << "Неизвестно";
    QTest::newRow("empty") << QString("") << "Неизвестно";
    QTest::newRow("ending alone") << ".exe" << "";
    QTest::newRow("blanks only") << "   " << "   ";
}

void TestAppMapper::friendly_names()
{
    QFETCH(QString, given);
    QFETCH(QString, shown);
    QCOMPARE(get_friendly_app_name(given), shown);
}

QTEST_GUILESS_MAIN(TestAppMapper)
#include "test_app_mapper.moc"
