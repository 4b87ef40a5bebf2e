// The day report of the main window over real storage: the preview's
// document of an empty and of a busy day element by element, the header's
// report button with both saves (the files read back: the HTML as bytes, the
// PDF with poppler's pdfinfo and pdftotext), failed saves, the write buffer,
// and the PDF's own document (trend, focus grade, tables, the day's
// pictures). With TEMPOVIA_SHOTS_DIR set, the preview in both looks and the
// PDF are kept there.
#include "core/data_manager.h"
#include "core/storage/session_store.h"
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
#include "ui/reports/day_report.h"
#include "ui/reports/report_images.h"
#include "utils/config_manager.h"

#include <nlohmann/json.hpp>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using json = nlohmann::ordered_json;
using namespace report_probe;

namespace {

const QDate kToday(2025, 3, 10); // a Monday, the fake clock's day
const QString kTaskTitle = QStringLiteral("Релиз <2.0> & после");
const QString kProject = QStringLiteral("Tempovia & Co");

std::unique_ptr<ShellWindow> report_window(bool dark = false)
{
    return report_saving::report_window(kToday, dark);
}

// A working day: 3.5 h productive (2 h of it development on a task), 1 h of
// games over its 30 minute limit, social media and idle time; yesterday 2 h.
void seed_busy_day(ShellWindow &w)
{
    StoredTask task;
    task.title = kTaskTitle;
    task.status = QStringLiteral("in_progress");
    task.estimate_sec = 4 * 3600;
    task.project = kProject;
    const std::int64_t task_id = store_task(w.storage->db_name(), task);
    StoredSession dev = productive_session("2025-03-10T09:00:00", 7200, "разработка");
    dev.project = kProject;
    dev.task_id = task_id;
    dev.app_name = QStringLiteral("code.exe");
    StoredSession office = productive_session("2025-03-10T11:30:00", 5400, "работа_офис");
    office.project = QStringLiteral("Отчётность");
    office.app_name = QStringLiteral("winword.exe");
    StoredSession games = unproductive_session("2025-03-10T14:00:00", 3600, "игры");
    games.app_name = QStringLiteral("steam.exe");
    StoredSession social = unproductive_session("2025-03-10T15:10:00", 1800, "соцсети");
    social.app_name = QStringLiteral("chrome.exe");
    store_sessions(w.storage->db_name(), {productive_session("2025-03-09T10:00:00", 7200), dev, office, games, social,
                                          idle_session("2025-03-10T16:00:00", 1200)});
    w.config->set_category_limits(json::parse(R"({"игры": {"limit_min": 30}, "разработка": {"limit_min": 600}})"));
    w.config->set_deep_work_categories(json::array({"разработка"}));
}

} // namespace

class TestDayReport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void day_document_data();
    void day_document();
    void card_figures_data();
    void card_figures();
    void report_button_saves_html_and_pdf();
    void failed_save_warns_data();
    void failed_save_warns();
    void counts_finished_sessions_not_the_running_one();
    void pdf_trend_and_focus_grade_data();
    void pdf_trend_and_focus_grade();
    void pdf_tables_and_pictures();
    void preview_in_both_looks_data();
    void preview_in_both_looks();
};

