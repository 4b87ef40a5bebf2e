// The way to the chart module: found in the build tree (as beside the
// program), and, when it cannot be loaded, the analytics page and the
// reports without their charts: a clear note in each chart card, the journal
// and the look still working, the report's other pictures still drawn.
#include "support/analytics_fixture.h"
#include "support/report_fixture.h"
#include "ui/app_context.h"
#include "ui/chart_module.h"
#include "ui/chart_parts.h"
#include "ui/pages/analytics_page.h"
#include "ui/reports/report_images.h"
#include "ui/theme.h"

#include <QChart>
#include <QChartView>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using report_probe::decoded;

namespace {

const QString kNote = QStringLiteral("Графики недоступны: не удалось загрузить модуль графиков.");

// The file name the module is looked for under (the one in the build tree).
QString module_file_name()
{
    for (const QString &dir : ChartModule::places())
        for (const QFileInfo &file : QDir(dir).entryInfoList({QStringLiteral("*tempovia_charts*")}, QDir::Files))
            return file.fileName();
    return QString();
}

PeriodStats three_categories()
{
    PeriodStats stats;
    stats.category_stats = {{"разработка", 9000}, {"общение", 2400}, {"игры", 1800}};
    stats.total_sec = 13200;
    return stats;
}

std::vector<TimelineEntry> one_session()
{
    TimelineEntry e;
    e.start_time = *LocalDateTime::parse(QStringLiteral("2025-03-12T09:00:00"));
    e.end_time = e.start_time.add_secs(3600);
    e.duration = 3600;
    e.category = QStringLiteral("разработка");
    e.productive = true;
    e.window_info.app_name = "code.exe";
    return {e};
}

} // namespace

class TestChartModule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { ChartModule::look_only_in({}); }
    void cleanupTestCase() { ChartModule::look_only_in({}); }

    void found_in_the_build_tree();
    void unavailable_module_data();
    void unavailable_module();
};

void TestChartModule::found_in_the_build_tree()
{
    // Beside the program first, then the build tree (the tests run from another folder).
    const QStringList places = ChartModule::places();
    QCOMPARE(places.value(0), QCoreApplication::applicationDirPath());
    if (TEMPOVIA_CHARTS_AS_MODULE)
        QVERIFY2(!module_file_name().isEmpty(), qPrintable(places.join(u',')));

    ChartParts *parts = ChartModule::parts();
    QVERIFY2(parts, qPrintable(ChartModule::error()));
    QVERIFY(ChartModule::error().isEmpty());
    QCOMPARE(ChartModule::parts(), parts); // loaded once

    AnalyticsFixture f;
    AnalyticsPage &page = f.make_page();
    QVERIFY(page.findChildren<QLabel *>(QStringLiteral("charts_unavailable")).isEmpty());
    QCOMPARE(page.findChildren<QChartView *>().size(), 2);
    QCOMPARE(page.findChild<QChartView *>(QStringLiteral("chart_pie_view")), page.chart_pie_view);
    QCOMPARE(page.findChild<QChartView *>(QStringLiteral("chart_bar_view")), page.chart_bar_view);
    QCOMPARE(page.chart_pie_view->chart()->title(), QStringLiteral("РАСПРЕДЕЛЕНИЕ ВРЕМЕНИ"));

    ReportFixture r;
    const PeriodStats stats = three_categories();
    const QImage chart = decoded(ReportImages(*r.context)._generate_chart_base64(&stats, QStringLiteral("pie")));
    QCOMPARE(chart.size(), QSize(1200, 600));
}

void TestChartModule::unavailable_module_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("no file in the folder") << "none";
    QTest::newRow("a file that is no library") << "text";
    QTest::newRow("a library without the module's entry") << "other library";
}

void TestChartModule::unavailable_module()
{
    QFETCH(QString, kind);
    // Built into the ui, the charts are missing wherever the test looks.
    const QString name = TEMPOVIA_CHARTS_AS_MODULE ? module_file_name() : QStringLiteral("libtempovia_charts.so");
    QVERIFY(!name.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (kind == QLatin1String("text")) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a library\n");
    } else if (kind == QLatin1String("other library")) {
        // Any shared library the test has loaded already: Qt Core.
        const QString core = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
        QVERIFY(QFile::exists(core));
        QVERIFY(QFile::link(core, dir.filePath(name)));
    }
    ChartModule::look_only_in({dir.path()});
    QVERIFY(!ChartModule::parts());
    QVERIFY(!ChartModule::error().isEmpty());
    QVERIFY(!ChartModule::parts()); // the failure is kept, not tried again

    // The page: a note in each chart card, no chart views, the rest at work.
    AnalyticsFixture f;
    QVERIFY(seed_month(*f.storage, f.today, 8) > 50);
    AnalyticsPage &page = f.make_page();
    QVERIFY(!page.chart_pie_view && !page.chart_bar_view);
    QVERIFY(page.findChildren<QChartView *>().isEmpty());
    const QList<QLabel *> notes = page.findChildren<QLabel *>(QStringLiteral("charts_unavailable"));
    QCOMPARE(notes.size(), 2);
    for (QLabel *note : notes) {
        QCOMPARE(note->text(), kNote);
        QCOMPARE(note->textFormat(), Qt::PlainText);
        QVERIFY(note->styleSheet().contains(ThemeColors::DARK.text_dim));
    }
    page.load_journal();
    QVERIFY(page.log_table->rowCount() > 0);
    QVERIFY(f.shell.log_lines.last().startsWith(QStringLiteral("Журнал загружен: ")));
    page.load_journal_in_background();
    QTRY_VERIFY(f.shell.log_lines.size() >= 2);
    page.update_charts(CategorySeconds::of(three_categories()));
    // The look switched: the notes follow it.
    f.context->set_theme(false);
    QCoreApplication::processEvents();
    for (QLabel *note : notes)
        QVERIFY(note->styleSheet().contains(ThemeColors::LIGHT.text_dim));
    const QString shots = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    if (!shots.isEmpty() && kind == QLatin1String("none")) {
        page.resize(950, page.sizeHint().height());
        QVERIFY(page.grab().save(shots + QStringLiteral("/analytics_without_charts.png")));
    }

    // The reports: no chart, the timelines as before.
    ReportFixture r;
    const PeriodStats stats = three_categories();
    const ReportImages images(*r.context);
    QVERIFY(images._generate_chart_base64(&stats, QStringLiteral("pie")).isEmpty());
    QVERIFY(images._generate_chart_base64(&stats, QStringLiteral("bar")).isEmpty());
    QCOMPARE(decoded(images._generate_timeline_base64(one_session())).width(), 1000);
}

QTEST_MAIN(TestChartModule)
#include "test_chart_module.moc"
