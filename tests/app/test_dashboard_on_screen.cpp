// The real program under Xvfb and openbox on a database of two weeks, tracking
// from the start with a fixture window in front: the dashboard's live passes
// paint the heat map and the strip, and a few flat pixels of the screenshot
// are checked (card backgrounds, the rings' track, the strip's track and a
// block, the heat map's cells).
#include "core/data_manager.h"
#include "support/fixture_windows.h"
#include "support/query_fixture.h"
#include "support/program_on_screen.h"
#include "support/running_program.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"
#include "support/xvfb_session.h"
#include "ui/theme.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QtTest>

namespace {

QString at(const QImage &img, int x, int y) { return img.pixelColor(x, y).name(); }

QString iso(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }

// Productive hours of the 13 days before today, oldest first.
const double kHours[13] = {0.5, 3.0, 0, 4.5, 6.5, 0, 1.0, 2.0, 0, 5.0, 7.0, 0, 2.5};

QString step_colour(std::int64_t productive_sec, const ColorTable &c)
{
    const double h = static_cast<double>(productive_sec) / 3600;
    return h < 0.1 ? c.bg_app : h < 2 ? "#064e3b" : h < 4 ? "#047857" : h < 6 ? "#10b981" : "#34d399";
}

// The first row in [y0, y1) on which `colours` stand at x0, x0 + step, ...; -1 if none.
int row_with(const QImage &img, int x0, int step, const QStringList &colours, int y0, int y1)
{
    for (int y = y0; y < std::min(y1, img.height()); ++y) {
        bool all = true;
        for (int i = 0; i < colours.size() && all; ++i)
            all = at(img, x0 + step * i, y) == colours[i];
        if (all)
            return y;
    }
    return -1;
}

// The longest run of `colour` on row `y` from x0 on.
int longest_run(const QImage &img, int y, const QString &colour, int x0 = 0)
{
    int best = 0;
    for (int x = x0, run = 0; x < img.width(); ++x) {
        run = at(img, x, y) == colour ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

int count_of(const QImage &img, const QRect &area, const QString &colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom() && y < img.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < img.width(); ++x)
            n += at(img, x, y) == colour;
    return n;
}

} // namespace

class TestDashboardOnScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void live_dashboard_on_a_seeded_database();

private:
    ScreenTestDisplay display_;
};

void TestDashboardOnScreen::initTestCase()
{
    display_.start(1700, 1100);
    XVFB_SESSION_OR_SKIP(*display_.x);
}