void TestDayReport::day_document_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QStringList>("expected_cards");
    QTest::addColumn<QStringList>("bodies"); // whole-body patterns, in section order
    const QString second = QStringLiteral("class=\"card-value\" style=\"color:%1\"");
    auto card_list = [&](const char *p, const char *u, const char *t, const char *e, const char *d, const char *s,
                         const char *f) {
        return QStringList{QStringLiteral("Продуктивно|class=\"card-value text-green\"|") + p,
                           QStringLiteral("Отвлечения|class=\"card-value text-red\"|") + u,
                           QStringLiteral("Всего за ПК|class=\"card-value text-blue\"|") + t,
                           QStringLiteral("КПД|class=\"card-value text-orange\"|") + e,
                           QStringLiteral("Глубокая работа|") + second.arg("#6366f1") + '|' + d,
                           QStringLiteral("Расфокус (раз)|") + second.arg("#ef4444") + '|' + s,
                           QStringLiteral("Ср. фокус|") + second.arg("#0ea5e9") + '|' + f};
    };
    auto exactly = [](const QString &text) { return QRegularExpression::escape(text); };
    QTest::newRow("empty day") << false << card_list("0.0ч", "0.0ч", "0.0ч", "0%", "0.0ч", "0", "0м")
                               << QStringList{exactly("<tr><td colspan='3' style='text-align:center;color:#94a3b8'>"
                                                      "Нет данных по задачам</td></tr>"),
                                              exactly("<tr><td colspan='2' style='text-align:center;color:#94a3b8'>"
                                                      "Нет проектов</td></tr>"),
                                              QString(), QString(),
                                              exactly("<tr><td colspan='2' style='text-align:center;color:#059669;"
                                                      "font-weight:bold'>Нарушений нет 🎉</td></tr>")};
    // 12600 s productive, 6600 s other: 3.5 h, 1.8 h, 5.3 h, 65.6 % -> 66 %.
    QTest::newRow("busy day")
        << true << card_list("3.5ч", "1.8ч", "5.3ч", "66%", "2.0ч", "(switches)", "(focus)м")
        << QStringList{
               "<tr><td><b>Релиз &lt;2\\.0&gt; &amp; после</b><br><span [^>]*>📁 Tempovia &amp; Co</span>"
               "<br><span [^>]*>Оценка: 4ч \\(50%\\)</span></td><td [^>]*><b>В работе</b></td>"
               "<td [^>]*><b>2ч 0м</b></td></tr>",
               "<tr><td><b>Tempovia &amp; Co</b></td><td [^>]*><b>2ч 0м</b></td></tr>"
               "<tr><td><b>Отчётность</b></td><td [^>]*><b>1ч 30м</b></td></tr>",
               "<tr><td>разработка</td><td [^>]*>2ч 0м</td>.*#10b981.*width:37%.*37%</td></tr>"
               "<tr><td>работа_офис</td>.*<tr><td>игры</td>.*#f59e0b.*<tr><td>соцсети</td>.*"
               "<tr><td>бездействие</td>.*6%</td></tr>",
               "<tr><td>VS Code</td><td style='text-align:right'>2ч 0м</td></tr>"
               "<tr><td>Microsoft Word</td>.*<tr><td>Steam</td>.*<tr><td>Google Chrome</td>.*</tr>",
               exactly("<tr><td>игры</td><td style='color:#dc2626'>Превышен на 30 мин (Лимит: 30м)</td></tr>")};
}

