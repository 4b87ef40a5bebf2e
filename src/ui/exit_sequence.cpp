#include "ui/exit_sequence.h"

#include "core/tracker.h"
#include "ui/app_context.h"
#include "ui/background_jobs.h"

#include <QApplication>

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

ExitSequence::ExitSequence(AppContext &context, QObject *parent) : QObject(parent), context_(context)
{
    setObjectName(QStringLiteral("exit_sequence"));
}

void ExitSequence::run()
{
    if (running_)
        return;
    running_ = true;

    if (save_geometry)
        step("geometry", save_geometry);
    if (unregister_hotkeys)
        step("hotkeys", unregister_hotkeys);
    if (end_focus)
        step("focus", [&] { end_focus(NOTIFICATION_WAIT_MS); });
    step("tracking", [&] {
        Tempovia &tracker = context_.engine();
        if (tracker.is_tracking())
            tracker.stop_tracking();
    });
    if (stop_worker && !stop_worker(THREAD_WAIT_MS)) {
        thread_outlived_wait_ = true;
        spdlog::warn("⚠️ Поток трекера не завершился за {} мс; выход дождётся его", THREAD_WAIT_MS);
    }
    step("jobs", [&] {
        BackgroundJobs &jobs = context_.jobs();
        jobs.cancel_all();
        if (!jobs.wait_all(JOBS_WAIT_MS))
            spdlog::warn("⚠️ Фоновые задачи не завершились за {} мс; выход дождётся их", JOBS_WAIT_MS);
    });
    if (wait_training && !wait_training(TRAINING_WAIT_MS))
        spdlog::warn("⚠️ Обучение ML не завершилось за {} мс; выход дождётся его", TRAINING_WAIT_MS);
    if (close_overlay)
        step("overlay", close_overlay);
    if (stop_local_api)
        step("local api", stop_local_api);

    // Hidden first: the application's quit closes every shown window, and the
    // close question must not come up in the middle of the exit.
    if (hide_window)
        hide_window();
    spdlog::info("👋 Выход из приложения");
    if (QApplication *app = context_.app())
        app->quit();
}
