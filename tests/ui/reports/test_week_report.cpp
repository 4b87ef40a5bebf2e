// The week report over real storage: the day blocks (their order, the
// pictures and their captions, the empty days), the preview's document of
// an empty and of a busy week, a week heavier than one journal read, the
// header's button with both saves (the HTML read back as bytes, the PDF with
// poppler's tools), failed saves, the write buffer, and the PDF's own
// document (trend, focus grade, the daily rows of the week opened, the
// tables). With TEMPOVIA_SHOTS_DIR set, the preview in both looks and the
// PDF are kept there.
#include "core/data_manager.h"
#include "core/storage/stats_store.h"
#include "support/analytics_fixture.h"
#include "support/query_fixture.h"
#include "support/report_fixture.h"
#include "support/report_saving.h"
#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "support/storage_support.h"
#include "support/test_files.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/reports/report_images.h"
#include "ui/reports/week_report.h"
#include "utils/config_manager.h"

#include <nlohmann/json.hpp>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using json = nlohmann::ordered_json;
using namespace report_probe;

namespace {

const QString kTaskTitle = QStringLiteral("Релиз <2.0> & после");
const QString kProject = QStringLiteral("Tempovia & Co");

struct DayBlock
{
    QString name, date, content;
};

// The seven day tables of a document, in order.
std::vector<DayBlock> day_blocks(const QString &html)
{
    static const QRegularExpression block(QStringLiteral(
        "<table border='0' cellpadding='0' cellspacing='0' width='100%' style='margin-bottom: 20px; border-bottom: 1px "
        "dashed #e2e8f0; padding-bottom: 10px;'><tr><td width='10%' valign='top' style='font-size: 11pt; color: "
        "#1e293b; padding-top: 2px;'><b>(..)</b><br><span style='font-size: 9pt; color: #64748b;'>(\\d\\d\\.\\d\\d)"
        "</span></td><td width='90%' valign='top'>(.*?)</td></tr></table>"));
    std::vector<DayBlock> out;
    for (auto it = block.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(1), m.captured(2), m.captured(3)});
    }
    return out;
}

// The Base64 texts of the pictures in `html`, with their widths.
QStringList pictures(const QString &html, QList<int> *widths = nullptr)
{
    static const QRegularExpression img(QStringLiteral("<img src='data:image/png;base64,([^']*)' width='(\\d+)'>"));
    QStringList out;
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out << m.captured(1);
        if (widths)
            *widths << m.captured(2).toInt();
    }
    return out;
}

const QString kNoActivity =
    QStringLiteral("<div style='color: #94a3b8; font-size: 10pt; padding: 10px;'>Нет активности</div>");
const QString kCaption =
    QStringLiteral("<div style='margin-top: 8px; margin-bottom: 2px; font-size: 10pt; font-weight: bold; "
                   "color: #475569;'>");
const QString kNoViolations = QStringLiteral("<tr><td colspan='3' style='text-align:center;color:#059669;"
                                             "font-weight:bold'>Нарушений нет 🎉</td></tr>");

StoredSession with_project(StoredSession s, const QString &project, std::optional<std::int64_t> task = std::nullopt)
{
    s.project = project;
    s.task_id = task;
    return s;
}

// A week up to Wednesday 12 March: a full Thursday (two projects, a bound
// task, games over their limit), a Friday without project or task, an
// empty weekend, a Monday over the games limit, a session from Monday night
// into Tuesday and two rows the pictures cannot use, a short Wednesday; and
// two productive hours in the week before.
void seed_week(ReportFixture &f)
{
    StoredTask task;
    task.title = kTaskTitle;
    task.status = QStringLiteral("in_progress");
    task.estimate_sec = 4 * 3600;
    task.project = kProject;
    const std::int64_t task_id = store_task(f.db(), task);
    const auto ids = store_sessions(
        f.db(), {productive_session("2025-03-03T10:00:00", 7200),
                 with_project(productive_session("2025-03-06T09:00:00", 7200), kProject, task_id),
                 with_project(productive_session("2025-03-06T11:30:00", 5400, "работа_офис"), "Отчётность"),
                 unproductive_session("2025-03-06T14:00:00", 3600, "игры"),
                 unproductive_session("2025-03-07T10:00:00", 1800, "соцсети"),
                 with_project(productive_session("2025-03-10T09:00:00", 3600), kProject),
                 unproductive_session("2025-03-10T15:00:00", 2400, "игры"),
                 with_project(productive_session("2025-03-10T23:30:00", 3600), kProject),
                 productive_session("2025-03-11T10:00:00", 600), productive_session("2025-03-11T11:00:00", 600),
                 productive_session("2025-03-12T09:00:00", 3600)});
    // A NULL and a text duration: left out of Tuesday's pictures.
    exec_sql(f.db(), QStringLiteral("UPDATE activities SET duration = NULL WHERE id = %1; "
                                    "UPDATE activities SET duration = 'долго' WHERE id = %2")
                         .arg(ids[8])
                         .arg(ids[9]));
    f.config->set_category_limits(json::parse(R"({"игры": {"limit_min": 30}, "разработка": {"limit_min": 600}})"));
    f.config->set_deep_work_categories(json::array({"разработка"}));
}