void TestDayReport::day_document()
{
    QFETCH(bool, busy);
    QFETCH(QStringList, expected_cards);
    QFETCH(QStringList, bodies);
    auto w = report_window();
    if (busy)
        seed_busy_day(*w);
    const DayReport::Content report = DayReport(*w->context).build();
    const QString &html = report.html;
    QCOMPARE(report.today, QStringLiteral("2025-03-10"));

    QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><style>")));
    QVERIFY(html.trimmed().endsWith(QStringLiteral("</body></html>")));
    // The style sheet, rule by rule in order.
    const QStringList rules = {
        "body{font-family:'Segoe UI',Arial,sans-serif;color:#1e293b;background:#fff;margin:0;padding:20px}",
        ".header{border-bottom:2px solid #e2e8f0;padding-bottom:10px;margin-bottom:20px}",
        ".title{color:#4f46e5;font-size:26px;font-weight:bold;margin:0}",
        ".subtitle{color:#64748b;font-size:14px;margin-top:5px}",
        ".summary-table{width:100%;border-collapse:separate;border-spacing:10px 0;margin-bottom:30px;margin-left:-10px}",
        ".card{background:#f8fafc;border:1px solid #e2e8f0;padding:15px;text-align:center}",
        ".card-title{color:#64748b;font-size:11px;text-transform:uppercase;letter-spacing:1px}",
        ".card-value{font-size:24px;font-weight:bold;margin-top:8px}",
        ".text-green{color:#059669}", ".text-red{color:#dc2626}", ".text-blue{color:#2563eb}",
        ".text-orange{color:#d97706}",
        "h2{color:#334155;font-size:16px;margin-top:25px;margin-bottom:10px;border-bottom:1px solid #e2e8f0;"
        "padding-bottom:5px;text-transform:uppercase;letter-spacing:1px}",
        ".data-table{width:100%;border-collapse:collapse;margin-bottom:20px}",
        ".data-table th{background:#f1f5f9;color:#475569;padding:10px;text-align:left;font-size:12px;"
        "text-transform:uppercase;border-bottom:2px solid #cbd5e1}",
        ".data-table td{padding:10px;border-bottom:1px solid #e2e8f0;font-size:13px}",
        ".footer{margin-top:40px;text-align:center;color:#94a3b8;font-size:11px;border-top:1px solid #e2e8f0;"
        "padding-top:10px}"};
    const QString style = html.section(QStringLiteral("<style>"), 1).section(QStringLiteral("</style>"), 0, 0);
    QCOMPARE(style.split('\n', Qt::SkipEmptyParts), rules);

    QVERIFY(html.contains(QStringLiteral("<div class=\"header\"><div class=\"title\">Tempovia</div>"
                                         "<div class=\"subtitle\">Ежедневный отчёт: 10 March 2025, Monday</div></div>")));
    QVERIFY(html.contains(QStringLiteral("<div class=\"footer\">Сгенерировано 10.03.2025 в 18:00 · Tempovia</div>")));
    QVERIFY(!html.contains(QStringLiteral("<img")));

    // The cards: four in the first row, three and an empty one in the second.
    const AdvancedMetrics &adv = report.adv;
    for (QString &card : expected_cards)
        card.replace(QStringLiteral("(switches)"), QString::number(adv.context_switches))
            .replace(QStringLiteral("(focus)"), QString::number(static_cast<qint64>(adv.avg_focus_sec / 60)));
    QCOMPARE(cards(html), expected_cards);
    const QString rows = html.section(QStringLiteral("<table class=\"summary-table\" width=\"100%\">"), 1)
                             .section(QStringLiteral("</table>"), 0, 0);
    QCOMPARE(rows.count(QStringLiteral("<tr>")), 2);
    const QString second_row = rows.section(QStringLiteral("</tr><tr>"), 1);
    QCOMPARE(second_row.count(QStringLiteral("<td class=\"card\" style=\"border-top:10px solid transparent\">")), 4);
    QVERIFY(second_row.contains(QStringLiteral("<td class=\"card\" style=\"border-top:10px solid transparent\"></td>")));
    QCOMPARE(rows.section(QStringLiteral("</tr><tr>"), 0, 0).count(QStringLiteral("<td class=\"card\">")), 4);

    // The five sections with their header cells and rows.
    const std::vector<Section> found = sections(html);
    QCOMPARE(found.size(), std::size_t(5));
    const std::pair<QString, QString> expected[] = {
        {"🎯 Работа по задачам", "<th>Задача</th><th style=\"text-align:center\">Статус</th>"
                                 "<th style=\"text-align:right\">Потрачено</th>"},
        {"📁 Проекты", "<th>Проект</th><th style=\"text-align:right\">Время</th>"},
        {"📊 Категории", "<th>Категория</th><th style=\"text-align:right\">Время</th><th colspan=\"2\">Доля</th>"},
        {"💻 Топ приложений", "<th>Приложение</th><th style=\"text-align:right\">Время</th>"},
        {"⚠️ Нарушения лимитов", "<th>Категория</th><th>Статус</th>"}};
    for (std::size_t i = 0; i < found.size(); ++i) {
        QCOMPARE(found[i].heading, expected[i].first);
        QCOMPARE(found[i].header, expected[i].second);
        const QRegularExpression body(QRegularExpression::anchoredPattern(bodies[int(i)]),
                                      QRegularExpression::DotMatchesEverythingOption);
        QVERIFY2(body.match(found[i].body.trimmed()).hasMatch(), qPrintable(found[i].body));
    }
}

