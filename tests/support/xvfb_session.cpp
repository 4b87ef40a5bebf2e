#include "support/xvfb_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// True once `child` has ended. It is not reaped: the pid stays ours (a zombie)
// until stop_all() collects it, so it can never name another process there.
bool has_exited(pid_t child)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

// Reads one line from `fd` within `timeout_ms`; empty when the writer ended first.
QByteArray read_line(int fd, int timeout_ms, pid_t child)
{
    QByteArray line;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeout_ms) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, 100);
        if (r > 0) {
            char c;
            const ssize_t n = ::read(fd, &c, 1);
            if (n == 1) {
                if (c == '\n')
                    return line;
                line.append(c);
                continue;
            }
            if (n == 0)
                return line; // writer closed
        }
        if (child > 0 && has_exited(child))
            return {};
    }
    return {};
}

bool window_manager_ready(const QByteArray &display)
{
    Display *dpy = XOpenDisplay(display.constData());
    if (!dpy)
        return false;
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", True);
    bool ready = false;
    if (check != None) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                               &after, &data) == Success) {
            ready = data && count == 1;
        }
        if (data)
            XFree(data);
    }
    XCloseDisplay(dpy);
    return ready;
}

// openbox announces itself before it handles map requests, and a window
// mapped in between is never managed. A throw-away window shows when it does:
// it is viewable (reparented into a frame) once openbox has handled it.
bool window_manager_manages(const QByteArray &display, int timeout_ms)
{
    Display *dpy = XOpenDisplay(display.constData());
    if (!dpy)
        return false;
    const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(dpy, w);
    XSync(dpy, False);
    bool managed = false;
    QElapsedTimer timer;
    timer.start();
    while (!managed && timer.elapsed() < timeout_ms) {
        Window root, parent;
        Window *children = nullptr;
        unsigned int n = 0;
        XWindowAttributes attrs;
        if (XQueryTree(dpy, w, &root, &parent, &children, &n) && XGetWindowAttributes(dpy, w, &attrs))
            managed = parent != root && attrs.map_state == IsViewable;
        if (children)
            XFree(children);
        if (!managed)
            ::usleep(10000);
    }
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return managed;
}

} // namespace

XvfbSession::XvfbSession() : XvfbSession(Options{}) {}

XvfbSession::XvfbSession(const Options &options) : options_(options)
{
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return;
    }
    if (!start_xvfb())
        return;
    if (options_.session_bus && !start_bus())
        return;
    if (options_.window_manager && !start_window_manager())
        return;
    ok_ = true;
}

XvfbSession::~XvfbSession()
{
    stop_all();
    for (auto it = saved_env_.rbegin(); it != saved_env_.rend(); ++it) {
        if (it->value)
            qputenv(it->name.constData(), *it->value);
        else
            qunsetenv(it->name.constData());
    }
}

pid_t XvfbSession::spawn(const QStringList &command, const QStringList &env, int keep_fd, const QString &log_name)
{
    // Everything the child needs is prepared before fork: after it, only
    // async-signal-safe calls.
    std::vector<QByteArray> arg_store, env_store;
    for (const QString &a : command)
        arg_store.push_back(a.toLocal8Bit());
    for (const QString &e : env)
        env_store.push_back(e.toLocal8Bit());
    std::vector<char *> argv, envp;
    for (auto &a : arg_store)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto &e : env_store)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const QByteArray log_path = QDir(dir_.path()).filePath(log_name).toLocal8Bit();
    const int log_fd = ::open(log_path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0); // keeps terminal signals of the test runner away from it
        // A test that crashes leaves no display, bus or window manager behind.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        if (null_fd >= 0)
            ::dup2(null_fd, 0);
        if (log_fd >= 0) {
            ::dup2(log_fd, 1);
            ::dup2(log_fd, 2);
        }
        if (keep_fd >= 0) {
            const int flags = ::fcntl(keep_fd, F_GETFD);
            ::fcntl(keep_fd, F_SETFD, flags & ~FD_CLOEXEC);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (log_fd >= 0)
        ::close(log_fd);
    if (null_fd >= 0)
        ::close(null_fd);
    if (pid > 0)
        children_.push_back(pid);
    return pid;
}

