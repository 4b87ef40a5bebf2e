// The body rows of the report tables over real settings, rules and storage:
// number texts under the C and the Russian locale, task, project, category
// and application rows, and the category limits exceeded on one day and over
// a period of stored sessions.
#include "support/query_fixture.h"
#include "support/report_fixture.h"
#include "support/test_locale.h"
#include "ui/reports/report_rows.h"
#include "utils/config_manager.h"

#include <nlohmann/json.hpp>

#include <QtTest>

using json = nlohmann::ordered_json;

namespace {

const QString kNoViolations =
    QStringLiteral("<tr><td colspan='2' style='text-align:center;color:#059669;font-weight:bold'>"
                   "Нарушений нет 🎉</td></tr>");

// "a=60;b=30" as category seconds, in that order.
NamedTotals totals(const QString &text)
{
    NamedTotals out;
    for (const QString &pair : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.lastIndexOf(QLatin1Char('='));
        out.emplace_back(pair.left(eq), pair.mid(eq + 1).toLongLong());
    }
    return out;
}

QString violation(const QString &category, int minutes, const QString &limit)
{
    return QStringLiteral("<tr><td>%1</td><td style='color:#dc2626'>Превышен на %2 мин (Лимит: %3м)</td></tr>")
        .arg(category)
        .arg(minutes)
        .arg(limit);
}

QString period_violation(const QString &day, const QString &category, int minutes)
{
    return QStringLiteral("<tr><td>%1</td><td>%2</td><td style='color:#dc2626'>Превышен на %3 мин</td></tr>")
        .arg(day, category)
        .arg(minutes);
}

} // namespace

class TestReportRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void number_texts_data();
    void number_texts();
    void task_rows_data();
    void task_rows();
    void empty_tables();
    void projects_and_categories_by_time();
    void rows_for_the_preview_data();
    void rows_for_the_preview();
    void application_rows();
    void violations_of_a_day_data();
    void violations_of_a_day();
    void violations_of_a_period();
};

void TestReportRows::number_texts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("duration of 3:59:59") << "duration" << 14399.0 << "3ч 59м";
    QTest::newRow("duration under a minute") << "duration" << 59.0 << "0ч 0м";
    QTest::newRow("duration unpadded") << "duration" << 7500.0 << "2ч 5м";
    QTest::newRow("duration of days") << "duration" << 90061.0 << "25ч 1м";
    QTest::newRow("one decimal, tie to even") << "one" << 0.25 << "0.2";
    QTest::newRow("one decimal, binary above the tie") << "one" << 3.45 << "3.5";
    QTest::newRow("one decimal of zero") << "one" << 0.0 << "0.0";
    QTest::newRow("one decimal of a whole number") << "one" << 12.0 << "12.0";
    QTest::newRow("one decimal, no separators") << "one" << 12345.67 << "12345.7";
    QTest::newRow("no decimals, 62.5 to even") << "none" << 62.5 << "62";
    QTest::newRow("no decimals, 63.5 to even") << "none" << 63.5 << "64";
    QTest::newRow("no decimals, 62.6 up") << "none" << 62.6 << "63";
}

void TestReportRows::number_texts()
{
    QFETCH(QString, kind);
    QFETCH(double, value);
    QFETCH(QString, expected);
    auto text = [&] {
        if (kind == QLatin1String("duration"))
            return report_text::duration_text(static_cast<std::int64_t>(value));
        return kind == QLatin1String("one") ? report_text::one_decimal(value) : report_text::no_decimals(value);
    };
    QCOMPARE(text(), expected);
    // The program runs with the C library in the user's locale (a comma there).
    if (!locale_available(QString::fromLatin1(kRussianLocale)))
        QFAIL(kNoLocaleMessage);
    const ScopedCLocale russian(QString::fromLatin1(kRussianLocale));
    QVERIFY(russian.ok());
    QCOMPARE(text(), expected);
}