void TestDayReport::card_figures_data()
{
    QTest::addColumn<double>("hours");
    QTest::addColumn<double>("eff");
    QTest::addColumn<QString>("hours_text");
    QTest::addColumn<QString>("eff_text");
    QTest::newRow("0.25 h, 62.5 %") << 0.25 << 62.5 << "0.2ч" << "62%";
    QTest::newRow("3.45 h, 63.5 %") << 3.45 << 63.5 << "3.5ч" << "64%";
    QTest::newRow("12 h, 62.6 %") << 12.0 << 62.6 << "12.0ч" << "63%";
}

void TestDayReport::card_figures()
{
    QFETCH(double, hours);
    QFETCH(double, eff);
    QFETCH(QString, hours_text);
    QFETCH(QString, eff_text);
    ShellWindow w;
    const QString html = DayReport(*w.context)._build_day_html(QStringLiteral("2025-03-10"), PeriodStats{}, hours,
                                                               hours, hours, eff, hours, 7, 18, {});
    const QStringList values = cards(html);
    QCOMPARE(values.size(), 7);
    for (int i : {0, 1, 2, 4})
        QCOMPARE(values[i].section('|', 2), hours_text);
    QCOMPARE(values[3].section('|', 2), eff_text);
    QCOMPARE(values[5].section('|', 2), QStringLiteral("7"));
    QCOMPARE(values[6].section('|', 2), QStringLiteral("18м"));
}

void TestDayReport::report_button_saves_html_and_pdf()
{
    auto w = report_window();
    seed_busy_day(*w);
    QTemporaryDir folder;
    const QString html_path = folder.filePath(QStringLiteral("отчёт.html"));
    const QString pdf_path = folder.filePath(QStringLiteral("отчёт.pdf"));
    ScriptedPrompter &script = w->script();
    QPointer<QDialog> preview;
    report_saving::PreviewPlay play;
    script.answer_file(html_path);
    script.answer_file(html_path); // saved again over the first
    script.answer_file(QString()); // a cancelled PDF chooser
    script.answer_file(pdf_path);
    script.answer_button(QMessageBox::Ok);
    script.answer_dialog([&](QDialog &dialog) -> std::optional<int> {
        preview = &dialog;
        play = report_saving::save_twice_each(dialog);
        return std::nullopt;
    });
    QTest::mouseClick(w->header_button(QStringLiteral("btn_report")), Qt::LeftButton);

    QVERIFY(preview);
    QVERIFY(play.open_throughout);
    QCOMPARE(preview->windowTitle(), QStringLiteral("Отчёт дня"));
    QCOMPARE(preview->parentWidget(), w->window.get());
    QVERIFY(play.shown_text.contains(kTaskTitle));
    QVERIFY(play.shown_text.contains(QStringLiteral("📁 ") + kProject));
    QCOMPARE(script.unanswered, QStringList());

    report_saving::check_choosers(script, QStringLiteral("Сохранить отчёт"), QStringLiteral("report_2025-03-10.html"),
                                  QStringLiteral("Executive_Report_2025-03-10.pdf"), preview.data());
    report_saving::check_success_box(script, QStringLiteral("PDF отчёт успешно сохранён!"), w->window.get());
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(w->log_lines().filter(QStringLiteral("сохранён")),
             (QStringList{"Отчёт сохранён: " + html_path, "Отчёт сохранён: " + html_path, "PDF сохранён: " + pdf_path}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(preview.isNull());

    // The HTML as UTF-8 without a byte-order mark, the very document shown.
    const QByteArray bytes = read_bytes(html_path);
    QVERIFY(bytes.startsWith("<!DOCTYPE html>"));
    const QString text = QString::fromUtf8(bytes);
    QCOMPARE(text.toUtf8(), bytes);
    QVERIFY(text.contains(QStringLiteral("Релиз &lt;2.0&gt; &amp; после")));
    QVERIFY(text.contains(QStringLiteral("Ежедневный отчёт: 10 March 2025, Monday")));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary file left

    // The PDF: A4 pages, the headings, the trend and the focus grade.
    keep_file(pdf_path, QStringLiteral("day_report.pdf"));
    const QString info = run_tool(QStringLiteral("pdfinfo"), {pdf_path});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+59[45](\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))),
             qPrintable(info));
    const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    QVERIFY2(pages >= 2 && pages <= 6, qPrintable(info));
    // The pie and the three timelines, each once.
    const QStringList images = run_tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf_path})
                                   .split('\n', Qt::SkipEmptyParts)
                                   .filter(QRegularExpression(QStringLiteral("^\\s+\\d+\\s+\\d+\\s+image ")));
    QCOMPARE(images.size(), 4);
    const QString pdf = pdf_text(pdf_path);
    for (const char *heading :
         {"Детальный отчёт активности", "Дата: 10 March 2025", "1. Ключевые показатели", "2. Умные инсайты",
          "3. Хронология дня", "4. Глубокая работа", "5. Категории", "Работа по задачам", "6. Проекты",
          "7. Топ приложений", "8. Нарушения лимитов", "Документ сгенерирован автоматически. Строго конфиденциально."})
        QVERIFY2(pdf.contains(QString::fromUtf8(heading)), heading);
    // 3.5 h against 2 h yesterday: +75.0 %.
    QVERIFY2(pdf.contains(QStringLiteral("+75.0% ко вчера")), qPrintable(pdf));
    QVERIFY(pdf.contains(QRegularExpression(QStringLiteral("Индекс фокуса: [A-D] \\((Отлично|Хорошо|"
                                                           "Удовлетворительно|Тревожно)\\)"))));
    QVERIFY(pdf.contains(kTaskTitle));
    QVERIFY(pdf.contains(QStringLiteral("Превышен на 30 мин (Лимит: 30м)")));
}

