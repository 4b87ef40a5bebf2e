// Start-up to the window shown: the real program (Release) launched on a
// private Xvfb with an empty database, a synthetic year and five synthetic
// years (about 685 sessions a day), each against a Qt main window of the same
// size with a few widgets (a list, a heading, a line edit, a button, a status
// line) launched the same way; a plain QWidget of that size is shown beside it. The time runs from the launch to the X
// server's MapNotify of the 1200 x 850 main window; the program is then told
// to end (its exit waits for the start-up copy, outside the measured time).
//
// Encrypted, the same histories under a master password: the password is
// typed into the program's dialog (xdotool) and the time runs from the press
// of Enter to the main window's MapNotify, against the baseline window plus one
// key derivation (PBKDF2-HMAC-SHA1, 256,000 rounds) measured in the same run.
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

// The medians of the run, for the closing table.
std::map<std::string, double> &medians()
{
    static std::map<std::string, double> m;
    return m;
}

void keep_median(benchmark::State &state, const std::string &name, std::vector<double> ms)
{
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    medians()[name] = ms[ms.size() / 2];
    state.counters["median_ms"] = ms[ms.size() / 2];
}

const std::string kBaseline = "main window, a few widgets";
const std::string kBare = "plain QWidget";

// Arg 1: the baseline main window with a few widgets; arg 0: a plain QWidget.
void BM_BareWindow(benchmark::State &state)
{
    const bool widgets = state.range(0) != 0;
    QStringList args{QString::number(kWidth), QString::number(kHeight)};
    if (widgets)
        args << QStringLiteral("widgets");
    std::vector<double> ms;
    for (auto _ : state) {
        const double secs = launch_once(QStringLiteral(BARE_WINDOW), args, QString());
        state.SetIterationTime(secs);
        ms.push_back(secs * 1000);
    }
    keep_median(state, widgets ? kBaseline : kBare, ms);
}

// One derivation of the page key from the password, as the program makes it
// once per start.
void BM_KeyDerivation(benchmark::State &state)
{
    const QByteArray pass = kPassword.toUtf8();
    const unsigned char salt[16] = {7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5, 2};
    std::vector<double> ms;
    for (auto _ : state) {
        unsigned char key[32];
        const auto t0 = std::chrono::steady_clock::now();
        PKCS5_PBKDF2_HMAC_SHA1(pass.constData(), int(pass.size()), salt, int(sizeof salt), 256000, 32, key);
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(key);
        state.SetIterationTime(secs);
        ms.push_back(secs * 1000);
    }
    keep_median(state, "key derivation", ms);
}

void BM_TempoviaEncryptedStartup(benchmark::State &state)
{
    const int years = static_cast<int>(state.range(0));
    const QString root = encrypted_root(years);
    const QString backups = QDir(root).filePath(QStringLiteral("Tempovia/data/backups"));
    launch_encrypted_once(root); // settings and rules written once
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(backups).removeRecursively();
        state.ResumeTiming();
        const double secs = launch_encrypted_once(root);
        state.SetIterationTime(secs);
        ms.push_back(secs * 1000);
    }
    keep_median(state, "encrypted, from Enter / " + std::to_string(years) + " years", ms);
}

void BM_TempoviaStartup(benchmark::State &state)
{
    const QString root = data_root(static_cast<int>(state.range(0)));
    const QString backups = QDir(root).filePath(QStringLiteral("Tempovia/data/backups"));
    launch_once(QStringLiteral(TEMPOVIA_BINARY), {}, root); // settings and rules written once
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(backups).removeRecursively(); // every start adds a copy; keep the disk lean
        state.ResumeTiming();
        const double secs = launch_once(QStringLiteral(TEMPOVIA_BINARY), {}, root);
        state.SetIterationTime(secs);
        ms.push_back(secs * 1000);
    }
    keep_median(state, "plain / " + std::to_string(state.range(0)) + " years", ms);
}

void print_table()
{
    const auto bare = medians().find(kBaseline);
    const auto plain = medians().find(kBare);
    const auto kdf = medians().find("key derivation");
    if (bare == medians().end())
        return;
    std::printf("\n%-34s %10s %12s %8s  %s\n", "start-up to the window (median)", "ms", "baseline ms", "ratio",
                "target");
    for (const auto &[name, ms] : medians()) {
        if (name == kBaseline || name == kBare || name == "key derivation")
            continue;
        const bool encrypted = name.rfind("encrypted", 0) == 0;
        if (encrypted && kdf == medians().end())
            continue;
        const double baseline = bare->second + (encrypted ? kdf->second : 0.0);
        std::printf("%-34s %10.1f %12.1f %7.2fx  %s\n", name.c_str(), ms, baseline, ms / baseline,
                    ms <= 2 * bare->second + (encrypted ? kdf->second : 0.0) ? "ok" : "OVER");
    }
    if (plain != medians().end())
        std::printf("(a plain QWidget of the same size: %.1f ms)\n", plain->second);
    std::printf("(baseline: the main window with a few widgets %.1f ms%s; target: 2x the baseline%s)\n",
                bare->second,
                kdf != medians().end() ? (", plus one key derivation " + std::to_string(kdf->second).substr(0, 6)
                                          + " ms for the encrypted starts").c_str()
                                       : "",
                kdf != medians().end() ? " (plus the derivation)" : "");
}

} // namespace

BENCHMARK(BM_BareWindow)->ArgName("widgets")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_TempoviaStartup)
    ->ArgName("years")
    ->Arg(0)
    ->Arg(1)
    ->Arg(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK(BM_KeyDerivation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_TempoviaEncryptedStartup)
    ->ArgName("years")
    ->Arg(0)
    ->Arg(1)
    ->Arg(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK(BM_BareWindow)->Name("BM_BareWindow/again")->ArgName("widgets")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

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
