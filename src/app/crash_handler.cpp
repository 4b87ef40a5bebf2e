#include "app/crash_handler.h"

#include <spdlog/spdlog.h>

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif
#if defined(_WIN32)
#include <windows.h>
#else
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>
#define TEMPOVIA_POSIX_CRASH 1
#endif

namespace {

const char *const CRASH_LINE = "КРИТИЧЕСКАЯ ОШИБКА (CRASH)";
const QString CRASH_TITLE = QStringLiteral("Критическая ошибка");

std::mutex g_mutex;
QString g_log_file;
CrashBoxPresenter g_presenter;
// A box is open: a failure inside its nested event loop is logged only.
std::atomic<bool> g_box_open{false};
// The crash line of a dying process is written once (terminate, then abort).
std::atomic<bool> g_fatal_logged{false};

// The log path as bytes, for the signal handler (which cannot allocate).
char g_log_path_c[4096] = {0};

QString demangle(const char *name)
{
#if defined(__GNUG__)
    int status = 0;
    char *readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    QString result = QString::fromUtf8(status == 0 && readable ? readable : name);
    std::free(readable);
    return result;
#else
    return QString::fromUtf8(name);
#endif
}

void show_box_now(const QString &text)
{
    CrashBoxPresenter presenter;
    {
        std::lock_guard lock(g_mutex);
        presenter = g_presenter;
    }
    bool expected = false;
    if (!g_box_open.compare_exchange_strong(expected, true))
        return;
    if (presenter)
        presenter(CRASH_TITLE, text);
    else
        QMessageBox::critical(nullptr, CRASH_TITLE, text);
    g_box_open = false;
}

// ---- fatal signals: only async-signal-safe calls below ----
#if TEMPOVIA_POSIX_CRASH

void write_all(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= std::size_t(n);
    }
}

void write_str(int fd, const char *text) { write_all(fd, text, std::strlen(text)); }

void put_digits(char *out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
}

const char *signal_name(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (segmentation fault)";
    case SIGABRT: return "SIGABRT (abort)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGBUS: return "SIGBUS (bus error)";
    default: return "fatal signal";
    }
}

void fatal_signal_handler(int sig)
{
    if (!g_fatal_logged.exchange(true) && g_log_path_c[0] != '\0') {
        const int fd = ::open(g_log_path_c, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // "YYYY-MM-DD HH:MM:SS | CRITICAL | ..." as the log sink writes it.
            char stamp[] = "0000-00-00 00:00:00 | CRITICAL | ";
            const std::time_t now = std::time(nullptr);
            std::tm tm{};
            if (::localtime_r(&now, &tm)) {
                put_digits(stamp, tm.tm_year + 1900, 4);
                put_digits(stamp + 5, tm.tm_mon + 1, 2);
                put_digits(stamp + 8, tm.tm_mday, 2);
                put_digits(stamp + 11, tm.tm_hour, 2);
                put_digits(stamp + 14, tm.tm_min, 2);
                put_digits(stamp + 17, tm.tm_sec, 2);
            }
            write_str(fd, stamp);
            write_str(fd, CRASH_LINE);
            write_str(fd, "\nSignal: ");
            write_str(fd, signal_name(sig));
            write_str(fd, "\nCall trace (innermost first):\n");
            void *frames[64];
            const int count = ::backtrace(frames, 64);
            ::backtrace_symbols_fd(frames, count, fd);
            ::close(fd);
        }
    }
    // Die as the signal would have killed us.
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}
#else
// Windows: the C runtime's signals, written with the plain C library.
void fatal_signal_handler(int sig)
{
    if (!g_fatal_logged.exchange(true) && g_log_path_c[0] != '\0') {
        if (std::FILE *f = std::fopen(g_log_path_c, "ab")) {
            char stamp[32] = {0};
            const std::time_t now = std::time(nullptr);
            if (const std::tm *tm = std::localtime(&now))
                std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", tm);
            std::fprintf(f, "%s | CRITICAL | %s\nSignal: %d\n", stamp, CRASH_LINE, sig);
            std::fclose(f);
        }
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
#endif

void terminate_handler()
{
    QString description = QStringLiteral("std::terminate called without an active exception");
    if (std::exception_ptr current = std::current_exception())
        description = describe_exception(current);
    if (!g_fatal_logged.exchange(true)) {
        spdlog::critical("{}\n{}\nCall trace (innermost first):\n{}", CRASH_LINE,
                         description.toStdString(), current_call_trace(1).toStdString());
        spdlog::default_logger()->flush();
    }
    std::abort();
}

} // namespace

QString describe_exception(std::exception_ptr failure)
{
    if (!failure)
        return QStringLiteral("unknown failure");
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return demangle(typeid(e).name()) + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
#if defined(__GNUG__)
        const std::type_info *type = abi::__cxa_current_exception_type();
#else
        const std::type_info *type = nullptr;
#endif
        return (type ? demangle(type->name()) : QStringLiteral("unknown exception"))
               + QStringLiteral(": (no message)");
    }
}