void TestReportRows::task_rows_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("status");
    QTest::addColumn<qint64>("estimate");
    QTest::addColumn<QVariant>("project"); // null: none
    QTest::addColumn<qint64>("spent");
    QTest::addColumn<QString>("expected");
    const QString spent_cell = QStringLiteral("<td style='text-align:right;color:#4f46e5'><b>%1</b></td></tr>");
    QTest::newRow("todo, no project, no estimate")
        << "Отчёт" << "todo" << qint64(0) << QVariant() << qint64(7500)
        << "<tr><td><b>Отчёт</b></td><td style='text-align:center;color:#64748b'><b>Сделать</b></td>"
               + spent_cell.arg("2ч 5м");
    QTest::newRow("done, project, estimate capped at 100 %")
        << "Релиз" << "done" << qint64(5400) << QVariant(QStringLiteral("Tempovia")) << qint64(8100)
        << "<tr><td><b>Релиз</b><br><span style='font-size:10px;color:#3b82f6'>📁 Tempovia</span>"
           "<br><span style='font-size:10px;color:#94a3b8'>Оценка: 1ч (100%)</span></td>"
           "<td style='text-align:center;color:#10b981'><b>Готово</b></td>"
               + spent_cell.arg("2ч 15м");
    QTest::newRow("in progress, empty project, share rounded down")
        << "Макет" << "in_progress" << qint64(7200) << QVariant(QString()) << qint64(1799)
        << "<tr><td><b>Макет</b><br><span style='font-size:10px;color:#94a3b8'>Оценка: 2ч (24%)</span></td>"
           "<td style='text-align:center;color:#64748b'><b>В работе</b></td>"
               + spent_cell.arg("0ч 29м");
    QTest::newRow("unknown status shown as it is")
        << "Ревью" << "blocked" << qint64(0) << QVariant() << qint64(60)
        << "<tr><td><b>Ревью</b></td><td style='text-align:center;color:#64748b'><b>blocked</b></td>"
               + spent_cell.arg("0ч 1м");
    QTest::newRow("names escaped")
        << "A & B <i>" << "todo" << qint64(0) << QVariant(QStringLiteral("R&D")) << qint64(0)
        << "<tr><td><b>A &amp; B &lt;i&gt;</b><br><span style='font-size:10px;color:#3b82f6'>📁 R&amp;D</span></td>"
           "<td style='text-align:center;color:#64748b'><b>Сделать</b></td>"
               + spent_cell.arg("0ч 0м");
}

void TestReportRows::task_rows()
{
    QFETCH(QString, title);
    QFETCH(QString, status);
    QFETCH(qint64, estimate);
    QFETCH(QVariant, project);
    QFETCH(qint64, spent);
    QFETCH(QString, expected);
    ReportFixture f;
    TaskStatsRow row{title, status, estimate,
                     project.isNull() ? std::nullopt : std::optional<QString>(project.toString()), spent};
    const ReportRows rows(*f.context);
    QCOMPARE(rows._task_rows_html({row}), expected);
    // Rows follow the given order.
    TaskStatsRow other{QStringLiteral("Второе"), QStringLiteral("todo"), 0, std::nullopt, 5};
    const QString both = rows._task_rows_html({other, row});
    QVERIFY(both.startsWith(QStringLiteral("<tr><td><b>Второе</b>")));
    QVERIFY(both.endsWith(expected));
}

void TestReportRows::empty_tables()
{
    ReportFixture f;
    const ReportRows rows(*f.context);
    const PeriodStats none;
    QCOMPARE(rows._task_rows_html({}), QStringLiteral("<tr><td colspan='3' style='text-align:center;color:#94a3b8'>"
                                                      "Нет данных по задачам</td></tr>"));
    QCOMPARE(rows._proj_rows_html(none),
             QStringLiteral("<tr><td colspan='2' style='text-align:center;color:#94a3b8'>Нет проектов</td></tr>"));
    QCOMPARE(rows._cat_rows_html(none, 0.0), QString());
    QCOMPARE(rows._app_rows_html(none), QString());
    QCOMPARE(rows._violations_rows_html(none, QStringLiteral("2025-03-12")), kNoViolations);
}

void TestReportRows::projects_and_categories_by_time()
{
    ReportFixture f;
    const ReportRows rows(*f.context);
    PeriodStats stats;
    stats.project_stats = totals(QStringLiteral("Б=600;А & Ко=3600;В=600"));
    QCOMPARE(rows._proj_rows_html(stats),
             QStringLiteral("<tr><td><b>А &amp; Ко</b></td><td style='text-align:right;color:#2563eb'><b>1ч 0м</b>"
                            "</td></tr><tr><td><b>Б</b></td><td style='text-align:right;color:#2563eb'><b>0ч 10м</b>"
                            "</td></tr><tr><td><b>В</b></td><td style='text-align:right;color:#2563eb'><b>0ч 10м</b>"
                            "</td></tr>"));

    auto category_row = [](const QString &name, const QString &time, const QString &colour, int share) {
        return QStringLiteral("<tr><td>%1</td><td style='text-align:right'>%2</td><td style='width:40%'>"
                              "<div style='background:#e2e8f0;border-radius:3px;height:10px;width:100%'>"
                              "<div style='background:%3;border-radius:3px;height:10px;width:%4%'></div></div></td>"
                              "<td style='text-align:right;color:#64748b'>%4%</td></tr>")
            .arg(name, time, colour)
            .arg(share);
    };
    // The divisor never falls below 0.01 h: 20 s of 20 s is 55 %.
    stats.category_stats = totals(QStringLiteral("разработка=20"));
    QCOMPARE(rows._cat_rows_html(stats, 20.0 / 3600), category_row("разработка", "0ч 0м", "#10b981", 55));
    // Most time first, equal seconds in storage's order; green for a
    // productive category, amber for the rest; shares of `total_h`.
    stats.category_stats = totals(QStringLiteral("игры=1800;разработка=3600;R<&>D=1800"));
    QCOMPARE(rows._cat_rows_html(stats, 2.0),
             category_row("разработка", "1ч 0м", "#10b981", 50) + category_row("игры", "0ч 30м", "#f59e0b", 25)
                 + category_row("R&lt;&amp;&gt;D", "0ч 30м", "#f59e0b", 25));
}