void TestDashboardOnScreen::live_dashboard_on_a_seeded_database()
{
    TempAppData env;
    QDir().mkpath(env.data_dir());
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    std::int64_t productive[14];
    {
        // The program's schema, then two weeks of sessions.
        { DataManager schema; }
        std::vector<StoredSession> sessions;
        for (int i = 0; i < 13; ++i) {
            productive[i] = static_cast<std::int64_t>(kHours[i] * 3600);
            const QDateTime start(today.addDays(i - 13), QTime(8, 0));
            if (productive[i] > 0)
                sessions.push_back(productive_session(iso(start), productive[i]));
            sessions.push_back(unproductive_session(iso(start.addSecs(12 * 3600)), 1800));
        }
        // Today: up to two productive hours that ended before now.
        const std::int64_t since_midnight = QTime(0, 0).secsTo(now.time());
        productive[13] = std::clamp<std::int64_t>(since_midnight - 120, 0, 7200);
        if (productive[13] > 0)
            sessions.push_back(productive_session(iso(now.addSecs(-productive[13] - 60)), productive[13]));
        store_sessions(QDir(env.data_dir()).filePath("activity_data.db"), sessions);
    }
    {
        QFile config(QDir(env.data_dir()).filePath("config.json"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("{\n  \"auto_start_enabled\": true,\n"
                     "  \"window_geometry\": {\"x\": 0, \"y\": 0, \"w\": 1200, \"h\": 1040}\n}\n");
    }

    RunningProgram program(*display_.x, env, TEMPOVIA_BINARY);
    QList<unsigned long> windows;
    QVERIFY2(XvfbSession::wait_for(
                 [&] { return !(windows = display_.x->visible_windows_named(QStringLiteral("^Tempovia$"))).isEmpty(); },
                 30000),
             "the main window did not appear");
    const QString main_window = QString::number(windows.first());
    QCOMPARE(display_.x->run({"xdotool", "windowmove", "--sync", main_window, "0", "0"}), 0);

    // A fixture window in front, beside the main window.
    FixtureWindows fixture;
    QVERIFY(fixture.start_titled(*display_.x, QStringLiteral(FIXTURE_WINDOW), {QStringLiteral("Quarterly plan fixture")}));
    const QString front = QString::number(fixture.id(0));
    display_.x->run({"xdotool", "windowmove", "--sync", front, "1250", "100"});
    QCOMPARE(display_.x->run({"xdotool", "windowactivate", "--sync", front}), 0);

    const ColorTable &c = ThemeColors::DARK;
    QStringList cells;
    for (int i = 0; i < 14; ++i)
        cells << step_colour(productive[i], c);
    // Day cells: 240 px sidebar, 25 px page margin, 20 px card margin, then
    // 24 px squares 6 px apart; their middles from x = 297 on, every 30 px.
    QImage img;
    int cells_row = -1;
    const bool painted = XvfbSession::wait_for(
        [&] {
            img = display_.x->grab_window(windows.first());
            cells_row = img.isNull() ? -1 : row_with(img, 297, 30, cells, 500, img.height());
            return cells_row >= 0;
        },
        30000);
    QVERIFY2(painted, "the heat map never showed the stored days");
    // The card follows the session of the window in front: its timer runs.
    const QRect timer_area(880, 95, 180, 60);
    const QImage first_timer = img.copy(timer_area);
    const bool ticking = XvfbSession::wait_for(
        [&] {
            const QImage next = display_.x->grab_window(windows.first());
            if (next.isNull() || next.copy(timer_area) == first_timer)
                return false;
            img = next;
            return true;
        },
        30000);
    if (!img.isNull())
        img.save(QDir(env.root()).filePath("dashboard.png"));
    display_.keep(img, QStringLiteral("dashboard_on_screen"));
    QVERIFY2(ticking, "the live card's timer did not move");
    // The day's figures filled in since may have moved the map down.
    cells_row = row_with(img, 297, 30, cells, 500, img.height());
    QVERIFY2(cells_row >= 0, "the heat map is gone");
    QCOMPARE(img.width(), 1200);
    QCOMPARE(img.height(), 1040);

    // The live card's background beside the icon, the page in its margin.
    QCOMPARE(at(img, 273, 130), c.bg_card);
    QCOMPARE(at(img, 252, 130), c.bg_app);
    // The icon's square in the page colour, at its left edge beside the icon.
    QCOMPARE(at(img, 285 + 3, 85 + 21 + 24), c.bg_app);

    // The two rings in the right part of the figures card: track and arcs
    // (the day's figures colour the arcs by their values).
    const QRect rings(780, 250, 420, 250);
    int ring_pixels = 0;
    for (const QString &colour : {QStringLiteral("#334155"), c.success, c.accent, c.error, QStringLiteral("#f59e0b")})
        ring_pixels += count_of(img, rings, colour);
    QVERIFY2(ring_pixels > 3000, qPrintable(QString::number(ring_pixels)));

    // The strip: today's stored hours as a productive block on its track.
    int strip_row = -1;
    for (int y = 550; y < cells_row && strip_row < 0; ++y)
        if (longest_run(img, y, QStringLiteral("#10b981"), 285) >= 6 && at(img, 290, y) == c.bg_card)
            strip_row = y;
    if (productive[13] >= 600)
        QVERIFY2(strip_row > 0, "no productive block on the strip");
    QCOMPARE(at(img, 290, strip_row > 0 ? strip_row : 640), c.bg_card);
}

QTEST_MAIN(TestDashboardOnScreen)
#include "test_dashboard_on_screen.moc"
