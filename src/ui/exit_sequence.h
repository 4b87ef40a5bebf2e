#pragma once

#include <QObject>

#include <functional>

class AppContext;

// The one orderly way out of the program, whatever asked for it ("Выход" in
// the tray, "No" to the close question, SIGTERM or SIGINT, the end of the
// desktop session): save the geometry, release the hotkeys, end focus mode,
// stop tracking (the running session and the write buffer reach storage),
// stop the tracker thread, cancel and wait for the background jobs, wait for
// a running training of the learnt classifier, close the overlay, stop the
// REST server, hide the window, quit the event loop. It runs once; later
// requests do nothing.
//
// The engine, the jobs and the application come from the context; the steps
// of the window and of parts that exist later are given as hooks (a missing
// hook is a step skipped).
class ExitSequence : public QObject
{
    Q_OBJECT
public:
    static constexpr int THREAD_WAIT_MS = 2000;
    static constexpr int NOTIFICATION_WAIT_MS = 3000;
    static constexpr int JOBS_WAIT_MS = 3000;
    static constexpr int TRAINING_WAIT_MS = 30000;

    explicit ExitSequence(AppContext &context, QObject *parent = nullptr);

    void run();
    // True from the start of run(): the window then closes without asking.
    bool running() const { return running_; }
    // The tracker thread was still running after the wait (it is never
    // destroyed while it runs: the window waits for it when it goes).
    bool thread_outlived_wait() const { return thread_outlived_wait_; }

    std::function<void()> save_geometry;
    std::function<void()> unregister_hotkeys;
    // Ends a running focus session quietly, waiting at most that long for the
    // notification setting to be given back.
    std::function<void(int wait_ms)> end_focus;
    // Asks the tracker worker to stop and its thread to quit; true when the
    // thread ended within the wait.
    std::function<bool(int wait_ms)> stop_worker;
    // Waits for a running training of the learnt classifier (it cannot be
    // interrupted); true when none runs any more.
    std::function<bool(int wait_ms)> wait_training;
    std::function<void()> close_overlay;
    std::function<void()> stop_local_api;
    std::function<void()> hide_window;

private:
    AppContext &context_;
    bool running_ = false;
    bool thread_outlived_wait_ = false;
};