// The window at 18:00 of Monday 10 March.
std::unique_ptr<ShellWindow> report_window(bool dark = false)
{
    return report_saving::report_window(QDate(2025, 3, 10), dark);
}

// Clicks the header's week report button and waits for its preview, which
// `play` is handed; false when none opened.
bool open_week_report(ShellWindow &w, std::function<void(QDialog &)> play)
{
    bool seen = false;
    w.script().answer_dialog([&seen, play](QDialog &dialog) -> std::optional<int> {
        seen = true;
        play(dialog);
        return QDialog::Accepted;
    });
    QTest::mouseClick(w.header_button(QStringLiteral("btn_weekly_report")), Qt::LeftButton);
    return QTest::qWaitFor([&] { return seen; }, 60000);
}

} // namespace

class TestWeekReport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void day_blocks_run_oldest_first_data();
    void day_blocks_run_oldest_first();
    void day_pictures();
    void empty_week_document();
    void busy_week_document();
    void heavy_week_counted_whole();
    void report_button_saves_html_and_pdf();
    void failed_save_warns_data();
    void failed_save_warns();
    void counts_finished_sessions_not_the_running_one();
    void pdf_trend_and_focus_grade_data();
    void pdf_trend_and_focus_grade();
    void pdf_tables_of_the_week_opened();
    void pdf_redraws_the_days_that_changed();
    void preview_in_both_looks_data();
    void preview_in_both_looks();
};

void TestWeekReport::day_blocks_run_oldest_first_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("dates");
    QTest::newRow("a Wednesday") << QDate(2025, 3, 12) << QStringList{"Чт", "Пт", "Сб", "Вс", "Пн", "Вт", "Ср"}
                                 << QStringList{"06.03", "07.03", "08.03", "09.03", "10.03", "11.03", "12.03"};
    QTest::newRow("a Sunday, across a month") << QDate(2025, 3, 2)
                                              << QStringList{"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"}
                                              << QStringList{"24.02", "25.02", "26.02", "27.02", "28.02", "01.03",
                                                             "02.03"};
}

