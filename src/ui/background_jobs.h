#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <list>
#include <type_traits>
#include <utility>

// What a background job may ask while it runs.
class JobControl
{
public:
    explicit JobControl(std::function<bool()> cancelled) : cancelled_(std::move(cancelled)) {}
    // True once the job was cancelled (at exit, or through its handle): a
    // long job checks it between steps and returns early; its result is
    // then dropped.
    bool cancelled() const { return cancelled_(); }

private:
    std::function<bool()> cancelled_;
};

// A job started by BackgroundJobs::run.
class JobHandle
{
public:
    JobHandle() = default;
    explicit JobHandle(QFuture<void> future) : future_(std::move(future)) {}
    // Asks the job to stop; its result is not delivered.
    void cancel() { future_.cancel(); }
    bool is_finished() const { return future_.isFinished(); }
    bool is_cancelled() const { return future_.isCanceled(); }
    // Waits until the job has run (Qt may run one that has not started yet
    // on the calling thread). Its result is still delivered through the
    // event loop.
    void wait() { future_.waitForFinished(); }

private:
    QFuture<void> future_;
};

// Background work of the GUI (reports, exports, training, heavy queries, the
// notification switch) runs through this one helper: the work on a thread of
// its pool (QtConcurrent::run), its result handed to `done` on the thread
// that owns this object (the GUI thread) through a QFutureWatcher. The
// tracker's worker keeps its own QThread.
//
// A job that throws logs the error and delivers nothing; an exception never
// reaches the event loop. The exit sequence cancels the jobs that allow it
// and waits for all of them (wait_all); the destructor waits without limit,
// so a job never outlives the storage it reads.
class BackgroundJobs : public QObject
{
    Q_OBJECT
public:
    enum class Cancel {
        at_exit, // cancelled by cancel_all() (reports, exports, queries)
        never,   // runs to its end whatever happens (giving a system setting back)
    };

    explicit BackgroundJobs(QObject *parent = nullptr);
    ~BackgroundJobs() override;

    // Runs `work(const JobControl &)` in the background and hands its result
    // to `done` (no argument when the work answers void) on this object's
    // thread, unless the job was cancelled or `receiver` (when given) is gone
    // by then.
    template <typename Work, typename Done>
    JobHandle run(Work work, Done done, QObject *receiver = nullptr, Cancel cancel = Cancel::at_exit);
    // A job whose result nobody waits for.
    template <typename Work>
    JobHandle run(Work work, Cancel cancel = Cancel::at_exit)
    {
        using R = std::invoke_result_t<Work &, const JobControl &>;
        if constexpr (std::is_void_v<R>)
            return run(std::move(work), [] {}, nullptr, cancel);
        else
            return run(std::move(work), [](const R &) {}, nullptr, cancel);
    }

    // Cancels every running job that allows it.
    void cancel_all();
    // Waits up to `timeout_ms` until no job runs; true when none does.
    bool wait_all(int timeout_ms);
    // Jobs started and not yet delivered.
    int running() const { return static_cast<int>(jobs_.size()); }

private:
    struct Entry
    {
        quint64 id = 0;
        QFuture<void> future;
        bool cancellable = true;
    };
    static void log_failure(const char *where, std::exception_ptr error);
    void _forget(quint64 id);

    QThreadPool pool_;
    std::list<Entry> jobs_; // GUI thread only
    quint64 next_id_ = 0;
};

template <typename Work, typename Done>
JobHandle BackgroundJobs::run(Work work, Done done, QObject *receiver, Cancel cancel)
{
    using R = std::invoke_result_t<Work &, const JobControl &>;
    QFuture<R> future = QtConcurrent::run(&pool_, [work = std::move(work)](QPromise<R> &promise) mutable {
        const JobControl control([&promise] { return promise.isCanceled(); });
        try {
            if constexpr (std::is_void_v<R>)
                work(control);
            else
                promise.addResult(work(control));
        } catch (...) {
            log_failure("job", std::current_exception());
            // No result: nothing is delivered.
            promise.future().cancel();
        }
    });
    auto *watcher = new QFutureWatcher<R>(this);
    const QPointer<QObject> guard(receiver);
    const bool has_receiver = receiver != nullptr;
    const quint64 id = ++next_id_;
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, guard, has_receiver, id, done = std::move(done)]() mutable {
                const QFuture<R> f = watcher->future();
                _forget(id);
                watcher->deleteLater();
                if (f.isCanceled() || (has_receiver && !guard))
                    return;
                try {
                    if constexpr (std::is_void_v<R>)
                        done();
                    else if (f.resultCount() > 0)
                        done(f.result());
                } catch (...) {
                    log_failure("result", std::current_exception());
                }
            });
    watcher->setFuture(future);
    jobs_.push_back({id, QFuture<void>(future), cancel == Cancel::at_exit});
    return JobHandle(QFuture<void>(future));
}