void TestReportRows::rows_for_the_preview_data()
{
    QTest::addColumn<QString>("category"); // "name=seconds"
    QTest::addColumn<QString>("cells");    // the bar's cells: "width colour", "|" between
    QTest::newRow("a share") << "разработка=2700" << "75% #10b981|25% #e2e8f0";
    QTest::newRow("all of it") << "разработка=3600" << "100% #10b981";
    QTest::newRow("none of it") << "игры=10" << "100% #e2e8f0";
}

void TestReportRows::rows_for_the_preview()
{
    QFETCH(QString, category);
    QFETCH(QString, cells);
    ReportFixture f;
    PeriodStats stats;
    stats.category_stats = totals(category);
    const QString rows = ReportRows(*f.context)._cat_rows_html(stats, 1.0);
    const QString page = report_text::page_for_text_layout(QStringLiteral("<p>до</p>") + rows + "<p>после</p>");
    QVERIFY(!page.contains(QStringLiteral("<div")));
    QStringList expected;
    for (const QString &c : cells.split('|'))
        expected << QStringLiteral("<td width='%1' bgcolor='%2' style='padding:0;font-size:7px;border:none'>&nbsp;</td>")
                        .arg(c.section(' ', 0, 0), c.section(' ', 1));
    QVERIFY2(page.contains(QStringLiteral("<td style='border-bottom:1px solid #e2e8f0;width:40%'><table width='100%' "
                                          "cellspacing='0' cellpadding='0' border='0'><tr>")
                           + expected.join(QString()) + QStringLiteral("</tr></table></td>")),
             qPrintable(page));
    QVERIFY(page.startsWith(QStringLiteral("<p>до</p><tr><td>")) && page.endsWith(QStringLiteral("<p>после</p>")));
    // Every cell with a style of its own keeps the table's line under it.
    QCOMPARE(page.count(QStringLiteral("<td style='")), 3);
    QCOMPARE(page.count(QStringLiteral("<td style='border-bottom:1px solid #e2e8f0;")), 3);
    QCOMPARE(report_text::page_for_text_layout(QStringLiteral("<th>Категория</th><th style=\"text-align:right\">")),
             QStringLiteral("<th>Категория</th><th style=\"border-bottom:2px solid #cbd5e1;text-align:right\">"));
    // A page without bars is left as it is.
    QCOMPARE(report_text::page_for_text_layout(QStringLiteral("<div style='width:40%'>x</div>")),
             QStringLiteral("<div style='width:40%'>x</div>"));
}

void TestReportRows::application_rows()
{
    ReportFixture f;
    const ReportRows rows(*f.context);
    PeriodStats stats;
    stats.top_apps = totals(QStringLiteral("chrome.exe=7200;my&tool.EXE=60"));
    QCOMPARE(rows._app_rows_html(stats),
             QStringLiteral("<tr><td>Google Chrome</td><td style='text-align:right'>2ч 0м</td></tr>"
                            "<tr><td>My&amp;Tool</td><td style='text-align:right'>0ч 1м</td></tr>"));
    stats.top_apps.clear();
    for (int i = 0; i < 25; ++i)
        stats.top_apps.emplace_back(QStringLiteral("app%1.exe").arg(i), 1000 - i);
    const QString html = rows._app_rows_html(stats);
    QCOMPARE(html.count(QStringLiteral("<tr>")), 20);
    QVERIFY(html.startsWith(QStringLiteral("<tr><td>App0</td>")));
    QVERIFY(html.contains(QStringLiteral("<td>App19</td>")));
}