void TestWeekReport::day_blocks_run_oldest_first()
{
    QFETCH(QDate, today);
    QFETCH(QStringList, names);
    QFETCH(QStringList, dates);
    ReportFixture f(today);
    const WeekReport::Content report = WeekReport(*f.context).build();
    QCOMPARE(report.data.period.end_str, today.toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(report.data.period.start_str, today.addDays(-6).toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(report.data.period.start_date.time(), QTime(17, 30));
    const std::vector<DayBlock> blocks = day_blocks(report.html);
    QCOMPARE(blocks.size(), std::size_t(7));
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(blocks[std::size_t(i)].name, names[i]);
        QCOMPARE(blocks[std::size_t(i)].date, dates[i]);
        QCOMPARE(blocks[std::size_t(i)].content, kNoActivity);
    }
}

void TestWeekReport::day_pictures()
{
    ReportFixture f;
    seed_week(f);
    const WeekReport report(*f.context);
    const WeekReport::Content c = report.build();
    const std::vector<DayBlock> blocks = day_blocks(c.html);
    QCOMPARE(blocks.size(), std::size_t(7));

    // Thursday: the activity strip, then the projects and the task, each
    // under its caption, all 650 wide.
    QList<int> widths;
    const QStringList thursday = pictures(blocks[0].content, &widths);
    QCOMPARE(widths, (QList<int>{650, 650, 650}));
    QCOMPARE(blocks[0].content, QStringLiteral("<img src='data:image/png;base64,") + thursday[0]
                                    + QStringLiteral("' width='650'><br>") + kCaption
                                    + QStringLiteral("Проекты:</div><img src='data:image/png;base64,") + thursday[1]
                                    + QStringLiteral("' width='650'><br>") + kCaption
                                    + QStringLiteral("Задачи:</div><img src='data:image/png;base64,") + thursday[2]
                                    + QStringLiteral("' width='650'>"));
    QCOMPARE(decoded(thursday[0]).size(), QSize(1000, 80));
    QCOMPARE(decoded(thursday[1]).size(), QSize(1000, 2 * 30 + 40)); // two projects
    QCOMPARE(decoded(thursday[2]).size(), QSize(1000, 80));          // one task
    // The pictures are those of the day's journal, newest first.
    const ReportImages images(*f.context);
    QCOMPARE(thursday[0], images._generate_timeline_base64(c.data.days[0]));
    QCOMPARE(c.data.days[0].size(), std::size_t(3));
    QCOMPARE(c.data.days[0].front().category, QStringLiteral("игры"));
    QCOMPARE(c.data.days[0].back().task_title, kTaskTitle);

    // Friday: neither project nor task, the strip alone. The weekend: nothing.
    QCOMPARE(pictures(blocks[1].content).size(), 1);
    QVERIFY(!blocks[1].content.contains(QStringLiteral("Проекты:")) && !blocks[1].content.contains("Задачи:"));
    QCOMPARE(blocks[2].content, kNoActivity);
    QCOMPARE(blocks[3].content, kNoActivity);

    // Tuesday: the session from Monday night, starting on Monday; the rows
    // with a NULL and a text duration are not drawn.
    const std::vector<TimelineEntry> &tuesday = c.data.days[5];
    QCOMPARE(tuesday.size(), std::size_t(1));
    QCOMPARE(tuesday[0].start_time.to_iso(), QStringLiteral("2025-03-10T23:30:00"));
    QCOMPARE(tuesday[0].end_time.to_iso(), QStringLiteral("2025-03-11T00:30:00"));
    QCOMPARE(pictures(blocks[5].content).size(), 2); // the strip and its project
    QCOMPARE(c.data.days[4].size(), std::size_t(2));  // Monday has its own two
}

void TestWeekReport::empty_week_document()
{
    ReportFixture f;
    const WeekReport::Content c = WeekReport(*f.context).build();
    const QString &html = c.html;
    QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>")));
    QVERIFY(html.trimmed().endsWith(QStringLiteral("</body></html>")));
    const QStringList rules = {
        "body{font-family:'Segoe UI',Arial,sans-serif;color:#1e293b;background:#fff;margin:0;padding:20px}",
        ".header{border-bottom:2px solid #e2e8f0;padding-bottom:10px;margin-bottom:20px}",
        ".title{color:#4f46e5;font-size:26px;font-weight:bold;margin:0}",
        ".summary-table{width:100%;border-collapse:separate;border-spacing:10px 0;margin-bottom:30px;margin-left:-10px}",
        ".card{background:#f8fafc;border:1px solid #e2e8f0;padding:15px;text-align:center}",
        ".card-title{color:#64748b;font-size:11px;text-transform:uppercase}",
        ".card-value{font-size:24px;font-weight:bold;margin-top:8px}",
        ".text-green{color:#059669}", ".text-red{color:#dc2626}", ".text-blue{color:#2563eb}",
        ".text-orange{color:#d97706}",
        "h2{color:#334155;font-size:16px;margin-top:25px;border-bottom:1px solid #e2e8f0;padding-bottom:5px}",
        ".data-table{width:100%;border-collapse:collapse;margin-bottom:20px}",
        ".data-table th{background:#f1f5f9;color:#475569;padding:10px;text-align:left;font-size:12px;"
        "text-transform:uppercase;border-bottom:2px solid #cbd5e1}",
        ".data-table td{padding:10px;border-bottom:1px solid #e2e8f0;font-size:13px}",
        ".footer{margin-top:40px;text-align:center;color:#94a3b8;font-size:11px}"};
    const QString style = html.section(QStringLiteral("<style>"), 1).section(QStringLiteral("</style>"), 0, 0);
    QCOMPARE(style.split('\n', Qt::SkipEmptyParts), rules);

    QVERIFY(html.contains(QStringLiteral("<div class=\"header\"><div class=\"title\">Tempovia</div>"
                                         "<div style=\"color:#64748b;font-size:14px;margin-top:5px\">"
                                         "Еженедельный отчёт: 06.03.2025 — 12.03.2025</div></div>")));
    const QString second = QStringLiteral("class=\"card-value\" style=\"color:%1\"");
    QCOMPARE(cards(html), (QStringList{"Продуктивно|class=\"card-value text-green\"|0.0ч",
                                       "Отвлечения|class=\"card-value text-red\"|0.0ч",
                                       "Всего за ПК|class=\"card-value text-blue\"|0.0ч",
                                       "Средний КПД|class=\"card-value text-orange\"|0%",
                                       "Глубокая работа|" + second.arg("#6366f1") + "|0.0ч",
                                       "Переключений|" + second.arg("#ef4444") + "|0",
                                       "Ср. фокус|" + second.arg("#0ea5e9") + "|0м"}));
    QVERIFY(html.contains(QStringLiteral("<td class=\"card\" style=\"border-top:10px solid transparent\"></td>")));

    // Of the numbered sections only the third, then the seven empty days.
    QCOMPARE(html.count(QStringLiteral("<h2>")), 6);
    QVERIFY(html.contains(QStringLiteral("<h2>3. Паттерны работы (Таймлайн за неделю)</h2>")));
    QVERIFY(!html.contains(QStringLiteral("<img")));
    QCOMPARE(html.count(kNoActivity), 7);

    const std::vector<Section> found = sections(html);
    const std::pair<QString, QString> expected[] = {
        {"🎯 Работа по задачам", "<th>Задача</th><th style=\"text-align:center\">Статус</th>"
                                 "<th style=\"text-align:right\">Потрачено</th>"},
        {"📁 Проекты", "<th>Проект</th><th style=\"text-align:right\">Время</th>"},
        {"📊 Топ категорий", "<th>Категория</th><th style=\"text-align:right\">Время</th><th colspan=\"2\">Доля</th>"},
        {"💻 Топ приложений", "<th>Приложение</th><th style=\"text-align:right\">Время</th>"},
        {"⚠️ Нарушения лимитов", "<th>Дата</th><th>Категория</th><th>Статус</th>"}};
    const QString bodies[] = {
        "<tr><td colspan='3' style='text-align:center;color:#94a3b8'>Нет данных по задачам</td></tr>",
        "<tr><td colspan='2' style='text-align:center;color:#94a3b8'>Нет проектов</td></tr>", "", "", kNoViolations};
    QCOMPARE(found.size(), std::size_t(5));
    for (std::size_t i = 0; i < found.size(); ++i) {
        QCOMPARE(found[i].heading, expected[i].first);
        QCOMPARE(found[i].header, expected[i].second);
        QCOMPARE(found[i].body.trimmed(), bodies[i]);
    }
    // The moment the report was opened; the line break shows as a blank.
    QVERIFY(html.contains(QStringLiteral("<div class=\"footer\">Сгенерировано 12.03.2025 в 17:30\n· Tempovia</div>")));
}

void TestWeekReport::busy_week_document()
{
    ReportFixture f;
    seed_week(f);
    const WeekReport::Content c = WeekReport(*f.context).build();
    // 7200 + 5400 + 3600 + 3600 + 3600 s productive (the NULL and text
    // durations count 0), 3600 + 1800 + 2400 s other.
    QCOMPARE(c.data.stats.productive_sec, std::int64_t(7200 + 5400 + 3600 + 3600 + 3600));
    const QStringList values = cards(c.html);
    QCOMPARE(values.at(0), QStringLiteral("Продуктивно|class=\"card-value text-green\"|6.5ч"));
    QCOMPARE(values.at(1), QStringLiteral("Отвлечения|class=\"card-value text-red\"|2.2ч"));
    QCOMPARE(values.at(3), QStringLiteral("Средний КПД|class=\"card-value text-orange\"|75%"));
    QCOMPARE(values.at(5).section('|', 2), QString::number(c.data.adv.context_switches));

    const std::vector<Section> found = sections(c.html);
    QCOMPARE(found.size(), std::size_t(5));
    QVERIFY2(found[0].body.contains(QStringLiteral("<b>Релиз &lt;2.0&gt; &amp; после</b><br><span "
                                                   "style='font-size:10px;color:#3b82f6'>📁 Tempovia &amp; Co</span>")),
             qPrintable(found[0].body));
    QVERIFY(found[1].body.startsWith(QStringLiteral("<tr><td><b>Tempovia &amp; Co</b></td>")));
    QVERIFY(found[2].body.startsWith(QStringLiteral("<tr><td>разработка</td>")));
    // Games over their limit on Thursday and on Monday, in date order.
    QCOMPARE(found[4].body.trimmed(),
             QStringLiteral("<tr><td>06.03</td><td>игры</td><td style='color:#dc2626'>Превышен на 30 мин</td></tr>"
                            "<tr><td>10.03</td><td>игры</td><td style='color:#dc2626'>Превышен на 10 мин</td></tr>"));
    // The text shown in the preview keeps the names as written.
    QTextEdit preview;
    preview.setHtml(c.html);
    QVERIFY(preview.toPlainText().contains(kTaskTitle));
    QVERIFY(preview.toPlainText().contains(QStringLiteral("📁 ") + kProject));
}

void TestWeekReport::heavy_week_counted_whole()
{
    ReportFixture f;
    // Games over their limit on Thursday, then 10,200 short sessions on
    // Tuesday and Wednesday: more than one journal read holds.
    std::vector<StoredSession> sessions{unproductive_session("2025-03-06T10:00:00", 3600, "игры")};
    for (int i = 0; i < 10'200; ++i) {
        const QDate day = i < 5'100 ? QDate(2025, 3, 11) : QDate(2025, 3, 12);
        sessions.push_back(productive_session(
            LocalDateTime(day, QTime(0, 0, 1), 0).add_secs((i % 5'100) * 16.0).to_iso(), 10, "разработка"));
    }
    store_sessions(f.db(), sessions);
    f.config->set_category_limits(json::parse(R"({"игры": {"limit_min": 30}})"));
    const WeekReport::Content c = WeekReport(*f.context).build();
    QCOMPARE(c.data.stats.total_sec, std::int64_t(3600 + 102'000));
    const std::vector<Section> found = sections(c.html);
    QCOMPARE(found.size(), std::size_t(5));
    QCOMPARE(found[4].body.trimmed(),
             QStringLiteral("<tr><td>06.03</td><td>игры</td><td style='color:#dc2626'>Превышен на 30 мин</td></tr>"));
    const std::vector<DayBlock> blocks = day_blocks(c.html);
    QCOMPARE(pictures(blocks[0].content).size(), 1);
    QCOMPARE(c.data.days[5].size(), std::size_t(5'100));
    QCOMPARE(c.data.days[6].size(), std::size_t(5'100));
}

void TestWeekReport::report_button_saves_html_and_pdf()
{
    auto w = report_window();
    seed_month(*w->storage, QDate(2025, 3, 10));
    w->config->set_category_limits(json::parse(R"({"развлечения": {"limit_min": 20}})"));
    QTemporaryDir folder;
    const QString html_path = folder.filePath(QStringLiteral("неделя.html"));
    const QString pdf_path = folder.filePath(QStringLiteral("неделя.pdf"));
    ScriptedPrompter &script = w->script();
    script.answer_file(html_path);
    script.answer_file(QString()); // a cancelled HTML chooser
    script.answer_file(QString()); // a cancelled PDF chooser
    script.answer_file(pdf_path);
    script.answer_button(QMessageBox::Ok);
    const WeekReport::Content expected = WeekReport(*w->context).build();
    QPointer<QDialog> preview;
    QString title;
    QWidget *parent = nullptr;
    const QWidget *shown_dialog = nullptr;
    report_saving::PreviewPlay play;
    // A second click while the first report is being made adds nothing.
    w->window->show_weekly_report();
    QVERIFY(open_week_report(*w, [&](QDialog &dialog) {
        preview = &dialog;
        shown_dialog = &dialog;
        title = dialog.windowTitle();
        parent = dialog.parentWidget();
        play = report_saving::save_twice_each(dialog);
    }));
    QVERIFY(play.open_throughout);
    QCOMPARE(title, QStringLiteral("Отчёт за неделю"));
    QCOMPARE(parent, w->window.get());
    QVERIFY(play.shown_text.contains(QStringLiteral("Еженедельный отчёт: 04.03.2025 — 10.03.2025")));
    QCOMPARE(script.unanswered, QStringList());

    report_saving::check_choosers(script, QStringLiteral("Сохранить"), QStringLiteral("weekly_2025-03-10.html"),
                                  QStringLiteral("Executive_Weekly_2025-03-10.pdf"), shown_dialog);
    report_saving::check_success_box(script, QStringLiteral("Еженедельный PDF успешно сохранён!"), w->window.get());
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(w->log_lines().filter(QStringLiteral("сохранён")),
             (QStringList{"Отчёт недели сохранён: " + html_path, "PDF недели сохранён: " + pdf_path}));
    // Closed, the preview is deleted; the second click opened none.
    QTest::qWait(200);
    QVERIFY(preview.isNull());
    QCOMPARE(script.asked_of(QStringLiteral("dialog")).size(), std::size_t(1));

    // The HTML: the document shown, as UTF-8 without a byte-order mark.
    keep_file(html_path, QStringLiteral("week_report.html"));
    const QByteArray bytes = read_bytes(html_path);
    QVERIFY(bytes.startsWith("<!DOCTYPE html>"));
    QCOMPARE(QString::fromUtf8(bytes), expected.html);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary file left

    // The PDF: A4 pages, the two charts and every timeline of the week, the
    // headings and the footer.
    keep_file(pdf_path, QStringLiteral("week_report.pdf"));
    const int pages = a4_pages(pdf_path);
    QVERIFY2(pages >= 4 && pages <= 12, qPrintable(QString::number(pages)));
    const WeekReport::Period &p = expected.data.period;
    const WeekReport::Figures &fig = expected.figures;
    const QString pdf_html = WeekReport(*w->context)._weekly_pdf_html(
        p.start_date, p.end_date, p.start_str, p.end_str, expected.data.stats, expected.data.adv,
        expected.data.task_stats, fig.prod_h, fig.unprod_h, fig.total_h, fig.eff, fig.dw_h, fig.switches,
        fig.avg_focus_m);
    const int drawn = int(pictures(pdf_html).size());
    QVERIFY(drawn >= 2 + 3 * 4);
    // A picture across a page break is drawn on both pages.
    const int printed = int(pdf_images(pdf_path).size());
    QVERIFY2(printed >= drawn && printed < drawn + pages, qPrintable(QStringLiteral("%1 of %2").arg(printed).arg(drawn)));
    const QString text = pdf_text(pdf_path);
    for (const char *heading :
         {"Детальный еженедельный отчёт", "Период: 04.03.2025 — 10.03.2025", "1. Сводные показатели", "2. Инсайты",
          "3. Паттерны работы (Таймлайн за неделю)", "4. Глубокая работа", "5. Динамика по дням",
          "6. Работа по задачам", "7. Проекты", "8. Топ категорий", "9. Топ приложений", "10. Нарушения лимитов",
          "Документ сгенерирован автоматически."})
        QVERIFY2(text.contains(QString::fromUtf8(heading)), heading);
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Индекс фокуса: [A-D] \\((Отлично|Хорошо|"
                                                            "Удовлетворительно|Тревожно)\\)"))));
    QVERIFY(text.contains(QStringLiteral("Среднее переключение раз в")));
    QVERIFY(text.contains(QStringLiteral("2025-03-10 (Пн)")));
    QVERIFY(text.contains(QStringLiteral("Релиз 2.0")));
}

void TestWeekReport::failed_save_warns_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::newRow("HTML") << false;
    QTest::newRow("PDF") << true;
}

void TestWeekReport::failed_save_warns()
{
    QFETCH(bool, pdf);
    auto w = report_window();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("нет/такой/папки/weekly") + (pdf ? ".pdf" : ".html"));
    ScriptedPrompter &script = w->script();
    script.answer_file(path);
    script.answer_button(QMessageBox::Ok);
    bool still_open = false;
    QVERIFY(open_week_report(*w, [&](QDialog &dialog) {
        dialog.open();
        QTest::mouseClick(report_saving::button(dialog, pdf ? "btn_pdf" : "btn_html"), Qt::LeftButton);
        still_open = dialog.isVisible();
    }));
    QVERIFY(still_open);
    report_saving::check_failed_save(*w, path);
}

void TestWeekReport::counts_finished_sessions_not_the_running_one()
{
    auto w = report_window();
    // A finished session waits in the write buffer; another is running.
    report_saving::buffer_one_and_run_one(*w);
    if (QTest::currentTestFailed())
        return;
    QString shown;
    QVERIFY(open_week_report(*w, [&](QDialog &dialog) { shown = dialog.findChild<QTextEdit *>()->toPlainText(); }));
    QCOMPARE(w->storage->buffered_count(), std::size_t(0));
    QVERIFY2(shown.contains(QStringLiteral("Всего за ПК\n0.5ч")), qPrintable(shown.left(400)));
    // Drawn on Monday, the last day block.
    const QString monday = shown.section(QStringLiteral("\n10.03\n"), 1).section(QStringLiteral("Работа по задачам"), 0, 0);
    QVERIFY2(!monday.contains(QStringLiteral("Нет активности")), qPrintable(monday));
    w->engine->stop_tracking();
}

void TestWeekReport::pdf_trend_and_focus_grade_data()
{
    QTest::addColumn<qint64>("week_sec");
    QTest::addColumn<qint64>("previous_sec");
    QTest::addColumn<qint64>("avg_focus_m");
    QTest::addColumn<QString>("trend");
    QTest::addColumn<QString>("grade");
    const QString up = QStringLiteral("<br><span style='font-size:10pt;color:#059669'>+%1% к прошлой нед.</span>");
    const QString down = QStringLiteral("<br><span style='font-size:10pt;color:#dc2626'>%1% к прошлой нед.</span>");
    QTest::newRow("no productive time the week before, 25 min")
        << qint64(3600) << qint64(0) << qint64(25) << QString() << "#059669'>A (Отлично)";
    QTest::newRow("the same as the week before, 24 min")
        << qint64(3600) << qint64(3600) << qint64(24) << up.arg("0.0") << "#2563eb'>B (Хорошо)";
    QTest::newRow("a fall of 12.34 %, 15 min")
        << qint64(8766) << qint64(10000) << qint64(15) << down.arg("-12.3") << "#2563eb'>B (Хорошо)";
    QTest::newRow("a rise, 14 min") << qint64(9000) << qint64(7200) << qint64(14) << up.arg("25.0")
                                    << "#d97706'>C (Удовлетворительно)";
    QTest::newRow("none this week, 5 min") << qint64(0) << qint64(7200) << qint64(5) << down.arg("-100.0")
                                           << "#d97706'>C (Удовлетворительно)";
    QTest::newRow("4 min") << qint64(60) << qint64(0) << qint64(4) << QString() << "#dc2626'>D (Тревожно)";
}

void TestWeekReport::pdf_trend_and_focus_grade()
{
    QFETCH(qint64, week_sec);
    QFETCH(qint64, previous_sec);
    QFETCH(qint64, avg_focus_m);
    QFETCH(QString, trend);
    QFETCH(QString, grade);
    ReportFixture f;
    // The week before: 27 February to 5 March; a session on 6 March is this week's.
    if (previous_sec > 0)
        store_sessions(f.db(), {productive_session("2025-02-27T00:00:00", previous_sec / 2),
                                productive_session("2025-03-05T10:00:00", previous_sec - previous_sec / 2),
                                productive_session("2025-03-06T10:00:00", 600)});
    const WeekReport::Period p = WeekReport::period_ending(LocalDateTime(QDate(2025, 3, 12), QTime(17, 30), 0));
    const QString html = WeekReport(*f.context)._weekly_pdf_html(
        p.start_date, p.end_date, p.start_str, p.end_str, PeriodStats{}, AdvancedMetrics{}, {}, week_sec / 3600.0, 0,
        week_sec / 3600.0, 100, 0, 3, avg_focus_m);
    const QString cell = html.section(QStringLiteral("Продуктивно<br>"), 1).section(QStringLiteral("</td>"), 0, 0);
    QCOMPARE(cell.section(QStringLiteral("</span>"), 1), trend);
    QVERIFY2(html.contains(QStringLiteral("<b>Индекс фокуса: <span style='color:") + grade + "</span></b>"),
             qPrintable(html.section("Индекс", 1, 1).left(200)));
    QVERIFY(html.contains(QStringLiteral("<br>Среднее переключение раз в ") + QString::number(avg_focus_m)
                          + QStringLiteral(" мин.</p>")));
    QVERIFY(html.contains(QStringLiteral("<td align='right'><b>") + QString::number(avg_focus_m)
                          + QStringLiteral(" мин</b></td>")));
    QVERIFY(html.contains(QStringLiteral("<span style='color:#ef4444;font-weight:bold'>3 раз</span>")));
}

void TestWeekReport::pdf_tables_of_the_week_opened()
{
    ReportFixture f;
    seed_week(f);
    const WeekReport::Content c = WeekReport(*f.context).build();
    // Saved two days later: the daily table and its chart keep the week opened.
    f.storage->set_reference_date(QDate(2025, 3, 14));
    f.fakes.clock.advance(2 * 86400);
    PeriodStats stats = c.data.stats;
    for (int i = 0; i < 25; ++i) {
        stats.category_stats.emplace_back(QStringLiteral("к%1").arg(i), 100 + i);
        stats.project_stats.emplace_back(QStringLiteral("п%1").arg(i), 100 + i);
    }
    stats.category_stats.emplace_back(QStringLiteral("R&D <x>"), 50000);
    stats.top_apps.clear();
    const WeekReport report(*f.context);
    const WeekReport::Period &p = c.data.period;
    const WeekReport::Figures &fig = c.figures;
    QString html = report._weekly_pdf_html(p.start_date, p.end_date, p.start_str, p.end_str, stats, c.data.adv,
                                           c.data.task_stats, fig.prod_h, fig.unprod_h, fig.total_h, fig.eff,
                                           fig.dw_h, fig.switches, fig.avg_focus_m);
    QVERIFY(html.contains(QStringLiteral("<h1>Детальный еженедельный отчёт</h1><p><b>Период:</b> "
                                         "06.03.2025 — 12.03.2025</p>")));
    // Thursday 6 March (2 h of work and 1.5 h of office work, 1 h of games) to Wednesday 12 March.
    const QString daily = html.section(QStringLiteral("<h2>5. Динамика по дням</h2>"), 1).section("</table>", 0, 0);
    QCOMPARE(daily.count(QStringLiteral("<tr><td>")), 7);
    QVERIFY2(daily.contains(QStringLiteral("<tr><td>2025-03-06 (Чт)</td><td align='right'>4.5 ч</td>"
                                           "<td align='right' style='color:#059669'><b>3.5 ч</b></td>"
                                           "<td align='right' style='color:#dc2626'>1.0 ч</td>"
                                           "<td align='right'><b>78%</b></td></tr>")),
             qPrintable(daily));
    QVERIFY(daily.contains(QStringLiteral("<tr><td>2025-03-08 (Сб)</td><td align='right'>0.0 ч</td>")));
    QVERIFY(daily.contains(QStringLiteral("<b>0%</b></td></tr><tr><td>2025-03-09 (Вс)</td>")));
    QVERIFY(daily.endsWith(QStringLiteral("<tr><td>2025-03-12 (Ср)</td><td align='right'>1.0 ч</td>"
                                          "<td align='right' style='color:#059669'><b>1.0 ч</b></td>"
                                          "<td align='right' style='color:#dc2626'>0.0 ч</td>"
                                          "<td align='right'><b>100%</b></td></tr>")));
    // The bar chart, two line breaks and the pie under it.
    QVERIFY(html.contains(QRegularExpression(QStringLiteral(
        "</table><div align='center' style='margin:20px'><img src='data:image/png;base64,[^']+' width='700'><br><br>"
        "<img src='data:image/png;base64,[^']+' width='700'></div><h2>6\\. Работа по задачам</h2>"))));

    // Twenty categories, the largest first, names escaped; every project.
    const QString categories = html.section(QStringLiteral("<h2>8. Топ категорий</h2>"), 1).section("</table>", 0, 0);
    QCOMPARE(categories.count(QStringLiteral("<tr><td>")), 20);
    QVERIFY(categories.contains(QStringLiteral("<tr><td>R&amp;D &lt;x&gt;</td><td align='right'><b>13ч 53м</b></td>"
                                               "</tr><tr><td>разработка</td>")));
    const QString projects = html.section(QStringLiteral("<h2>7. Проекты</h2>"), 1).section("</table>", 0, 0);
    QCOMPARE(projects.count(QStringLiteral("<tr><td><b>")), int(c.data.stats.project_stats.size()) + 25);
    QVERIFY(projects.contains(QStringLiteral("<tr><td><b>Tempovia &amp; Co</b></td>")));
    // No applications: the header row alone.
    const QString apps = html.section(QStringLiteral("<h2>9. Топ приложений</h2>"), 1).section("</table>", 0, 0);
    QCOMPARE(apps.count(QStringLiteral("<tr>")), 1);
    const QString violations = html.section(QStringLiteral("<h2>10. Нарушения лимитов</h2>"), 1);
    QVERIFY(violations.startsWith(QStringLiteral("<table border='1' cellpadding='8' bordercolor='#cbd5e1' width='100%'><tr>"
                                                 "<th width='20%'>Дата</th><th width='30%'>Категория</th><th>Статус</th>"
                                                 "</tr><tr><td>06.03</td><td>игры</td>")));
    // The week's day blocks, as in the preview.
    QCOMPARE(day_blocks(html).size(), std::size_t(7));
    QCOMPARE(pictures(day_blocks(html)[0].content).size(), 3);
    QVERIFY(html.endsWith(QStringLiteral("<div style='text-align:center;font-size:9pt;color:#94a3b8;margin-top:40px'>"
                                         "Документ сгенерирован автоматически.</div></body></html>")));

    // Without charts, the block under the daily table holds its line breaks alone.
    ReportImages::CHARTS_AVAILABLE = false;
    html = report._weekly_pdf_html(p.start_date, p.end_date, p.start_str, p.end_str, PeriodStats{}, c.data.adv, {}, 0,
                                   0, 0, 0, 0, 0, 0);
    ReportImages::CHARTS_AVAILABLE = true;
    QVERIFY(html.contains(QStringLiteral("<div align='center' style='margin:20px'><br><br></div>")));
    QVERIFY(html.contains(QStringLiteral("<h2>7. Проекты</h2><table border='1' cellpadding='8' bordercolor='#cbd5e1' width='100%'>"
                                         "<tr><th width='70%'>Проект</th><th width='30%' align='right'>Время</th>"
                                         "</tr><tr><td colspan='2' align='center'>Нет данных</td></tr></table>")));
}

void TestWeekReport::pdf_redraws_the_days_that_changed()
{
    ReportFixture f;
    seed_week(f);
    const WeekReport report(*f.context);
    const WeekReport::Content c = report.build();
    // Saved later the same day, after another session on Wednesday.
    store_sessions(f.db(), {unproductive_session("2025-03-12T12:00:00", 1800, "игры")});
    const WeekReport::Period &p = c.data.period;
    const WeekReport::Figures &fig = c.figures;
    const QString html = report._weekly_pdf_html(p.start_date, p.end_date, p.start_str, p.end_str, c.data.stats,
                                                 c.data.adv, c.data.task_stats, fig.prod_h, fig.unprod_h,
                                                 fig.total_h, fig.eff, fig.dw_h, fig.switches, fig.avg_focus_m);
    const std::vector<DayBlock> shown = day_blocks(c.html);
    const std::vector<DayBlock> printed = day_blocks(html);
    QCOMPARE(printed.size(), std::size_t(7));
    for (int i = 0; i < 6; ++i)
        QCOMPARE(printed[std::size_t(i)].content, shown[std::size_t(i)].content);
    const WeekReport::WeekDays now = WeekReport::read_days(&f.storage->stats(), p.start_date);
    QCOMPARE(now[6].size(), std::size_t(2));
    QCOMPARE(pictures(printed[6].content).at(0), ReportImages(*f.context)._generate_timeline_base64(now[6]));
    QVERIFY(pictures(printed[6].content).at(0) != pictures(shown[6].content).at(0));
}

void TestWeekReport::preview_in_both_looks_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestWeekReport::preview_in_both_looks()
{
    QFETCH(bool, dark);
    auto w = report_window(dark);
    seed_month(*w->storage, QDate(2025, 3, 10));
    w->config->set_deep_work_categories(json::array({"разработка"}));
    w->config->set_category_limits(json::parse(R"({"развлечения": {"limit_min": 20}})"));
    w->window->resize(1280, 860);
    w->window->show();
    QImage shot;
    QImage scrolled;
    QImage tables;
    QColor page;
    QVERIFY(open_week_report(*w, [&](QDialog &dialog) {
        dialog.show();
        QCoreApplication::processEvents();
        shot = dialog.grab().toImage();
        auto *preview = dialog.findChild<QTextEdit *>();
        page = preview->viewport()->grab().toImage().pixelColor(preview->viewport()->width() - 5, 5);
        // Further down: the day blocks with their pictures, and the tables.
        preview->verticalScrollBar()->setValue(preview->verticalScrollBar()->maximum() / 5);
        QCoreApplication::processEvents();
        scrolled = dialog.grab().toImage();
        QVERIFY(preview->find(QStringLiteral("Топ категорий")));
        preview->ensureCursorVisible();
        QTextCursor cursor = preview->textCursor();
        cursor.clearSelection();
        preview->setTextCursor(cursor);
        QCoreApplication::processEvents();
        tables = dialog.grab().toImage();
    }));
    QCOMPARE(shot.size(), QSize(800, 700));
    QCOMPARE(page, QColor(Qt::white));
    const QString folder = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    if (!folder.isEmpty()) {
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        QVERIFY(shot.save(folder + "/week_report_" + look + ".png"));
        QVERIFY(scrolled.save(folder + "/week_report_days_" + look + ".png"));
        QVERIFY(tables.save(folder + "/week_report_tables_" + look + ".png"));
    }
}

QTEST_MAIN(TestWeekReport)
#include "test_week_report.moc"
