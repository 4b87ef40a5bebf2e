#include "ui/tracker_worker.h"

#include "core/tracker.h"
#include "platform/platform.h"
#include "ui/quiet_passes.h"

#include <exception>

TrackerWorker::TrackerWorker(Tempovia *engine, ThreadScopeFactory thread_scope)
    : QObject(nullptr), tracker(engine), _thread_scope(std::move(thread_scope))
{
    qRegisterMetaType<CurrentStats>("CurrentStats");
    qRegisterMetaType<SessionRecord>("SessionRecord");
}

void TrackerWorker::stop()
{
    {
        std::lock_guard guard(_wait_mutex);
        _stop_requested.store(true);
        running.store(false);
    }
    _wake.notify_all();
}

void TrackerWorker::pass()
{
    // Today's figures roll over at midnight whether tracking runs or not; a
    // stopped tracker still sends the fresh (empty) day once.
    try {
        const bool new_day = tracker->check_day_rollover();
        if (!tracker->is_tracking()) {
            if (new_day)
                Q_EMIT stats_updated(tracker->get_current_stats());
            return;
        }
        tracker->check_window_change();
        CurrentStats stats = tracker->get_pass_stats();
        if (!_quiet || !_quiet->keep(stats))
            Q_EMIT stats_updated(stats);
        if (auto idle = tracker->take_last_finished_idle())
            Q_EMIT idle_ended(*idle);
    } catch (const std::exception &e) {
        Q_EMIT log_message(QStringLiteral("❌ Ошибка в потоке: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        Q_EMIT log_message(QStringLiteral("❌ Ошибка в потоке: unknown error"));
    }
}

void TrackerWorker::run()
{
    {
        std::lock_guard guard(_wait_mutex);
        if (_stop_requested.load())
            return;
        running.store(true);
    }
    {
        std::shared_ptr<void> scope;
        if (_thread_scope)
            scope = _thread_scope();
        else if (const auto &services = tracker->platform_services())
            scope = std::shared_ptr<platform::ThreadServices>(services->init_worker_thread());
        Q_EMIT log_message(QStringLiteral("🚀 Фоновый поток трекера запущен"));
        while (running.load()) {
            pass();
            std::unique_lock guard(_wait_mutex);
            _wake.wait_for(guard, std::chrono::milliseconds(_interval_ms.load()),
                           [this] { return _stop_requested.load(); });
        }
    }
    Q_EMIT log_message(QStringLiteral("🛑 Фоновый поток остановлен"));
}
