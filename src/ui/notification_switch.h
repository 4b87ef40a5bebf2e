#pragma once

#include <QObject>

#include <functional>
#include <memory>

class BackgroundJobs;

// Changes the system's notification setting for focus mode in the
// background (a job of the context's BackgroundJobs, never cancelled), so
// that a slow change never holds up the GUI thread. Requests run one at a
// time in the order they were made; each answer comes back as `finished` on
// the thread that owns this object.
class NotificationSwitch : public QObject
{
    Q_OBJECT
public:
    // The change itself: true when the setting was written. The default is
    // WindowsFocusManager::set_focus_mode.
    using Change = std::function<bool(bool suppressed)>;

    explicit NotificationSwitch(BackgroundJobs &jobs, QObject *parent = nullptr, Change change = {});
    // Waits a little for a change under way; one that takes longer finishes
    // on its own without reporting back.
    ~NotificationSwitch() override;

    // Queues a change and returns at once.
    void request(bool suppressed);
    // Waits up to `timeout_ms` until every queued change has run; true when
    // they all have. For the exit, which must give the setting back.
    bool wait_until_done(int timeout_ms);
    bool busy() const;

Q_SIGNALS:
    void finished(bool suppressed, bool ok);

private:
    struct State;
    static void serve(std::shared_ptr<State> state);
    BackgroundJobs &jobs_;
    std::shared_ptr<State> state_;
};
