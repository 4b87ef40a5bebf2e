// The day and the week report of the real program on a private X display
// with openbox, used as a new user would: the header's report button clicked
// with xdotool, the preview's "Сохранить HTML" and "Сохранить PDF" answered
// in Qt's own file dialog by typing a path, the "Успех" box closed, and both
// files read back (the HTML as bytes, the PDF with poppler's pdfinfo and
// pdftotext). Each preview is seen in both looks; set TEMPOVIA_SHOTS_DIR to
// keep its pictures and PDFs.
#include "core/data_manager.h"
#include "support/analytics_fixture.h"
#include "support/program_on_screen.h"
#include "support/report_fixture.h"
#include "support/temp_appdata.h"
#include "support/test_files.h"
#include "support/xvfb_session.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using json = nlohmann::ordered_json;
using Node = AccessibleTree::Node;
using report_probe::run_tool;

// A month of work up to today, in the look `dark`.
void seed(const TempAppData &env, bool dark)
{
    write_quiet_config(env, {{"is_dark_theme", dark},
                             {"deep_work_categories", json::array({"разработка"})},
                             {"category_limits", json{{"развлечения", json{{"limit_min", 20}}}}}});
    DataManager dm(QStringLiteral("activity_data.db"), 10, std::nullopt);
    seed_month(dm, QDate::currentDate());
}

} // namespace

class TestReportsOnScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void report_saved_as_html_and_pdf_data();
    void report_saved_as_html_and_pdf();

private:
    bool click_button(ProgramScreen &screen, const QString &window, const QString &text);
    // Answers the file dialog `caption` with `path` (typed into its file name
    // field, which holds the suggested `suggested` name) and Return.
    bool answer_file_dialog(ProgramScreen &screen, const QString &caption, const QString &suggested,
                            const QString &path);

    ScreenTestDisplay display_;
};

void TestReportsOnScreen::initTestCase()
{
    display_.start();
    XVFB_SESSION_OR_SKIP(*display_.x);
}

bool TestReportsOnScreen::click_button(ProgramScreen &screen, const QString &window, const QString &text)
{
    const std::optional<Node> top = [&]() -> std::optional<Node> {
        std::optional<Node> found;
        XvfbSession::wait_for([&] { return (found = screen.top_window(window)).has_value(); }, 30000);
        return found;
    }();
    if (!top)
        return false;
    std::optional<Node> button;
    XvfbSession::wait_for(
        [&] {
            button = screen.tree.find(*top, [&](const Node &n) {
                return screen.tree.role(n) == AccessibleTree::push_button && screen.tree.name(n).trimmed() == text;
            });
            return button.has_value();
        },
        30000);
    return button && screen.click(*button);
}

