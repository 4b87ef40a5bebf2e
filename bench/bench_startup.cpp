// Start-up to the window shown: the real program (Release) launched on a
// private Xvfb with an empty database, a synthetic year and five synthetic
// years (about 685 sessions a day), each against a Qt main window of the same
// size with a few widgets (a list, a heading, a line edit, a button, a status
// line) launched the same way, alternately with the case in the same
// iterations (see Pairs); a plain QWidget of that size is shown beside it.
// The time runs from the launch to the X server's MapNotify of the 1200 x 850
// main window; the program is then told to end (its exit waits for the
// start-up copy, outside the measured time).
//
// Encrypted, the same histories under a master password: the password is
// typed into the program's dialog (xdotool) and the time runs from the press
// of Enter to the main window's MapNotify, against the baseline window plus one
// key derivation (PBKDF2-HMAC-SHA1, 256,000 rounds), both measured in each
// iteration of the case.
// Targets: plain at most 2x the baseline window; encrypted at most 2x the
// baseline window plus one key derivation.
#include "core/data_manager.h"
#include "support/query_year.h"
#include "utils/local_time.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <openssl/evp.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    bool wait_for_window() { return wait_for_map(true) != 0; }

    // Waits for a top-level window to be mapped: of at least the main
    // window's size (`main`), or smaller (a dialog). Answers the window, or 0
    // after 60 s.
    ::Window wait_for_map(bool main)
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
                if (!XGetWindowAttributes(dpy, ev.xmap.window, &attrs) || attrs.map_state != IsViewable)
                    continue;
                const bool large = attrs.width >= kWidth && attrs.height >= kHeight;
                if (large == main && attrs.width > 50)
                    return ev.xmap.window;
            }
            pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
            ::poll(&fd, 1, 50);
        }
        return 0;
    }

    // Runs xdotool on this screen; false when it fails.
    bool xdotool(const QStringList &args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), args);
        return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
};

Screen &screen()
{
    static Screen s;
    return s;
}

// The history of `years` synthetic years ending today (about 685 sessions a
// day), from the benchmarks' cache; encrypted with `password` when one is
// given.
SyntheticYear history_of(int years)
{
    SyntheticYear spec;
    spec.days = 365 * years;
    spec.sessions = 250'000 * years;
    spec.last_day = LocalDateTime::now().date();
    return spec;
}

// A data folder made once per size and form: the program's own layout with a
// copy of the cached history (the program writes to it, so never a link to
// the cache) or, for no years, the schema only.
QString make_root(int years, const std::optional<QString> &password)
{
    static QTemporaryDir base;
    const QString root
        = base.filePath(QStringLiteral("%1-%2").arg(password ? QStringLiteral("encrypted") : QStringLiteral("plain"))
                            .arg(years));
    QDir().mkpath(root);
    qputenv("APPDATA", QFile::encodeName(root));
    QString db_file;
    {
        DataManager dm; // makes the folders and the schema
        db_file = dm.db_name();
        if (years == 0 && password && !dm.change_db_encryption(password))
            std::abort();
    }
    if (years > 0) {
        const QString cached = cached_synthetic_database(history_of(years), password);
        QFile::remove(db_file);
        if (!QFile::copy(cached, db_file))
            std::abort();
        QFile(db_file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QDir(QDir(QFileInfo(db_file).path()).filePath(QStringLiteral("backups"))).removeRecursively();
    return root;
}

QString data_root(int years)
{
    static std::map<int, QString> roots;
    if (const auto it = roots.find(years); it != roots.end())
        return it->second;
    return roots[years] = make_root(years, std::nullopt);
}

// The master password of the encrypted histories: typed by xdotool, so plain
// ASCII.
const QString kPassword = QStringLiteral("bench-start-7");

// The same histories encrypted with kPassword, in data folders of their own.
QString encrypted_root(int years)
{
    static std::map<int, QString> roots;
    if (const auto it = roots.find(years); it != roots.end())
        return it->second;
    return roots[years] = make_root(years, kPassword);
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

// Launches the program on an encrypted history, types the password into its
// dialog and answers the seconds from the press of Enter until the main
// window is mapped.
double launch_encrypted_once(const QString &appdata)
{
    Screen &s = screen();
    XSync(s.dpy, True);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), s.display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("APPDATA"), appdata);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral(TEMPOVIA_BINARY), {});
    const ::Window dialog = s.wait_for_map(false);
    if (!dialog)
        std::abort();
    const QString id = QString::number(dialog);
    if (!s.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id})
        || !s.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), kPassword}))
        std::abort();
    QElapsedTimer timer;
    timer.start();
    s.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    const bool shown = s.wait_for_window();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    p.terminate();
    if (!p.waitForFinished(120000))
        p.kill();
    if (!shown)
        std::abort();
    return seconds;
}