void TestDayReport::failed_save_warns_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::newRow("HTML") << false;
    QTest::newRow("PDF") << true;
}

void TestDayReport::failed_save_warns()
{
    QFETCH(bool, pdf);
    auto w = report_window();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("нет/такой/папки/report") + (pdf ? ".pdf" : ".html"));
    ScriptedPrompter &script = w->script();
    script.answer_file(path);
    script.answer_button(QMessageBox::Ok);
    bool still_open = false;
    script.answer_dialog([&](QDialog &dialog) -> std::optional<int> {
        dialog.open();
        QTest::mouseClick(report_saving::button(dialog, pdf ? "btn_pdf" : "btn_html"), Qt::LeftButton);
        still_open = dialog.isVisible();
        dialog.reject();
        return std::nullopt;
    });
    w->window->show_day_report();
    QVERIFY(still_open);
    report_saving::check_failed_save(*w, path);
}

void TestDayReport::counts_finished_sessions_not_the_running_one()
{
    auto w = report_window();
    // A finished session waits in the write buffer; another is running.
    report_saving::buffer_one_and_run_one(*w);
    if (QTest::currentTestFailed())
        return;
    const DayReport::Content report = DayReport(*w->context).build();
    QCOMPARE(report.stats.total_sec, std::int64_t(1800));
    QCOMPARE(w->storage->buffered_count(), std::size_t(0));
    QCOMPARE(cards(report.html).at(2), QStringLiteral("Всего за ПК|class=\"card-value text-blue\"|0.5ч"));
    w->engine->stop_tracking();
}