QString current_call_trace(int skip_frames)
{
#if !TEMPOVIA_POSIX_CRASH
    void *frames[64];
    const USHORT count = ::CaptureStackBackTrace(DWORD(1 + skip_frames), 64, frames, nullptr);
    QStringList lines;
    for (USHORT i = 0; i < count; ++i)
        lines << QStringLiteral("  #%1 0x%2").arg(i).arg(quintptr(frames[i]), 0, 16);
    return lines.join(QLatin1Char('\n'));
#else
    void *frames[64];
    const int count = ::backtrace(frames, 64);
    char **symbols = ::backtrace_symbols(frames, count);
    QStringList lines;
    // Skip this function itself and what the caller asked to skip.
    for (int i = 1 + skip_frames; i < count; ++i) {
        QString line = symbols ? QString::fromUtf8(symbols[i]) : QStringLiteral("?");
        // "module(mangled+0x1f) [0x...]": make the function readable.
        const qsizetype open = line.indexOf(QLatin1Char('('));
        const qsizetype plus = line.indexOf(QLatin1Char('+'), open);
        if (open >= 0 && plus > open + 1) {
            const QByteArray mangled = line.mid(open + 1, plus - open - 1).toUtf8();
            line = line.left(open + 1) + demangle(mangled.constData()) + line.mid(plus);
        }
        lines << QStringLiteral("  #%1 %2").arg(i - 1 - skip_frames).arg(line);
    }
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
#endif
}

QString crash_box_text(const QString &log_file)
{
    return QStringLiteral("Произошла непредвиденная ошибка.\nЛог сохранен в:\n") + log_file
           + QStringLiteral("\n\nПожалуйста, отправьте этот файл разработчику.");
}

void set_crash_box_presenter(CrashBoxPresenter presenter)
{
    std::lock_guard lock(g_mutex);
    g_presenter = std::move(presenter);
}

QString crash_log_file()
{
    std::lock_guard lock(g_mutex);
    return g_log_file;
}

void install_crash_handler(const QString &log_file)
{
    {
        std::lock_guard lock(g_mutex);
        g_log_file = log_file;
    }
    const QByteArray path = log_file.toLocal8Bit();
    std::strncpy(g_log_path_c, path.constData(), sizeof(g_log_path_c) - 1);

    std::set_terminate(terminate_handler);

#if !TEMPOVIA_POSIX_CRASH
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGILL})
        std::signal(sig, fatal_signal_handler);
#else
    ::tzset();

    // A stack overflow needs a stack of its own to report on.
    static char alt_stack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = alt_stack;
    ss.ss_size = sizeof(alt_stack);
    ::sigaltstack(&ss, nullptr);

    struct sigaction action{};
    action.sa_handler = fatal_signal_handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS})
        ::sigaction(sig, &action, nullptr);
#endif
}

void global_exception_handler(std::exception_ptr failure)
{
    spdlog::critical("{}\n{}\nCall trace (innermost first):\n{}", CRASH_LINE,
                     describe_exception(failure).toStdString(),
                     current_call_trace(1).toStdString());

    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !qobject_cast<QApplication *>(app))
        return;
    const QString text = crash_box_text(crash_log_file());
    if (QThread::currentThread() == app->thread())
        show_box_now(text);
    else
        QMetaObject::invokeMethod(app, [text] { show_box_now(text); }, Qt::QueuedConnection);
}
