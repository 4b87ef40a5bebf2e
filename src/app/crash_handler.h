#pragma once

#include <QString>

#include <exception>
#include <functional>

// The handler of failures nobody caught. A failure that escapes an event
// handler (caught in TempoviaApplication::notify) or start-up is logged at
// CRITICAL as "КРИТИЧЕСКАЯ ОШИБКА (CRASH)" with its description and call trace,
// and the crash box names the log file; the event loop goes on. std::terminate
// and fatal signals (SIGSEGV, SIGABRT, ...) still write the crash line before
// the process dies.

// Installs the terminate handler and the fatal-signal handlers; `log_file` is
// the path the crash box shows and the signal handlers append to.
void install_crash_handler(const QString &log_file);
QString crash_log_file();

// Logs the failure and, when the application object exists, shows the crash
// box (on the GUI thread; from another thread the box is posted to it).
// Returns normally: the caller decides whether the process goes on.
void global_exception_handler(std::exception_ptr failure);

// "<type>: <message>" for a failure.
QString describe_exception(std::exception_ptr failure);
// The current call stack, one frame a line, innermost first.
QString current_call_trace(int skip_frames = 0);

// The crash box's text for a log file.
QString crash_box_text(const QString &log_file);

// Shows the crash box. The default shows a modal critical message box titled
// "Критическая ошибка"; tests put a recorder in its place.
using CrashBoxPresenter = std::function<void(const QString &title, const QString &text)>;
void set_crash_box_presenter(CrashBoxPresenter presenter);