bool XvfbSession::start_xvfb()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        xvfb_unavailable_ = true;
        error_ = QStringLiteral("the Xvfb program is not installed");
        return false;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error_ = QStringLiteral("pipe: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const QString screen = QStringLiteral("%1x%2x%3").arg(options_.width).arg(options_.height).arg(options_.depth);
    const QStringList cmd = {xvfb, QStringLiteral("-displayfd"), QString::number(fds[1]),
                             QStringLiteral("-screen"), QStringLiteral("0"), screen,
                             QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")};
    const pid_t pid = spawn(cmd, QProcessEnvironment::systemEnvironment().toStringList(), fds[1],
                            QStringLiteral("xvfb.log"));
    ::close(fds[1]);
    if (pid <= 0) {
        ::close(fds[0]);
        xvfb_unavailable_ = true;
        error_ = QStringLiteral("could not run Xvfb");
        return false;
    }
    const QByteArray number = read_line(fds[0], options_.start_timeout_ms, pid).trimmed();
    ::close(fds[0]);
    bool is_number = false;
    number.toInt(&is_number);
    if (!is_number) {
        QFile log(QDir(dir_.path()).filePath(QStringLiteral("xvfb.log")));
        log.open(QIODevice::ReadOnly);
        xvfb_unavailable_ = true;
        error_ = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(log.readAll().right(400)).trimmed();
        return false;
    }
    display_ = QStringLiteral(":") + QString::fromLatin1(number);
    return true;
}

bool XvfbSession::start_bus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        error_ = QStringLiteral("dbus-daemon is not installed");
        return false;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error_ = QStringLiteral("pipe failed");
        return false;
    }
    const QString socket_dir = dir_.path();
    // The bus's own runtime folder: the accessibility bus it starts on demand
    // (at-spi-bus-launcher) puts its socket there, not in one place shared by
    // every session on the machine.
    const QString runtime = QDir(dir_.path()).filePath(QStringLiteral("runtime"));
    if (QDir().mkpath(runtime))
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    runtime_dir_ = runtime;
    const QStringList cmd = {daemon, QStringLiteral("--session"), QStringLiteral("--nofork"),
                             QStringLiteral("--address=unix:tmpdir=") + socket_dir,
                             QStringLiteral("--print-address=") + QString::number(fds[1])};
    const pid_t pid = spawn(cmd, environment().toStringList(), fds[1], QStringLiteral("dbus.log"));
    ::close(fds[1]);
    if (pid <= 0) {
        ::close(fds[0]);
        error_ = QStringLiteral("could not run dbus-daemon");
        return false;
    }
    bus_address_ = QString::fromLocal8Bit(read_line(fds[0], options_.start_timeout_ms, pid).trimmed());
    ::close(fds[0]);
    if (bus_address_.isEmpty()) {
        error_ = QStringLiteral("dbus-daemon gave no address");
        return false;
    }
    return true;
}

bool XvfbSession::start_window_manager()
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty()) {
        error_ = QStringLiteral("openbox is not installed");
        return false;
    }
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(dir_.path()).filePath(QStringLiteral("config")));
    const pid_t pid = spawn({openbox, QStringLiteral("--sm-disable")}, env.toStringList(), -1,
                            QStringLiteral("openbox.log"));
    if (pid <= 0) {
        error_ = QStringLiteral("could not run openbox");
        return false;
    }
    const QByteArray display = display_.toLocal8Bit();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < options_.start_timeout_ms) {
        if (window_manager_ready(display) && window_manager_manages(display, 500))
            return true;
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            children_.erase(std::remove(children_.begin(), children_.end(), pid), children_.end());
            error_ = QStringLiteral("openbox exited at start");
            return false;
        }
        ::usleep(20000);
    }
    error_ = QStringLiteral("openbox did not come up");
    return false;
}

