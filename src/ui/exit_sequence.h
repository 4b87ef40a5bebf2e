#pragma once

#include <functional>

class MainWindow;

// The one orderly way out of the program, whatever asked for it ("Выход" in
// the tray, "No" to the close question, SIGTERM or SIGINT, the end of the
// desktop session): save the geometry, release the hotkeys, end focus mode,
// stop tracking (the running session and the write buffer reach storage),
// stop the tracker thread, close the overlay, stop the REST server, quit the
// event loop. It runs once; later requests do nothing.
class ExitSequence
{
public:
    static constexpr int THREAD_WAIT_MS = 2000;
    static constexpr int NOTIFICATION_WAIT_MS = 3000;

    explicit ExitSequence(MainWindow &window);

    void run();
    // True from the start of run(): the window then closes without asking.
    bool running() const { return running_; }
    // The tracker thread was still running after the wait (it is never
    // destroyed while it runs: the window waits for it when it goes).
    bool thread_outlived_wait() const { return thread_outlived_wait_; }

    // The steps of parts that register them once they exist.
    std::function<void()> unregister_hotkeys;
    std::function<void()> close_overlay;
    std::function<void()> stop_local_api;

private:
    MainWindow &window_;
    bool running_ = false;
    bool thread_outlived_wait_ = false;
};