void TestDayReport::pdf_trend_and_focus_grade_data()
{
    QTest::addColumn<qint64>("today_sec");
    QTest::addColumn<qint64>("yesterday_sec");
    QTest::addColumn<double>("avg_focus_sec");
    QTest::addColumn<QString>("trend");
    QTest::addColumn<QString>("grade");
    const QString up = QStringLiteral("<br><span style='font-size:10pt;color:#059669'>+%1% ко вчера</span>");
    const QString down = QStringLiteral("<br><span style='font-size:10pt;color:#dc2626'>%1% ко вчера</span>");
    QTest::newRow("no productive time yesterday, 25 min") << qint64(3600) << qint64(0) << 1500.0 << QString()
                                                          << "#059669'>A (Отлично)";
    QTest::newRow("none today after 2 h, 24 min") << qint64(0) << qint64(7200) << 1499.0 << down.arg("-100.0")
                                                  << "#2563eb'>B (Хорошо)";
    QTest::newRow("same as yesterday, 15 min") << qint64(3600) << qint64(3600) << 900.0 << up.arg("0.0")
                                               << "#2563eb'>B (Хорошо)";
    QTest::newRow("a fall of 12.5 %, 14 min") << qint64(6300) << qint64(7200) << 899.0 << down.arg("-12.5")
                                              << "#d97706'>C (Удовлетворительно)";
    QTest::newRow("a rise, 5 min") << qint64(9000) << qint64(7200) << 300.0 << up.arg("25.0")
                                   << "#d97706'>C (Удовлетворительно)";
    QTest::newRow("4 min") << qint64(60) << qint64(0) << 299.0 << QString() << "#dc2626'>D (Тревожно)";
    QTest::newRow("59 seconds") << qint64(60) << qint64(0) << 59.0 << QString() << "#dc2626'>D (Тревожно)";
}

void TestDayReport::pdf_trend_and_focus_grade()
{
    QFETCH(qint64, today_sec);
    QFETCH(qint64, yesterday_sec);
    QFETCH(double, avg_focus_sec);
    QFETCH(QString, trend);
    QFETCH(QString, grade);
    auto w = report_window();
    if (yesterday_sec > 0)
        store_sessions(w->storage->db_name(), {productive_session("2025-03-09T10:00:00", yesterday_sec)});
    PeriodStats stats;
    stats.productive_sec = today_sec;
    stats.total_sec = today_sec;
    AdvancedMetrics adv;
    adv.avg_focus_sec = avg_focus_sec;
    const QString html = DayReport(*w->context)._pdf_html(QStringLiteral("2025-03-10"), stats, adv, {});
    const QString cell = html.section(QStringLiteral("Продуктивно<br>"), 1).section(QStringLiteral("</td>"), 0, 0);
    QCOMPARE(cell.section(QStringLiteral("</span>"), 1), trend);
    QVERIFY2(html.contains(QStringLiteral("<b>Индекс фокуса: <span style='color:") + grade + "</span></b>"),
             qPrintable(html.section("Индекс", 1, 1).left(200)));
    const QString minutes = QString::number(static_cast<qint64>(avg_focus_sec) / 60);
    QVERIFY(html.contains(QStringLiteral("<br>Переключение раз в ") + minutes + QStringLiteral(" мин.</p>")));
    QVERIFY(html.contains(QStringLiteral("<td align='right'><b>") + minutes + QStringLiteral(" мин</b></td>")));
}

