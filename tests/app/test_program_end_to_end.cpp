// The real program on a private X display with openbox: tracking started from
// the header, fixture windows switched with xdotool, the exit through the
// close question or SIGTERM, and the sessions read back from the database;
// under a UTF-8 locale, without LANG (the POSIX locale of a fresh system or
// a service) and under the Russian locale, whose decimal comma must never
// reach what the program stores.
#include "support/fixture_windows.h"
#include "support/program_on_screen.h"
#include "support/program_screen.h"
#include "support/running_program.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"
#include "support/test_locale.h"
#include "support/xvfb_session.h"
#include "ui/theme.h"
#include "utils/local_time.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>


namespace {

QStringList windows_named(const XvfbSession &x, const QString &pattern)
{
    QStringList ids;
    for (unsigned long id : x.visible_windows_named(pattern))
        ids << QString::number(id);
    return ids;
}

// The visible windows and their names, for a failure message.
QString window_list(const XvfbSession &x)
{
    QStringList out;
    for (unsigned long id : x.visible_windows_named(QStringLiteral("."))) {
        QByteArray name;
        x.run({QStringLiteral("xdotool"), QStringLiteral("getwindowname"), QString::number(id)}, 5000, &name);
        out << QString::number(id) + QLatin1Char(' ') + QString::fromUtf8(name.trimmed());
    }
    return out.join(QStringLiteral(", "));
}

// The header's "Старт" button: the one accent-coloured button right of the
// sidebar in the 60 px header. Its centre, or (-1, -1).
QPoint start_button_centre(const QImage &img)
{
    // The longest run of the accent colour along the header's middle line
    // (icons and text may carry a few accent pixels of their own).
    const QString accent = ThemeColors::DARK.accent;
    int best_left = -1, best_len = 0;
    for (int x = 240, run = 0; x < img.width(); ++x) {
        run = img.pixelColor(x, 22).name() == accent ? run + 1 : 0;
        if (run > best_len) {
            best_len = run;
            best_left = x - run + 1;
        }
    }
    if (best_len < 10)
        return {-1, -1};
    return {best_left + best_len / 2, 22};
}

struct Row
{
    QString date_str, time_str, app_name, window_title, category, productive, classifier_type, start_time, end_time,
        confidence, timestamp;
    qint64 duration;
};

std::vector<Row> stored_sessions(const QString &db)
{
    db::Connection conn = open_database(db);
    db::Statement st = conn.prepare("SELECT date_str, time_str, app_name, window_title, category, productive, "
                                    "classifier_type, start_time, end_time, confidence, timestamp, duration "
                                    "FROM activities ORDER BY id");
    std::vector<Row> rows;
    while (st.step())
        rows.push_back({st.text(0), st.text(1), st.text(2), st.text(3), st.text(4), st.text(5), st.text(6),
                        st.text(7), st.text(8), st.text(9), st.text(10), st.int64(11)});
    return rows;
}

bool tracker_started(const QString &db)
{
    try {
        db::Connection conn = open_database(db);
        return conn.query_int("SELECT COUNT(*) FROM audit_log WHERE action_type = 'TRACKER_STARTED'").value_or(0) > 0;
    } catch (...) {
        return false;
    }
}

QString describe(const std::vector<Row> &rows)
{
    QStringList out;
    for (const Row &r : rows)
        out << QStringList{r.app_name, r.window_title, r.category, r.classifier_type, QString::number(r.duration)}
                   .join(" | ");
    return out.join("\n");
}

const QString ALPHA = QStringLiteral("Alpha report fixture");
const QString BETA = QStringLiteral("Beta notes fixture");

} // namespace

class TestProgramEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void start_switch_and_exit_through_the_close_question_data();
    void start_switch_and_exit_through_the_close_question();
    void sigterm_writes_the_last_session();

