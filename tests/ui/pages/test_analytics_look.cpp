// The analytics page in both looks over a month of varied sessions: the
// charts take the Qt Charts theme and the page's colours of the look, and the
// inline styles follow a switch of the look. With TEMPOVIA_SHOTS_DIR set, the
// whole page is also written there as analytics_dark.png / analytics_light.png.
#include "support/analytics_fixture.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/pages/analytics_page.h"
#include "ui/theme.h"
#include "ui/dialogs/project_export_dialog.h"
#include "support/scripted_prompter.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QLegend>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QtTest>
#include <QHeaderView>
#include <QFrame>

class TestAnalyticsLook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void whole_page_in_the_look_data();
    void whole_page_in_the_look();
    void project_dialog_in_the_look_data() { whole_page_in_the_look_data(); }
    void project_dialog_in_the_look();
};

void TestAnalyticsLook::whole_page_in_the_look_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestAnalyticsLook::whole_page_in_the_look()
{
    QFETCH(bool, dark);
    AnalyticsFixture f(AnalyticsFixture::kToday, dark);
    QVERIFY(seed_month(*f.storage, f.today) > 500);
    AnalyticsPage &page = f.make_page();
    page.date_from->setDate(f.today.addDays(-29));
    page.load_journal();
    for (const QString &line : f.shell.log_lines)
        page.append_log_line(QStringLiteral("[18:00] ") + line.toHtmlEscaped());

    const ColorTable &colors = dark ? ThemeColors::DARK : ThemeColors::LIGHT;
    QChart *pie = page.chart_pie_view->chart();
    QCOMPARE(pie->theme(), dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    QVERIFY(!pie->isBackgroundVisible());
    QCOMPARE(pie->titleBrush().color(), QColor(colors.text_dim));
    QCOMPARE(pie->legend()->labelColor(), QColor(colors.text_main));
    auto *series = qobject_cast<QPieSeries *>(pie->series().value(0));
    QVERIFY(series && series->count() == 10);
    QSet<QRgb> slice_colours;
    for (QPieSlice *slice : series->slices()) {
        QCOMPARE(slice->labelColor(), QColor(colors.text_main));
        slice_colours.insert(slice->color().rgb());
    }
    QCOMPARE(slice_colours.size(), 10); // every category its own colour
    QChart *bars = page.chart_bar_view->chart();
    QCOMPARE(bars->theme(), pie->theme());
    QCOMPARE(bars->titleBrush().color(), QColor(colors.text_dim));

    QScrollArea *scroll = MainWindow::_create_scrollable_page(&page);
    std::unique_ptr<QScrollArea> host(scroll);
    scroll->resize(950, 700);
    scroll->show();
    QCoreApplication::processEvents();
    scroll->resize(950, page.heightForWidth(950) > 0 ? page.heightForWidth(950) : page.sizeHint().height());
    QCoreApplication::processEvents();
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();

    const QImage shot = scroll->grab().toImage();
    QVERIFY(!shot.isNull());
    const QString folder = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    if (!folder.isEmpty())
        QVERIFY(shot.save(folder + (dark ? QStringLiteral("/analytics_dark.png") : QStringLiteral("/analytics_light.png"))));
    scroll->takeWidget();
}

void TestAnalyticsLook::project_dialog_in_the_look()
{
    QFETCH(bool, dark);
    AnalyticsFixture f(AnalyticsFixture::kToday, dark);
    ProjectExportDialog dialog({"Tempovia", "ETL", "Отчётность", "Редизайн", "R&D"}, *f.script);
    dialog.checkboxes[1]->setChecked(false);
    dialog.show();
    QCoreApplication::processEvents();
    const QImage shot = dialog.grab().toImage();
    QCOMPARE(shot.size(), QSize(350, 400) * shot.devicePixelRatio());
    // The dialog takes the look's background, not Qt's default grey.
    const int lightness = shot.pixelColor(3, shot.height() / 2).lightness();
    QVERIFY2(dark ? lightness < 80 : lightness > 180, qPrintable(QString::number(lightness)));
    const QString folder = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    if (!folder.isEmpty())
        QVERIFY(shot.save(folder + (dark ? QStringLiteral("/project_export_dark.png")
                                         : QStringLiteral("/project_export_light.png"))));
}

QTEST_MAIN(TestAnalyticsLook)
#include "test_analytics_look.moc"