double median_of(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// One line of the closing table: a case's median beside the median of the
// baseline launches made in that same case.
struct Line
{
    double ms = 0;
    double baseline_ms = 0;
    double pair_ratio = 0; // median of each launch over the baseline launched beside it
    double derivation_ms = 0; // encrypted cases: the key derivation inside baseline_ms
};

std::map<std::string, Line> &lines()
{
    static std::map<std::string, Line> m;
    return m;
}

// The launches of one case. The machine drifts (other work, frequency,
// caches): the baseline window read 33-54 ms across runs. A baseline measured
// once at the start of the run and compared with cases run minutes later
// moves the ratio by that drift. So every iteration of a case launches the
// baseline window and the measured program one right after the other, the
// order swapped each iteration, and the case is compared only with the
// baseline launches it made itself. The table's ratio is the median of the
// case over the median of its own baseline launches, so that it reads as the
// two printed figures divided; both medians come from the same minutes of the
// machine. The median of the pairs' ratios (each launch over the baseline
// launch beside it) is kept as a counter beside it: it follows drift even
// within a case, and the two agreeing says the ratio is not an artefact of
// one slow stretch.
struct Pairs
{
    std::vector<double> ms;
    std::vector<double> baseline_ms;
    std::vector<double> derivation_ms;

    void keep(benchmark::State &state, const std::string &name) const
    {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < ms.size(); ++i)
            ratios.push_back(ms[i] / (baseline_ms[i] + (derivation_ms.empty() ? 0.0 : derivation_ms[i])));
        Line line;
        line.ms = median_of(ms);
        line.derivation_ms = derivation_ms.empty() ? 0.0 : median_of(derivation_ms);
        line.baseline_ms = median_of(baseline_ms) + line.derivation_ms;
        line.pair_ratio = median_of(ratios);
        lines()[name] = line;
        state.counters["median_ms"] = line.ms;
        state.counters["baseline_ms"] = line.baseline_ms;
        state.counters["ratio"] = line.ms / line.baseline_ms;
        state.counters["pair_ratio"] = line.pair_ratio;
    }
};

QStringList window_args(bool widgets)
{
    QStringList args{QString::number(kWidth), QString::number(kHeight)};
    if (widgets)
        args << QStringLiteral("widgets");
    return args;
}

// The baseline: a main window of the same size with a few widgets.
double launch_baseline()
{
    return launch_once(QStringLiteral(BARE_WINDOW), window_args(true), QString()) * 1000;
}

// One derivation of the page key from the password, as the program makes it
// once per start.
double derive_key_ms()
{
    const QByteArray pass = kPassword.toUtf8();
    const unsigned char salt[16] = {7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5, 2};
    unsigned char key[32];
    const auto t0 = std::chrono::steady_clock::now();
    PKCS5_PBKDF2_HMAC_SHA1(pass.constData(), int(pass.size()), salt, int(sizeof salt), 256000, 32, key);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(key);
    return ms;
}

