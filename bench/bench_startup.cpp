// Start-up to the window shown: the real program (Release, plain database)
// launched on a private Xvfb with an empty database, a synthetic year and five
// synthetic years (about 685 sessions a day), each against a bare Qt window of
// the same size launched the same way. The time runs from the launch to the
// X server's MapNotify of the 1200 x 850 main window; the program is then told
// to end (its exit waits for the start-up copy, outside the measured time).
#include "core/data_manager.h"
#include "support/query_year.h"
#include "utils/local_time.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 850;

// One Xvfb for the whole run.
struct Screen
{
    QProcess xvfb;
    QString display;
    ::Display *dpy = nullptr;

    Screen()
    {
        xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1600x1000x24"),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!xvfb.waitForStarted() || !xvfb.waitForReadyRead(10000))
            std::abort();
        display = QStringLiteral(":") + QString::fromLatin1(xvfb.readLine().trimmed());
        dpy = XOpenDisplay(display.toLatin1().constData());
        if (!dpy)
            std::abort();
        XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
        XSync(dpy, True);
    }
    ~Screen()
    {
        XCloseDisplay(dpy);
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }

    // Waits for a top-level window of at least the main window's size to be
    // mapped; false after 60 s.
    bool wait_for_window()
    {
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < 60000) {
            while (XPending(dpy)) {
                XEvent ev;
                XNextEvent(dpy, &ev);
                if (ev.type != MapNotify)
                    continue;
                XWindowAttributes attrs;
                if (XGetWindowAttributes(dpy, ev.xmap.window, &attrs) && attrs.width >= kWidth
                    && attrs.height >= kHeight)
                    return true;
            }
            pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
            ::poll(&fd, 1, 50);
        }
        return false;
    }
};

Screen &screen()
{
    static Screen s;
    return s;
}

// A data folder per size, made once: the database with `years` synthetic
// years ending today (none: the schema only).
QString data_root(int years)
{
    static QTemporaryDir base;
    static std::map<int, QString> roots;
    if (const auto it = roots.find(years); it != roots.end())
        return it->second;
    const QString root = base.filePath(QStringLiteral("years-%1").arg(years));
    QDir().mkpath(root);
    qputenv("APPDATA", QFile::encodeName(root));
    {
        DataManager dm;
        if (years > 0) {
            QElapsedTimer timer;
            timer.start();
            SyntheticYear spec;
            spec.days = 365 * years;
            spec.sessions = 250'000 * years;
            spec.last_day = LocalDateTime::now().date();
            const auto n = write_synthetic_year(dm.db_name(), spec);
            std::printf("%d synthetic year(s): %lld sessions written in %.1f s\n", years, static_cast<long long>(n),
                        timer.elapsed() / 1000.0);
        }
    }
    roots[years] = root;
    return root;
}

// Launches `program` and answers the seconds until its window is mapped.
double launch_once(const QString &program, const QStringList &args, const QString &appdata)
{
    Screen &s = screen();
    XSync(s.dpy, True); // drop what earlier windows left
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), s.display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!appdata.isEmpty())
        env.insert(QStringLiteral("APPDATA"), appdata);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    const bool shown = s.wait_for_window();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    p.terminate();
    if (!p.waitForFinished(120000))
        p.kill();
    if (!shown)
        std::abort();
    return seconds;
}

void BM_BareWindow(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(launch_once(QStringLiteral(BARE_WINDOW),
                                           {QString::number(kWidth), QString::number(kHeight)}, QString()));
}

void BM_TempoviaStartup(benchmark::State &state)
{
    const QString root = data_root(static_cast<int>(state.range(0)));
    const QString backups = QDir(root).filePath(QStringLiteral("Tempovia/data/backups"));
    launch_once(QStringLiteral(TEMPOVIA_BINARY), {}, root); // settings and rules written once
    for (auto _ : state) {
        state.PauseTiming();
        QDir(backups).removeRecursively(); // every start adds a copy; keep the disk lean
        state.ResumeTiming();
        state.SetIterationTime(launch_once(QStringLiteral(TEMPOVIA_BINARY), {}, root));
    }
}

} // namespace

BENCHMARK(BM_BareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_TempoviaStartup)
    ->ArgName("years")
    ->Arg(0)
    ->Arg(1)
    ->Arg(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK(BM_BareWindow)->Name("BM_BareWindow/again")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

BENCHMARK_MAIN();