void TestReportRows::violations_of_a_day_data()
{
    QTest::addColumn<QString>("limits");
    QTest::addColumn<QString>("spent");
    QTest::addColumn<QString>("expected");
    // The day is a Wednesday (weekday 2).
    QTest::newRow("a minute over") << R"({"игры": {"limit_min": 60}})" << "игры=3719" << violation("игры", 1, "60");
    QTest::newRow("exactly at the limit") << R"({"игры": {"limit_min": 60}})" << "игры=3600" << kNoViolations;
    QTest::newRow("limit of 0 minutes") << R"({"игры": {"limit_min": 0}})" << "игры=9000" << kNoViolations;
    QTest::newRow("no limit_min") << R"({"игры": {"days": [2]}})" << "игры=9000" << kNoViolations;
    QTest::newRow("weekday among the days") << R"({"игры": {"limit_min": 1, "days": [2, 5]}})" << "игры=181"
                                            << violation("игры", 2, "1");
    QTest::newRow("weekday not among the days") << R"({"игры": {"limit_min": 1, "days": [0, 1]}})" << "игры=9000"
                                                << kNoViolations;
    QTest::newRow("empty days never apply") << R"({"игры": {"limit_min": 1, "days": []}})" << "игры=9000"
                                            << kNoViolations;
    QTest::newRow("no time in the category") << R"({"игры": {"limit_min": 1}})" << "разработка=9000"
                                             << kNoViolations;
    QTest::newRow("time window plays no part")
        << R"({"игры": {"limit_min": 1, "all_day": false, "start_time": "09:00", "end_time": "09:05"}})"
        << "игры=600" << violation("игры", 9, "1");
    QTest::newRow("the setting's order") << R"({"соцсети": {"limit_min": 1}, "игры": {"limit_min": 1}})"
                                         << "игры=200;соцсети=130"
                                         << violation("соцсети", 1, "1") + violation("игры", 2, "1");
    QTest::newRow("fractional limit as stored") << R"({"игры": {"limit_min": 2.5}})" << "игры=400"
                                                << violation("игры", 4, "2.5");
    QTest::newRow("name escaped") << R"({"R&D <x>": {"limit_min": 1}})" << "R&D <x>=200"
                                  << violation("R&amp;D &lt;x&gt;", 2, "1");
    QTest::newRow("no limits") << R"({})" << "игры=9000" << kNoViolations;
}

void TestReportRows::violations_of_a_day()
{
    QFETCH(QString, limits);
    QFETCH(QString, spent);
    QFETCH(QString, expected);
    ReportFixture f;
    f.config->set_category_limits(json::parse(limits.toStdString()));
    PeriodStats stats;
    stats.category_stats = totals(spent);
    QCOMPARE(ReportRows(*f.context)._violations_rows_html(stats, QStringLiteral("2025-03-12")), expected);
}

void TestReportRows::violations_of_a_period()
{
    ReportFixture f;
    auto session = [](const QString &start, std::int64_t seconds, const QString &category) {
        return unproductive_session(start, seconds, category);
    };
    store_sessions(f.db(), {
                               // Monday: games twice (61.9 min over), then social media (5 min over).
                               session("2025-03-10T10:00:00", 3600, "игры"),
                               session("2025-03-10T12:00:00", 3714, "игры"),
                               session("2025-03-10T15:45:00", 900, "соцсети"),
                               session("2025-03-10T16:00:00", 300, "разработка"),
                               // Tuesday: games 6 min over; social media over, but not a day of its limit.
                               session("2025-03-11T10:00:00", 4000, "игры"),
                               session("2025-03-11T11:30:00", 900, "соцсети"),
                               // Wednesday: nothing over.
                               session("2025-03-12T10:00:00", 3000, "игры"),
                           });
    f.config->set_category_limits(json::parse(R"({
        "игры": {"limit_min": 60},
        "соцсети": {"limit_min": 10, "days": [0], "all_day": false, "start_time": "09:00", "end_time": "10:00"},
        "разработка": {"limit_min": 1, "days": [3]}
    })"));
    const ReportRows rows(*f.context);
    // Days in ascending order; within a day the category of the latest session first.
    QCOMPARE(rows._weekly_violations_html(QStringLiteral("2025-03-06"), QStringLiteral("2025-03-12")),
             period_violation("10.03", "соцсети", 5) + period_violation("10.03", "игры", 61)
                 + period_violation("11.03", "игры", 6));
    const QString none = QStringLiteral("<tr><td colspan='3' style='text-align:center;color:#059669;"
                                        "font-weight:bold'>Нарушений нет 🎉</td></tr>");
    QCOMPARE(rows._weekly_violations_html(QStringLiteral("2025-03-12"), QStringLiteral("2025-03-12")), none);
    f.config->set_category_limits(json::object());
    QCOMPARE(rows._weekly_violations_html(QStringLiteral("2025-03-06"), QStringLiteral("2025-03-12")), none);
}

QTEST_MAIN(TestReportRows)
#include "test_report_rows.moc"
