#pragma once

#include "platform/platform.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

// Screen lock and unlock from D-Bus:
// - the session bus's ActiveChanged(bool) of org.freedesktop.ScreenSaver and
//   of the GNOME, MATE and Cinnamon screen savers;
// - logind's LockedHint and Active of our session on the system bus.
// Either bus may be missing. The monitor runs its own thread with an event
// loop; the callbacks run there.
class DBusLockMonitor final : public platform::ScreenLockMonitor
{
public:
    DBusLockMonitor(std::function<void()> on_lock, std::function<void()> on_unlock);
    ~DBusLockMonitor() override;

    bool start() override;
    void stop() override;
    std::string error() const override;

    // Which sources answered at start (for tests and the log).
    bool session_bus_connected() const { return session_connected_; }
    bool system_bus_connected() const { return system_connected_; }

    void report(bool locked); // called on the monitor's thread

private:
    bool connect_buses(); // on the monitor's thread

    std::function<void()> on_lock_;
    std::function<void()> on_unlock_;
    std::atomic<bool> active_{false};
    mutable std::mutex mutex_;
    std::optional<bool> last_;
    std::string error_;
    QThread *thread_ = nullptr;
    QObject *receiver_ = nullptr; // lives on thread_
    QString session_name_;
    QString system_name_;
    bool connected_once_ = false;
    std::atomic<bool> session_connected_{false};
    std::atomic<bool> system_connected_{false};
};

// Receives the bus signals on the monitor's thread.
class DBusLockReceiver : public QObject
{
    Q_OBJECT
public:
    explicit DBusLockReceiver(DBusLockMonitor *monitor) : monitor_(monitor) {}

public Q_SLOTS:
    void on_active_changed(bool active);
    void on_properties_changed(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    DBusLockMonitor *monitor_;
    bool locked_hint_ = false; // logind's view of our session
    bool active_ = true;
};
