// The cost of one tracker probe: the window in front plus the idle time, on a
// private Xvfb with openbox and a window with a Cyrillic title in front; the
// fake backend shows what our own record-building costs.
#include "platform/fake/fake_platform.h"
#include "platform/platform.h"
#include "platform/window_probe.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Xvfb picks a free display itself and tells it on stdout (-displayfd 1).
struct XSession
{
    QProcess xvfb, openbox;
    std::string display;
    Display *dpy = nullptr;
    Window window = 0;

    bool start()
    {
        const QString exe = QStandardPaths::findExecutable("Xvfb");
        if (exe.isEmpty())
            return false;
        xvfb.start(exe, {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"});
        if (!xvfb.waitForStarted(5000))
            return false;
        while (!xvfb.canReadLine())
            if (!xvfb.waitForReadyRead(10000))
                return false;
        display = ":" + xvfb.readLine().trimmed().toStdString();
        qputenv("DISPLAY", display.c_str());
        openbox.start("openbox", {"--sm-disable"});
        openbox.waitForStarted(5000);
        dpy = XOpenDisplay(display.c_str());
        if (!dpy)
            return false;
        // Wait for the window manager, then put a window in front.
        const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
        for (int i = 0; i < 500; ++i) {
            Atom type;
            int format;
            unsigned long n, after;
            unsigned char *data = nullptr;
            XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format, &n,
                               &after, &data);
            const bool ready = data != nullptr;
            if (data)
                XFree(data);
            if (ready)
                break;
            QThread::msleep(10);
        }
        QThread::msleep(300);
        window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 50, 50, 400, 300, 0, 0, 0xffffff);
        const std::string title = "Отчёт за квартал.xlsx — LibreOffice Calc";
        XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_NAME", False), XInternAtom(dpy, "UTF8_STRING", False),
                        8, PropModeReplace, reinterpret_cast<const unsigned char *>(title.data()),
                        static_cast<int>(title.size()));
        const unsigned long pid = static_cast<unsigned long>(::getpid());
        XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&pid), 1);
        for (int i = 0; i < 20; ++i) { // a window manager still starting may miss the first map
            XMapWindow(dpy, window);
            XSync(dpy, False);
            QThread::msleep(100);
            XWindowAttributes attrs;
            if (XGetWindowAttributes(dpy, window, &attrs) && attrs.map_state == IsViewable)
                break;
        }
        XSetInputFocus(dpy, window, RevertToParent, CurrentTime);
        XSync(dpy, False);
        return true;
    }

    ~XSession()
    {
        if (dpy)
            XCloseDisplay(dpy);
        for (QProcess *p : {&openbox, &xvfb}) {
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(1000);
        }
    }
};

std::unique_ptr<XSession> g_session;
std::shared_ptr<platform::PlatformServices> g_x11;

void BM_ProbeAndIdle_X11(benchmark::State &state)
{
    if (!g_x11) {
        state.SkipWithError("Xvfb could not start");
        return;
    }
    WindowProbe probe(g_x11);
    for (auto _ : state) {
        auto info = probe.get_active_window_info();
        const double idle = g_x11->idle_seconds();
        benchmark::DoNotOptimize(info);
        benchmark::DoNotOptimize(idle);
    }
    const auto info = probe.get_active_window_info();
    state.SetLabel(info ? info->app_name + " / " + std::to_string(info->pid) : "no window");
}
BENCHMARK(BM_ProbeAndIdle_X11)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_ReadForegroundWindow_X11(benchmark::State &state)
{
    if (!g_x11) {
        state.SkipWithError("Xvfb could not start");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(g_x11->read_foreground_window());
}
BENCHMARK(BM_ReadForegroundWindow_X11)->Unit(benchmark::kMicrosecond);

void BM_IdleSeconds_X11(benchmark::State &state)
{
    if (!g_x11) {
        state.SkipWithError("Xvfb could not start");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(g_x11->idle_seconds());
}
BENCHMARK(BM_IdleSeconds_X11)->Unit(benchmark::kMicrosecond);

void BM_ProbeAndIdle_Fake(benchmark::State &state)
{
    auto fake = std::make_shared<platform::FakePlatform>();
    platform::FakePlatform::Window w;
    w.app_name = "soffice.bin";
    w.app_path = "/usr/lib/libreoffice/program/soffice.bin";
    w.title = "Отчёт за квартал.xlsx — LibreOffice Calc";
    w.pid = 4242;
    fake->set_foreground(w);
    WindowProbe probe(fake);
    for (auto _ : state) {
        auto info = probe.get_active_window_info();
        const double idle = fake->idle_seconds();
        benchmark::DoNotOptimize(info);
        benchmark::DoNotOptimize(idle);
    }
}
BENCHMARK(BM_ProbeAndIdle_Fake)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_session = std::make_unique<XSession>();
    if (g_session->start()) {
        g_x11 = platform::create_native_services();
        if (!g_x11->window_services_available())
            g_x11.reset();
    } else {
        std::fprintf(stderr, "Xvfb could not start: the X11 benchmarks are skipped\n");
    }
    benchmark::RunSpecifiedBenchmarks();
    g_x11.reset();
    g_session.reset();
    benchmark::Shutdown();
    return 0;
}
