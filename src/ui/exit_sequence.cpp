#include "ui/exit_sequence.h"

#include "core/tracker.h"
#include "ui/focus_mode.h"
#include "ui/main_window.h"
#include "ui/worker.h"

#include <QApplication>
#include <QThread>

#include <spdlog/spdlog.h>

#include <exception>

namespace {

// One failing step must not keep the others, and above all the stop of
// tracking, from running.
template <typename F>
void step(const char *what, F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        spdlog::error("❌ Ошибка при выходе ({}): {}", what, e.what());
    } catch (...) {
        spdlog::error("❌ Ошибка при выходе ({})", what);
    }
}

} // namespace

ExitSequence::ExitSequence(MainWindow &window) : window_(window) {}

void ExitSequence::run()
{
    if (running_)
        return;
    running_ = true;

    step("geometry", [&] { window_._save_geometry(); });
    if (unregister_hotkeys)
        step("hotkeys", unregister_hotkeys);
    step("focus", [&] {
        if (window_.focus_mode)
            window_.focus_mode->end_quietly(NOTIFICATION_WAIT_MS);
    });
    step("tracking", [&] {
        if (window_.tracker->is_tracking())
            window_.tracker->stop_tracking();
    });
    if (window_.worker)
        window_.worker->stop();
    if (window_.thread) {
        window_.thread->quit();
        if (!window_.thread->wait(THREAD_WAIT_MS)) {
            thread_outlived_wait_ = true;
            spdlog::warn("⚠️ Поток трекера не завершился за {} мс; выход дождётся его", THREAD_WAIT_MS);
        }
    }
    if (close_overlay)
        step("overlay", close_overlay);
    if (stop_local_api)
        step("local api", stop_local_api);

    // Hidden first: the application's quit closes every shown window, and the
    // close question must not come up in the middle of the exit.
    window_.hide();
    spdlog::info("👋 Выход из приложения");
    if (window_.app)
        window_.app->quit();
}