void XvfbSession::stop_all()
{
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        const pid_t pid = *it;
        ::kill(pid, SIGTERM);
        bool gone = false;
        for (int i = 0; i < 200 && !gone; ++i) {
            const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
            gone = (r == pid) || (r < 0 && errno == ECHILD);
            if (!gone)
                ::usleep(10000);
        }
        if (!gone) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    children_.clear();
}

QProcessEnvironment XvfbSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XAUTHORITY"));
    if (!display_.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display_);
    if (!bus_address_.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_address_);
    if (!runtime_dir_.isEmpty())
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_dir_);
    return env;
}

void XvfbSession::apply_to_process(bool use_xcb)
{
    auto set = [this](const char *name, const std::optional<QByteArray> &value) {
        SavedVar saved{name, std::nullopt};
        if (qEnvironmentVariableIsSet(name))
            saved.value = qgetenv(name);
        saved_env_.push_back(saved);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    };
    set("DISPLAY", display_.toLocal8Bit());
    set("WAYLAND_DISPLAY", std::nullopt);
    set("XAUTHORITY", std::nullopt);
    if (!bus_address_.isEmpty())
        set("DBUS_SESSION_BUS_ADDRESS", bus_address_.toLocal8Bit());
    if (use_xcb)
        set("QT_QPA_PLATFORM", QByteArray("xcb"));
}

int XvfbSession::run(const QStringList &command, int timeout_ms, QByteArray *output) const
{
    if (command.isEmpty())
        return -1;
    QProcess p;
    p.setProcessEnvironment(environment());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.first(), command.mid(1));
    if (!p.waitForStarted(timeout_ms))
        return -1;
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        p.waitForFinished(1000);
        return -1;
    }
    if (output)
        *output = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QList<unsigned long> XvfbSession::visible_windows_named(const QString &name_pattern) const
{
    return visible_windows({QStringLiteral("--name"), name_pattern});
}

QList<unsigned long> XvfbSession::visible_windows_of_class(const QString &class_pattern) const
{
    return visible_windows({QStringLiteral("--class"), class_pattern});
}

QList<unsigned long> XvfbSession::visible_windows(const QStringList &match) const
{
    // xdotool walks the window tree from the root; a window destroyed during
    // the walk (a dialog closing, a menu or tooltip going) ends the search
    // with an X error on stderr and no answer. Such a search says nothing
    // either way, so it is made again: taken as it is, it read as "no such
    // window", and its error text, read as ids, as windows that are there.
    constexpr int kAttempts = 20;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(std::min(10 * attempt, 100));
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + match);
        if (!p.waitForStarted(5000))
            continue;
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(1000);
            continue;
        }
        // Exit code 1 with nothing on stderr: no window matched.
        if (p.exitStatus() != QProcess::NormalExit || !p.readAllStandardError().trimmed().isEmpty())
            continue;
        QList<unsigned long> ids;
        bool whole = true;
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            bool ok = false;
            const unsigned long id = line.trimmed().toULong(&ok);
            whole = whole && ok && id != 0;
            ids << id;
        }
        if (whole)
            return ids;
    }
    qWarning("xdotool search %s gave no answer in %d attempts", qPrintable(match.join(QLatin1Char(' '))), kAttempts);
    return {};
}

QImage XvfbSession::grab_window(unsigned long window) const
{
    Display *dpy = XOpenDisplay(display_.toLocal8Bit().constData());
    if (!dpy)
        return {};
    QImage image;
    XWindowAttributes attrs;
    if (XGetWindowAttributes(dpy, window, &attrs) && attrs.map_state == IsViewable) {
        if (XImage *xi = XGetImage(dpy, window, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap)) {
            image = QImage(attrs.width, attrs.height, QImage::Format_RGB32);
            for (int y = 0; y < attrs.height; ++y)
                for (int x = 0; x < attrs.width; ++x)
                    image.setPixel(x, y, QRgb(XGetPixel(xi, x, y)) | 0xff000000u);
            XDestroyImage(xi);
        }
    }
    XCloseDisplay(dpy);
    return image;
}
