#include "ui/worker.h"

#include "core/tracker.h"
#include "platform/platform.h"

#include <exception>

TrackerWorker::TrackerWorker(Tempovia *tracker_, ThreadScopeFactory thread_scope)
    : QObject(nullptr), tracker(tracker_), thread_scope_(std::move(thread_scope))
{
    qRegisterMetaType<CurrentStats>("CurrentStats");
    qRegisterMetaType<SessionRecord>("SessionRecord");
}

void TrackerWorker::stop()
{
    {
        std::lock_guard guard(wait_mutex_);
        stop_requested_.store(true);
        running_.store(false);
    }
    wake_.notify_all();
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
        Q_EMIT stats_updated(tracker->get_current_stats());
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
        std::lock_guard guard(wait_mutex_);
        if (stop_requested_.load())
            return;
        running_.store(true);
    }
    {
        std::shared_ptr<void> scope;
        if (thread_scope_)
            scope = thread_scope_();
        else if (const auto &services = tracker->platform_services())
            scope = std::shared_ptr<platform::ThreadServices>(services->init_worker_thread());
        Q_EMIT log_message(QStringLiteral("🚀 Фоновый поток трекера запущен"));
        while (running_.load()) {
            pass();
            std::unique_lock guard(wait_mutex_);
            wake_.wait_for(guard, std::chrono::milliseconds(interval_ms_.load()),
                           [this] { return stop_requested_.load(); });
        }
    }
    Q_EMIT log_message(QStringLiteral("🛑 Фоновый поток остановлен"));
}
