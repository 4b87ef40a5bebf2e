#include "platform/x11/dbus_lock_monitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QThread>

#include <unistd.h>

namespace {

struct SaverName
{
    const char *interface;
    const char *path;
};

// The screen savers that announce ActiveChanged(bool) on the session bus.
constexpr SaverName screen_savers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
    {"org.freedesktop.ScreenSaver", "/ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
    {"org.mate.ScreenSaver", "/org/mate/ScreenSaver"},
    {"org.cinnamon.ScreenSaver", "/org/cinnamon/ScreenSaver"},
};

std::atomic<int> g_connection_counter{0};

bool system_bus_reachable()
{
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (!address.isEmpty())
        return true;
    return QFileInfo::exists(QStringLiteral("/run/dbus/system_bus_socket")) ||
           QFileInfo::exists(QStringLiteral("/var/run/dbus/system_bus_socket"));
}

// A private connection to a bus: the address in `address_variable` when it is
// set (read now, so a bus started later in the process's life, as in tests,
// is found), else the standard bus of `type`.
QDBusConnection connect_bus(QDBusConnection::BusType type, const char *address_variable, const QString &name)
{
    const QString address = qEnvironmentVariable(address_variable);
    return address.isEmpty() ? QDBusConnection::connectToBus(type, name) : QDBusConnection::connectToBus(address, name);
}

QDBusMessage logind_manager_call(const QString &method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                          QStringLiteral("/org/freedesktop/login1"),
                                          QStringLiteral("org.freedesktop.login1.Manager"), method);
}

} // namespace

void DBusLockReceiver::on_active_changed(bool active)
{
    monitor_->report(active);
}

void DBusLockReceiver::on_properties_changed(const QString &interface, const QVariantMap &changed,
                                             const QStringList &)
{
    if (interface != QLatin1String("org.freedesktop.login1.Session"))
        return;
    // The session counts as locked while its screen is locked or another
    // session has the seat; coming back to a session whose screen is still
    // locked is no unlock yet.
    const bool before = locked_hint_ || !active_;
    if (changed.contains(QStringLiteral("LockedHint")))
        locked_hint_ = changed.value(QStringLiteral("LockedHint")).toBool();
    if (changed.contains(QStringLiteral("Active")))
        active_ = changed.value(QStringLiteral("Active")).toBool();
    const bool after = locked_hint_ || !active_;
    if (after != before)
        monitor_->report(after);
}

DBusLockMonitor::DBusLockMonitor(std::function<void()> on_lock, std::function<void()> on_unlock)
    : on_lock_(std::move(on_lock)), on_unlock_(std::move(on_unlock))
{
    const int n = ++g_connection_counter;
    session_name_ = QStringLiteral("tempovia_lock_session_%1").arg(n);
    system_name_ = QStringLiteral("tempovia_lock_system_%1").arg(n);
}

DBusLockMonitor::~DBusLockMonitor()
{
    active_ = false;
    if (thread_) {
        QObject *receiver = receiver_;
        const QString session = session_name_, system = system_name_;
        QMetaObject::invokeMethod(
            receiver,
            [receiver, session, system] {
                QDBusConnection::disconnectFromBus(session);
                QDBusConnection::disconnectFromBus(system);
                delete receiver;
            },
            Qt::BlockingQueuedConnection);
        thread_->quit();
        thread_->wait();
        delete thread_;
    }
}

std::string DBusLockMonitor::error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

void DBusLockMonitor::report(bool locked)
{
    if (!active_)
        return;
    std::function<void()> cb;
    {
        std::lock_guard lock(mutex_);
        if (last_ == locked)
            return; // the same event from a second source
        last_ = locked;
        cb = locked ? on_lock_ : on_unlock_;
    }
    if (cb && active_)
        cb();
}

bool DBusLockMonitor::connect_buses()
{
    auto *receiver = static_cast<DBusLockReceiver *>(receiver_);
    QStringList problems;

    QDBusConnection session = connect_bus(QDBusConnection::SessionBus, "DBUS_SESSION_BUS_ADDRESS", session_name_);
    if (session.isConnected()) {
        bool any = false;
        for (const SaverName &s : screen_savers)
            any |= session.connect(QString(), QString::fromLatin1(s.path), QString::fromLatin1(s.interface),
                                   QStringLiteral("ActiveChanged"), receiver, SLOT(on_active_changed(bool)));
        session_connected_ = any;
        if (!any)
            problems << QStringLiteral("session bus: no match rule accepted");
    } else {
        problems << QStringLiteral("session bus: ") + session.lastError().message();
        QDBusConnection::disconnectFromBus(session_name_);
    }

    // System bus: logind's view of our session.
    if (system_bus_reachable()) {
        QDBusConnection system = connect_bus(QDBusConnection::SystemBus, "DBUS_SYSTEM_BUS_ADDRESS", system_name_);
        if (system.isConnected()) {
            QDBusMessage call = logind_manager_call(QStringLiteral("GetSessionByPID"));
            call << static_cast<quint32>(::getpid());
            auto session_path = [&system](const QDBusMessage &call) {
                const QDBusMessage reply = system.call(call, QDBus::Block, 2000);
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                    return reply.arguments().first().value<QDBusObjectPath>().path();
                return QString();
            };
            QString path = session_path(call);
            const QString session_id = qEnvironmentVariable("XDG_SESSION_ID");
            if (path.isEmpty() && !session_id.isEmpty()) {
                QDBusMessage by_id = logind_manager_call(QStringLiteral("GetSession"));
                by_id << session_id;
                path = session_path(by_id);
            }
            // Signals carry the session's real path, so without one there is nothing to follow.
            const bool ok = !path.isEmpty() &&
                            system.connect(QStringLiteral("org.freedesktop.login1"), path,
                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                           QStringLiteral("PropertiesChanged"), receiver,
                                           SLOT(on_properties_changed(QString, QVariantMap, QStringList)));
            system_connected_ = ok;
            if (!ok) {
                problems << QStringLiteral("system bus: logind session not found");
                QDBusConnection::disconnectFromBus(system_name_);
            }
        } else {
            problems << QStringLiteral("system bus: ") + system.lastError().message();
            QDBusConnection::disconnectFromBus(system_name_);
        }
    } else {
        problems << QStringLiteral("system bus: not present");
    }

    if (!session_connected_ && !system_connected_) {
        std::lock_guard lock(mutex_);
        error_ = problems.join(QStringLiteral("; ")).toStdString();
        return false;
    }
    return true;
}

bool DBusLockMonitor::start()
{
    if (!QCoreApplication::instance()) {
        std::lock_guard lock(mutex_);
        error_ = "no application object for D-Bus";
        return false;
    }
    if (!thread_) {
        thread_ = new QThread;
        thread_->setObjectName(QStringLiteral("ScreenLockListener"));
        thread_->start();
        receiver_ = new DBusLockReceiver(this);
        receiver_->moveToThread(thread_);
    }
    {
        std::lock_guard lock(mutex_);
        last_.reset();
    }
    if (!connected_once_) {
        bool ok = false;
        QMetaObject::invokeMethod(receiver_, [this, &ok] { ok = connect_buses(); }, Qt::BlockingQueuedConnection);
        if (!ok)
            return false;
        connected_once_ = true;
    }
    active_ = true;
    return true;
}

void DBusLockMonitor::stop()
{
    active_ = false;
}