// Runs the iterations of a case: `measured` (answering ms) and the baseline
// alternately, the baseline first in even iterations, second in odd ones.
template <typename Measured>
Pairs run_pairs(benchmark::State &state, Measured measured, bool with_derivation = false)
{
    Pairs pairs;
    int i = 0;
    for (auto _ : state) {
        double ms = 0;
        if (i % 2 == 0) {
            pairs.baseline_ms.push_back(launch_baseline());
            ms = measured(state);
        } else {
            ms = measured(state);
            pairs.baseline_ms.push_back(launch_baseline());
        }
        if (with_derivation)
            pairs.derivation_ms.push_back(derive_key_ms());
        state.SetIterationTime(ms / 1000);
        pairs.ms.push_back(ms);
        ++i;
    }
    return pairs;
}

const std::string kBare = "plain QWidget";

// A plain QWidget of the same size, beside the baseline.
void BM_BareWindow(benchmark::State &state)
{
    run_pairs(state, [](benchmark::State &) {
        return launch_once(QStringLiteral(BARE_WINDOW), window_args(false), QString()) * 1000;
    }).keep(state, kBare);
}

void BM_TempoviaEncryptedStartup(benchmark::State &state)
{
    const int years = static_cast<int>(state.range(0));
    const QString root = encrypted_root(years);
    const QString backups = QDir(root).filePath(QStringLiteral("Tempovia/data/backups"));
    launch_encrypted_once(root); // settings and rules written once
    run_pairs(
        state,
        [&](benchmark::State &st) {
            st.PauseTiming();
            QDir(backups).removeRecursively();
            st.ResumeTiming();
            return launch_encrypted_once(root) * 1000;
        },
        true)
        .keep(state, "encrypted, from Enter / " + std::to_string(years) + " years");
}

void BM_TempoviaStartup(benchmark::State &state)
{
    const QString root = data_root(static_cast<int>(state.range(0)));
    const QString backups = QDir(root).filePath(QStringLiteral("Tempovia/data/backups"));
    launch_once(QStringLiteral(TEMPOVIA_BINARY), {}, root); // settings and rules written once
    run_pairs(state, [&](benchmark::State &st) {
        st.PauseTiming();
        QDir(backups).removeRecursively(); // every start adds a copy; keep the disk lean
        st.ResumeTiming();
        return launch_once(QStringLiteral(TEMPOVIA_BINARY), {}, root) * 1000;
    }).keep(state, "plain / " + std::to_string(state.range(0)) + " years");
}

void print_table()
{
    if (lines().empty())
        return;
    std::printf("\n%-34s %10s %12s %8s  %s\n", "start-up to the window (median)", "ms", "baseline ms", "ratio",
                "target");
    bool any_derivation = false;
    for (const auto &[name, line] : lines()) {
        if (name == kBare)
            continue;
        // Encrypted: the target is 2x the window plus one derivation (once).
        const double window = line.baseline_ms - line.derivation_ms;
        any_derivation = any_derivation || line.derivation_ms > 0;
        std::printf("%-34s %10.1f %12.1f %7.2fx  %s\n", name.c_str(), line.ms, line.baseline_ms,
                    line.ms / line.baseline_ms, line.ms <= 2 * window + line.derivation_ms ? "ok" : "OVER");
    }
    if (const auto plain = lines().find(kBare); plain != lines().end())
        std::printf("(a plain QWidget of the same size: %.1f ms, beside the baseline's %.1f ms)\n", plain->second.ms,
                    plain->second.baseline_ms);
    std::printf("(baseline: the main window with a few widgets, launched alternately with each case in the same "
                "iterations%s; target: 2x the baseline%s; ratio: the two medians divided)\n",
                any_derivation ? ", plus one key derivation for the encrypted starts" : "",
                any_derivation ? " (plus the derivation)" : "");
}

} // namespace

// 11 iterations: each launches the case and the baseline once.
constexpr int kIterations = 11;
BENCHMARK(BM_BareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_TempoviaStartup)
    ->ArgName("years")
    ->Arg(0)
    ->Arg(1)
    ->Arg(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kIterations);
BENCHMARK(BM_TempoviaEncryptedStartup)
    ->ArgName("years")
    ->Arg(0)
    ->Arg(1)
    ->Arg(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kIterations);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_table();
    return 0;
}