void TestDayReport::pdf_tables_and_pictures()
{
    auto w = report_window();
    // Yesterday's sessions: the pictures of a PDF of yesterday show them.
    StoredSession yesterday = productive_session("2025-03-09T10:00:00", 3600);
    yesterday.project = kProject;
    store_sessions(w->storage->db_name(), {yesterday, productive_session("2025-03-10T10:00:00", 600)});
    const DayReport report(*w->context);
    const ReportImages images(*w->context);
    PeriodStats stats;
    for (int i = 0; i < 25; ++i)
        stats.category_stats.emplace_back(QStringLiteral("к%1").arg(i), 100 + i);
    stats.category_stats.emplace_back(QStringLiteral("R&D <x>"), 5000);
    stats.total_sec = 10000;

    QString html = report._pdf_html(QStringLiteral("2025-03-09"), stats, {}, {});
    // Twenty categories, the largest first, names escaped.
    const QString categories = html.section(QStringLiteral("<h2>5. Категории</h2>"), 1).section("</table>", 0, 0);
    QCOMPARE(categories.count(QStringLiteral("<tr><td>")), 20);
    QVERIFY(categories.contains(QStringLiteral("<tr><td>R&amp;D &lt;x&gt;</td><td align='right'><b>1ч 23м</b></td></tr>"
                                               "<tr><td>к24</td>")));
    QVERIFY(!categories.contains(QStringLiteral("<td>к5</td>")));
    // No projects: the one "Нет данных" row; no applications: the header alone.
    const QString projects = html.section(QStringLiteral("<h2>6. Проекты</h2>"), 1).section("</table>", 0, 0);
    QVERIFY(projects.endsWith(QStringLiteral("</tr><tr><td colspan='2' align='center'>Нет данных</td></tr>")));
    const QString apps = html.section(QStringLiteral("<h2>7. Топ приложений</h2>"), 1).section("</table>", 0, 0);
    QCOMPARE(apps.count(QStringLiteral("<tr>")), 1);
    // The day reported, not today, in the timelines; the date line and the trend of that day.
    const std::vector<TimelineEntry> day = w->storage->_sessions_for_date(QStringLiteral("2025-03-09"));
    const QString timelines = html.section(QStringLiteral("<h2>3. Хронология дня</h2>"), 1).section("<h2>", 0, 0);
    QVERIFY(timelines.startsWith(QStringLiteral("<div style='margin:10px 0 20px'><img src='data:image/png;base64,")
                                 + images._generate_timeline_base64(day) + QStringLiteral("' width='700'>")));
    QVERIFY(timelines.contains(QStringLiteral("<h3 style='color:#475569; font-size:12pt; margin-top:15px; "
                                              "margin-bottom:5px;'>Проекты</h3><img src='data:image/png;base64,")
                               + images._generate_project_timeline_base64(day)));
    QVERIFY(!timelines.contains(QStringLiteral("Задачи")));
    QVERIFY(html.contains(QStringLiteral("<p><b>Дата:</b> 09 March 2025</p>")));
    QVERIFY(html.contains(QStringLiteral("<div align='center' style='margin:20px'><img src='data:image/png;base64,")));

    // A day without sessions and without charts: no pictures at all.
    ReportImages::CHARTS_AVAILABLE = false;
    html = report._pdf_html(QStringLiteral("2025-03-05"), stats, {}, {});
    ReportImages::CHARTS_AVAILABLE = true;
    QVERIFY(!html.contains(QStringLiteral("<img")));
    QVERIFY(html.contains(QStringLiteral("<h2>3. Хронология дня</h2><div style='margin:10px 0 20px'></div>")));
    QVERIFY(html.contains(QStringLiteral(" раз</span></td></tr></table><div align='center' style='margin:20px'></div>"
                                         "<h2>5. Категории</h2>")));
}

void TestDayReport::preview_in_both_looks_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestDayReport::preview_in_both_looks()
{
    QFETCH(bool, dark);
    auto w = report_window(dark);
    seed_month(*w->storage, kToday);
    w->config->set_deep_work_categories(json::array({"разработка"}));
    w->config->set_category_limits(json::parse(R"({"развлечения": {"limit_min": 20}})"));
    w->window->resize(1280, 860);
    w->window->show();
    QImage shot;
    QColor page;
    w->script().answer_dialog([&](QDialog &dialog) -> std::optional<int> {
        dialog.show();
        QCoreApplication::processEvents();
        shot = dialog.grab().toImage();
        auto *preview = dialog.findChild<QTextEdit *>();
        page = preview->viewport()->grab().toImage().pixelColor(preview->viewport()->width() - 5, 5);
        return QDialog::Accepted;
    });
    QTest::mouseClick(w->header_button(QStringLiteral("btn_report")), Qt::LeftButton);
    QCOMPARE(shot.size(), QSize(800, 700));
    // The report is drawn for white paper in either look.
    QCOMPARE(page, QColor(Qt::white));
    const QString folder = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    if (!folder.isEmpty())
        QVERIFY(shot.save(folder + (dark ? "/day_report_dark.png" : "/day_report_light.png")));
}

QTEST_MAIN(TestDayReport)
#include "test_day_report.moc"