private:
    bool activate(const QString &window) const
    {
        return display_.x->run({"xdotool", "windowactivate", "--sync", window}) == 0;
    }
    QString wait_main_window() const
    {
        QStringList ids;
        XvfbSession::wait_for([&] { return !(ids = windows_named(*display_.x, "^Tempovia$")).isEmpty(); }, 30000);
        return ids.isEmpty() ? QString() : ids.first();
    }
    void check_session(const Row &r, const QString &title, qint64 min_sec) const
    {
        QCOMPARE(r.window_title, title);
        QCOMPARE(r.app_name, QStringLiteral("platform_fixture_window"));
        QCOMPARE(r.date_str, LocalDateTime::now().date_str());
        QVERIFY(!r.category.isEmpty());
        QCOMPARE(r.classifier_type, QStringLiteral("Правила"));
        QVERIFY(r.productive == QStringLiteral("Да") || r.productive == QStringLiteral("Нет"));
        // Numbers and times as every locale writes them.
        static const QRegularExpression confidence(QStringLiteral("^[01]\\.\\d{3}$"));
        QVERIFY2(confidence.match(r.confidence).hasMatch(), qPrintable(r.confidence));
        static const QRegularExpression time_of_day(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
        QVERIFY2(time_of_day.match(r.time_str).hasMatch(), qPrintable(r.time_str));
        const auto start = LocalDateTime::parse(r.start_time);
        const auto end = LocalDateTime::parse(r.end_time);
        QVERIFY(start && end && LocalDateTime::parse(r.timestamp));
        QVERIFY2(r.duration >= min_sec - 2 && r.duration <= min_sec + 6, qPrintable(QString::number(r.duration)));
        QVERIFY(std::abs(start->secs_to(*end) - double(r.duration)) < 1.0);
    }

    ScreenTestDisplay display_;
};

void TestProgramEndToEnd::initTestCase()
{
    display_.start();
    XVFB_SESSION_OR_SKIP(*display_.x);
}

void TestProgramEndToEnd::start_switch_and_exit_through_the_close_question_data()
{
    QTest::addColumn<QString>("lang"); // empty: no LANG at all
    QTest::newRow("C.UTF-8") << "C.UTF-8";
    QTest::newRow("no LANG") << "";
    QTest::newRow("ru_RU.UTF-8") << kRussianLocale;
}

