#pragma once

#include "core/current_stats.h"
#include "core/session_record.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QuietPasses;
class Tempovia;

// Drives the tracking engine from the tracker thread: once a second, while
// tracking, one window-change step, then today's statistics, then the idle
// period the step finished (if any). Move it to a QThread and connect the
// thread's started() to run(); stop() ends the loop within one pass.
class TrackerWorker : public QObject
{
    Q_OBJECT
public:
    // Made on the tracker thread for its lifetime: initialises what the
    // window probe needs there (COM on Windows). Empty: the engine's platform
    // services set the thread up.
    using ThreadScopeFactory = std::function<std::shared_ptr<void>()>;

    explicit TrackerWorker(Tempovia *tracker, ThreadScopeFactory thread_scope = {});

    Tempovia *tracker;

    // Ends the loop and wakes its sleep; returns at once. Safe from any thread,
    // also before run() has begun.
    void stop();
    bool is_running() const { return running.load(); }
    // The pause between passes (1000 ms; tests shorten it).
    void set_interval(std::chrono::milliseconds interval) { _interval_ms.store(interval.count()); }
    // The window's grant of quiet passes: a tracking pass's record within it
    // is kept there instead of being sent. Set before the thread starts.
    void set_quiet_passes(QuietPasses *passes) { _quiet = passes; }

public Q_SLOTS:
    void run();

Q_SIGNALS:
    void stats_updated(const CurrentStats &stats);
    void log_message(const QString &text);
    void idle_ended(const SessionRecord &record);

private:
    void pass();

    ThreadScopeFactory _thread_scope;
    QuietPasses *_quiet = nullptr;
    std::atomic<bool> running{false};
    std::atomic<bool> _stop_requested{false};
    std::atomic<long long> _interval_ms{1000};
    std::mutex _wait_mutex;
    std::condition_variable _wake;
};
