// The day and the week report of the real program on a private X display
// with openbox, used as a new user would: the header's report button clicked
// with xdotool, the preview's "Сохранить HTML" and "Сохранить PDF" answered
// in Qt's own file dialog by typing a path, the "Успех" box closed, and both
// files read back (the HTML as bytes, the PDF with poppler's pdfinfo and
// pdftotext). Each preview is seen in both looks; set TEMPOVIA_SHOTS_DIR to
// keep its pictures and PDFs.
#include "core/data_manager.h"
#include "support/analytics_fixture.h"
#include "support/program_screen.h"
#include "support/report_fixture.h"
#include "support/running_program.h"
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
    QDir().mkpath(env.data_dir());
    const json config = {{"show_overlay", false},
                         {"hotkeys_enabled", false},
                         {"data_retention_days", 0},
                         {"is_dark_theme", dark},
                         {"deep_work_categories", json::array({"разработка"})},
                         {"category_limits", json{{"развлечения", json{{"limit_min", 20}}}}}};
    write_bytes(QDir(env.data_dir()).filePath("config.json"), QByteArray::fromStdString(config.dump(2)));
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

    std::unique_ptr<XvfbSession> x_;
    QString shots_;
};

void TestReportsOnScreen::initTestCase()
{
    XvfbSession::Options options;
    options.width = 1600;
    options.height = 1000;
    x_ = std::make_unique<XvfbSession>(options);
    XVFB_SESSION_OR_SKIP(*x_);
    shots_ = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    if (!shots_.isEmpty())
        QDir().mkpath(shots_);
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
    const QList<unsigned long> windows = x_->visible_windows_named(QLatin1Char('^') + caption + QLatin1Char('$'));
    if (windows.isEmpty())
        return false;
    const QString id = QString::number(windows.first());
    for (int attempt = 0; attempt < 3; ++attempt) {
        x_->run({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        x_->run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
        x_->run({QStringLiteral("xdotool"), QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path});
        if (XvfbSession::wait_for([&] { return screen.tree.text_of(*field) == path; }, 5000))
            return screen.press_until(caption, QStringLiteral("Return"),
                                      [&] { return x_->visible_windows_named('^' + caption + '$').isEmpty(); });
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
    RunningProgram program(*x_, env, QStringLiteral(TEMPOVIA_BINARY), QStringList{}, [](QProcessEnvironment &e) {
        ProgramScreen::enable_accessibility(e);
        e.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    });
    ProgramScreen screen(*x_);
    QVERIFY2(XvfbSession::wait_for([&] { return program.started_up(); }, 60000), "no start-up");
    QVERIFY2(screen.application(), qPrintable(screen.tree.error()));

    // The header's button opens the preview.
    QVERIFY2(click_button(screen, QStringLiteral("Tempovia"), header_button), "no report button");
    QVERIFY2(XvfbSession::wait_for([&] { return !x_->visible_windows_named('^' + preview + '$').isEmpty(); }, 60000),
             "no preview");
    QTest::qWait(500);
    const QImage shot = x_->grab_window(x_->visible_windows_named('^' + preview + '$').first());
    QVERIFY(!shot.isNull());
    if (!shots_.isEmpty())
        shot.save(QDir(shots_).filePath(QStringLiteral("screen_%1_report_%2.png").arg(report, dark ? "dark" : "light")));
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
        QVERIFY2(XvfbSession::wait_for([&] { return !x_->visible_windows_named("^Успех$").isEmpty(); }, 60000),
                 "no success box");
        QVERIFY2(screen.press_until(QStringLiteral("Успех"), QStringLiteral("Return"),
                                    [&] { return x_->visible_windows_named("^Успех$").isEmpty(); }),
                 "the success box stays");

        const QByteArray html = read_bytes(html_path);
        QVERIFY(html.startsWith("<!DOCTYPE html>"));
        QVERIFY(QString::fromUtf8(html).contains(html_text));
        QVERIFY(html.contains("Нарушения лимитов"));
        const QString info = run_tool(QStringLiteral("pdfinfo"), {pdf_path});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:.*\\(A4\\)"))), qPrintable(info));
        const QString text = run_tool(QStringLiteral("pdftotext"), {pdf_path, QStringLiteral("-")});
        for (const QString &heading : pdf_headings)
            QVERIFY2(text.contains(heading), qPrintable(heading));
        if (!shots_.isEmpty())
            QFile::copy(pdf_path, QDir(shots_).filePath(QStringLiteral("screen_%1_report.pdf").arg(report)));
    }
    // The preview stays open until it is closed.
    QVERIFY(!x_->visible_windows_named('^' + preview + '$').isEmpty());
    QVERIFY2(click_button(screen, preview, QStringLiteral("Закрыть")), "no close button");
    QVERIFY2(XvfbSession::wait_for([&] { return x_->visible_windows_named('^' + preview + '$').isEmpty(); }, 30000),
             "the preview stays");
}

QTEST_GUILESS_MAIN(TestReportsOnScreen)
#include "test_reports_on_screen.moc"