void TestProgramEndToEnd::start_switch_and_exit_through_the_close_question()
{
    QFETCH(QString, lang);
    if (lang == QLatin1String(kRussianLocale))
        QVERIFY2(locale_available(kRussianLocale), kNoLocaleMessage);
    TempAppData env;
    RunningProgram program(*display_.x, env, TEMPOVIA_BINARY, {}, [&](QProcessEnvironment &e) {
        set_locale_environment(e, lang);
        ProgramScreen::enable_accessibility(e);
    });
    const QString main_window = wait_main_window();
    QVERIFY2(!main_window.isEmpty(), "the main window did not appear");

    // "Старт" in the header, clicked with the mouse.
    QPoint start(-1, -1);
    QVERIFY2(XvfbSession::wait_for(
                 [&] {
                     start = start_button_centre(display_.x->grab_window(main_window.toULong()));
                     return start.x() >= 0;
                 },
                 20000),
             "no start button on screen");
    QCOMPARE(display_.x->run({"xdotool", "mousemove", "--window", main_window, QString::number(start.x()),
                      QString::number(start.y()), "click", "1"}),
             0);
    // The engine's start is in the audit log.
    const QString db = QDir(env.data_dir()).filePath("activity_data.db");
    QVERIFY2(XvfbSession::wait_for([&] { return tracker_started(db); }, 10000), "tracking did not start");

    FixtureWindows fixture;
    QVERIFY(fixture.start_titled(*display_.x, QStringLiteral(FIXTURE_WINDOW), {ALPHA, BETA}));
    QVERIFY(activate(QString::number(fixture.id(0))));
    QTest::qWait(3500);
    QVERIFY(activate(QString::number(fixture.id(1))));
    QTest::qWait(3500);
    QVERIFY(activate(QString::number(fixture.id(0))));
    QTest::qWait(2500);

    // Close the window (openbox's Alt+F4) and answer "Нет": the exit sequence.
    // On a loaded machine a key can reach the window manager before the
    // focus has moved to the window just activated, so each is sent again
    // until it has had its effect.
    QStringList boxes;
    const auto asked = [&] { return !(boxes = windows_named(*display_.x, "^Закрытие$")).isEmpty(); };
    for (int attempt = 0; attempt < 4 && !asked(); ++attempt) {
        QVERIFY(activate(main_window));
        QCOMPARE(display_.x->run({"xdotool", "key", "alt+F4"}), 0);
        XvfbSession::wait_for(asked, 5000);
    }
    QVERIFY2(!boxes.isEmpty(), qPrintable("no close question; windows: " + window_list(*display_.x)));
    // Its "Нет" (Qt's own button, in Russian) clicked with the mouse.
    ProgramScreen screen(*display_.x);
    for (int attempt = 0; attempt < 4 && program.process.state() != QProcess::NotRunning; ++attempt) {
        if (!asked())
            break; // answered: the exit sequence runs
        const auto no = screen.wait_in_window(QStringLiteral("Закрытие"), AccessibleTree::push_button, QStringLiteral("Нет"), 10000);
        if (!no) {
            const auto box = screen.top_window(QStringLiteral("Закрытие"));
            QFAIL(qPrintable("no \"Нет\" in the close question; it holds:\n"
                             + (box ? screen.tree.dump(*box) : QStringLiteral("(no such window)"))));
        }
        screen.click(*no);
        XvfbSession::wait_for([&] { return !asked(); }, 5000);
    }
    // (waitForFinished answers false for a process already seen to end)
    QVERIFY2(program.process.state() == QProcess::NotRunning || program.process.waitForFinished(20000),
             qPrintable("the program did not end; windows: " + window_list(*display_.x) + "\nits log ends:\n"
                        + QString::fromUtf8(program.log_text().right(1500))));
    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process.exitCode(), 0);
    QVERIFY(program.log_text().contains("👋 Выход из приложения"));

    const std::vector<Row> rows = stored_sessions(QDir(env.data_dir()).filePath("activity_data.db"));
    std::vector<Row> fixture_rows;
    // The fixture's windows map (and may take the focus) a moment before the
    // first switch: a pass may catch that as a short session of its own.
    for (const Row &r : rows)
        if (r.app_name == QStringLiteral("platform_fixture_window") && r.duration >= 2)
            fixture_rows.push_back(r);
    QVERIFY2(fixture_rows.size() == 3, qPrintable(describe(rows)));
    check_session(fixture_rows[0], ALPHA, 3);
    check_session(fixture_rows[1], BETA, 3);
    // The running session, written by the exit.
    check_session(fixture_rows[2], ALPHA, 2);
}

void TestProgramEndToEnd::sigterm_writes_the_last_session()
{
    TempAppData env;
    QDir().mkpath(env.data_dir());
    {
        QFile config(QDir(env.data_dir()).filePath("config.json"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("{\n  \"auto_start_enabled\": true\n}\n");
    }
    RunningProgram program(*display_.x, env, TEMPOVIA_BINARY);
    QVERIFY2(!wait_main_window().isEmpty(), "the main window did not appear");

    FixtureWindows fixture;
    QVERIFY(fixture.start_titled(*display_.x, QStringLiteral(FIXTURE_WINDOW), {BETA}));
    QVERIFY(activate(QString::number(fixture.id(0))));
    QTest::qWait(3500);

    program.process.terminate(); // SIGTERM
    QVERIFY2(program.process.waitForFinished(20000), "the program did not end");
    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process.exitCode(), 0);
    const QByteArray log = program.log_text();
    QVERIFY(log.contains("Получен сигнал SIGTERM"));
    // Openbox on Xvfb has no tray: the program says so once and works on.
    QCOMPARE(log.count("Системный трей недоступен"), 1);
    QVERIFY(log.contains("👋 Выход из приложения"));

    const std::vector<Row> rows = stored_sessions(QDir(env.data_dir()).filePath("activity_data.db"));
    QVERIFY2(!rows.empty(), "no session stored");
    check_session(rows.back(), BETA, 3);
}

QTEST_GUILESS_MAIN(TestProgramEndToEnd)
#include "test_program_end_to_end.moc"