bool TestReportsOnScreen::answer_file_dialog(ProgramScreen &screen, const QString &caption, const QString &suggested,
                                             const QString &path)
{
    std::optional<Node> field;
    XvfbSession::wait_for(
        [&] {
            const std::optional<Node> top = screen.top_window(caption);
            if (top)
                field = screen.tree.find(*top, [&](const Node &n) {
                    return screen.tree.role(n) == AccessibleTree::text && screen.tree.text_of(n) == suggested;
                });
            return field.has_value();
        },
        30000);
    if (!field)
        return false;
    const QList<unsigned long> windows = display_.x->visible_windows_named(QLatin1Char('^') + caption + QLatin1Char('$'));
    if (windows.isEmpty())
        return false;
    const QString id = QString::number(windows.first());
    for (int attempt = 0; attempt < 3; ++attempt) {
        display_.x->run({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        display_.x->run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
        display_.x->run({QStringLiteral("xdotool"), QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path});
        if (XvfbSession::wait_for([&] { return screen.tree.text_of(*field) == path; }, 5000))
            return screen.press_until(caption, QStringLiteral("Return"),
                                      [&] { return display_.x->visible_windows_named('^' + caption + '$').isEmpty(); });
    }
    return false;
}

void TestReportsOnScreen::report_saved_as_html_and_pdf_data()
{
    QTest::addColumn<QString>("report"); // "day" or "week"
    QTest::addColumn<bool>("dark");
    QTest::newRow("day, dark") << "day" << true;
    QTest::newRow("day, light") << "day" << false;
    QTest::newRow("week, dark") << "week" << true;
    QTest::newRow("week, light") << "week" << false;
}

void TestReportsOnScreen::report_saved_as_html_and_pdf()
{
    QFETCH(QString, report);
    QFETCH(bool, dark);
    const bool week = report == QLatin1String("week");
    const QString header_button = week ? QStringLiteral("📅 Отчёт недели") : QStringLiteral("Отчёт");
    const QString preview = week ? QStringLiteral("Отчёт за неделю") : QStringLiteral("Отчёт дня");
    const QString html_caption = week ? QStringLiteral("Сохранить") : QStringLiteral("Сохранить отчёт");
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString html_name = (week ? "weekly_" : "report_") + today + ".html";
    const QString pdf_name = (week ? "Executive_Weekly_" : "Executive_Report_") + today + ".pdf";
    const QString html_text = week ? QStringLiteral("Еженедельный отчёт: ") : QStringLiteral("Ежедневный отчёт: ");
    const QStringList pdf_headings =
        week ? QStringList{"Детальный еженедельный отчёт", "1. Сводные показатели",
                           "3. Паттерны работы (Таймлайн за неделю)", "5. Динамика по дням", "10. Нарушения лимитов",
                           "Документ сгенерирован автоматически."}
             : QStringList{"Детальный отчёт активности", "1. Ключевые показатели", "3. Хронология дня",
                           "Работа по задачам", "8. Нарушения лимитов"};

    TempAppData env;
    seed(env, dark);
    ProgramOnScreen run(*display_.x, env, QStringLiteral(TEMPOVIA_BINARY));
    const QString failed = run.wait_started();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    ProgramScreen &screen = run.screen;

    // The header's button opens the preview.
    QVERIFY2(click_button(screen, QStringLiteral("Tempovia"), header_button), "no report button");
    QVERIFY2(XvfbSession::wait_for([&] { return !display_.x->visible_windows_named('^' + preview + '$').isEmpty(); }, 60000),
             "no preview");
    const QImage shot = display_.grab('^' + preview + '$',
                                      QStringLiteral("screen_%1_report_%2").arg(report, dark ? "dark" : "light"), 500);
    QVERIFY(!shot.isNull());
    // The page is white paper in either look, the frame in the look's colour.
    QCOMPARE(shot.pixelColor(shot.width() / 2, 40), QColor(Qt::white));

    if (dark) {
        QTemporaryDir folder;
        const QString html_path = folder.filePath(report + QStringLiteral(".html"));
        const QString pdf_path = folder.filePath(report + QStringLiteral(".pdf"));

        QVERIFY2(click_button(screen, preview, QStringLiteral("Сохранить HTML")), "no HTML button");
        QVERIFY2(answer_file_dialog(screen, html_caption, html_name, html_path), "the HTML file dialog was not answered");
        QVERIFY2(XvfbSession::wait_for([&] { return QFile::exists(html_path); }, 30000), "no HTML file");

        QVERIFY2(click_button(screen, preview, QStringLiteral("Сохранить PDF")), "no PDF button");
        QVERIFY2(answer_file_dialog(screen, QStringLiteral("Сохранить PDF"), pdf_name, pdf_path),
                 "the PDF file dialog was not answered");
        QVERIFY2(XvfbSession::wait_for([&] { return !display_.x->visible_windows_named("^Успех$").isEmpty(); }, 60000),
                 "no success box");
        QVERIFY2(screen.press_until(QStringLiteral("Успех"), QStringLiteral("Return"),
                                    [&] { return display_.x->visible_windows_named("^Успех$").isEmpty(); }),
                 "the success box stays");

        // Named with what the folder holds, should the file be missing.
        QVERIFY2(XvfbSession::wait_for([&] { return QFile::exists(pdf_path); }, 10000),
                 qPrintable(QStringLiteral("no PDF file; the folder holds: ")
                            + QDir(folder.path()).entryList(QDir::Files).join(QStringLiteral(", "))));
        const QByteArray html = read_bytes(html_path);
        QVERIFY(html.startsWith("<!DOCTYPE html>"));
        QVERIFY(QString::fromUtf8(html).contains(html_text));
        QVERIFY(html.contains("Нарушения лимитов"));
        const QString info = run_tool(QStringLiteral("pdfinfo"), {pdf_path});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:.*\\(A4\\)"))), qPrintable(info));
        const QString text = run_tool(QStringLiteral("pdftotext"), {pdf_path, QStringLiteral("-")});
        for (const QString &heading : pdf_headings)
            QVERIFY2(text.contains(heading), qPrintable(heading));
        if (!display_.shots.isEmpty())
            QFile::copy(pdf_path, QDir(display_.shots).filePath(QStringLiteral("screen_%1_report.pdf").arg(report)));
    }
    // The preview stays open until it is closed.
    QVERIFY(!display_.x->visible_windows_named('^' + preview + '$').isEmpty());
    QVERIFY2(click_button(screen, preview, QStringLiteral("Закрыть")), "no close button");
    QVERIFY2(XvfbSession::wait_for([&] { return display_.x->visible_windows_named('^' + preview + '$').isEmpty(); }, 30000),
             "the preview stays");
}

QTEST_GUILESS_MAIN(TestReportsOnScreen)
#include "test_reports_on_screen.moc"
