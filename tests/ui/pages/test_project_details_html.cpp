#include "core/storage_stats.h"
#include "ui/pages/project_details_html.h"
#include "ui/theme.h"

#include <QtTest>

// The details card's rich text against golden files in
// tests/data/project_details (TEMPOVIA_WRITE_GOLDEN=1 writes them anew).
class TestProjectDetailsHtml : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void matches_golden_data();
    void matches_golden();
    void budget_bands_data();
    void budget_bands();
};

namespace {

// Colours that tell every role apart in the files.
ColorTable golden_colors()
{
    ColorTable c;
    c.text_main = QStringLiteral("#101010");
    c.text_dim = QStringLiteral("#202020");
    c.accent = QStringLiteral("#303030");
    c.border = QStringLiteral("#404040");
    c.success = QStringLiteral("#505050");
    c.warning = QStringLiteral("#606060");
    c.error = QStringLiteral("#707070");
    return c;
}

QString golden_path(const QString &name)
{
    return QStringLiteral(TEMPOVIA_TEST_DATA_DIR "/project_details/") + name + QStringLiteral(".html");
}

} // namespace

void TestProjectDetailsHtml::matches_golden_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("budget");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<NamedTotals>("apps");
    const NamedTotals three = {{"code.exe", 5400}, {"chrome.exe", 2700}, {"Figma", 900}};
    QTest::newRow("no_activity") << "Сайт клиента" << 40 << qint64(0) << NamedTotals{};
    QTest::newRow("no_budget") << "Сайт клиента" << 0 << qint64(9000) << three;
    // 28,764 s of 10 h is 79.9 %: shown as 79, still green.
    QTest::newRow("budget_below_80") << "Сайт клиента" << 10 << qint64(28764) << NamedTotals{{"code.exe", 28764}};
    QTest::newRow("budget_at_80") << "Сайт клиента" << 10 << qint64(28800) << NamedTotals{{"code.exe", 28800}};
    QTest::newRow("budget_used_up") << "Сайт клиента" << 10 << qint64(72000) << NamedTotals{{"code.exe", 72000}};
    // Shares are cut, not rescaled: 33 + 33 + 33 of three equal parts; five apps at most.
    QTest::newRow("application_shares") << "Отчёт" << 0 << qint64(3 * 3661)
                                        << NamedTotals{{"WINWORD.EXE", 3661}, {"excel.exe", 3661}, {"notepad", 3661}};
    QTest::newRow("no_applications") << "Отчёт" << 5 << qint64(3600) << NamedTotals{};
    QTest::newRow("markup_in_names") << "<b>Клиент</b> & \"Ко\"" << 0 << qint64(600)
                                     << NamedTotals{{"<img src=x>.exe", 600}};
}

void TestProjectDetailsHtml::matches_golden()
{
    QFETCH(QString, name);
    QFETCH(int, budget);
    QFETCH(qint64, total);
    QFETCH(NamedTotals, apps);
    ProjectDetails details;
    details.total_sec = total;
    details.top_apps = apps;
    const QString html = project_details_html(name, budget, details, golden_colors());
    const QString path = golden_path(QString::fromLatin1(QTest::currentDataTag()));
    if (qEnvironmentVariableIsSet("TEMPOVIA_WRITE_GOLDEN")) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(html.toUtf8() + '\n');
        return;
    }
    QFile in(path);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(html, QString::fromUtf8(in.readAll()).chopped(1));
}

void TestProjectDetailsHtml::budget_bands_data()
{
    QTest::addColumn<qint64>("spent");
    QTest::addColumn<int>("budget");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("color");
    QTest::newRow("nothing spent") << qint64(0) << 10 << 0 << "#505050";
    QTest::newRow("79.9 %") << qint64(28764) << 10 << 79 << "#505050";
    QTest::newRow("80 %") << qint64(28800) << 10 << 80 << "#606060";
    QTest::newRow("99.99 %") << qint64(35999) << 10 << 99 << "#606060";
    QTest::newRow("100 %") << qint64(36000) << 10 << 100 << "#707070";
    QTest::newRow("twice the budget") << qint64(72000) << 10 << 100 << "#707070";
    // 57 % of 1 h: 2052 / 3600 * 100 is 56.99999... in binary, cut to 56.
    QTest::newRow("cut, not rounded") << qint64(2052) << 1 << 56 << "#505050";
}

void TestProjectDetailsHtml::budget_bands()
{
    QFETCH(qint64, spent);
    QFETCH(int, budget);
    QFETCH(int, percent);
    QFETCH(QString, color);
    QCOMPARE(budget_use_percent(spent, budget), percent);
    QCOMPARE(budget_use_color(percent, golden_colors()), color);
}

QTEST_GUILESS_MAIN(TestProjectDetailsHtml)
#include "test_project_details_html.moc"
