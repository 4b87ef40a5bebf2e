#include "support/accessible_tree.h"

#include "support/xvfb_session.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QUuid>

namespace {

constexpr int kCallTimeoutMs = 5000;
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
const QString kValue = QStringLiteral("org.a11y.atspi.Value");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

// AtspiStateType bits.
constexpr int kStateChecked = 4;
constexpr int kStateShowing = 25;

QVariant unwrap(const QVariant &v)
{
    if (v.canConvert<QDBusVariant>())
        return v.value<QDBusVariant>().variant();
    return v;
}

} // namespace

AccessibleTree::AccessibleTree(const XvfbSession &x)
    : x_(x), connection_name_(QStringLiteral("a11y-") + QUuid::createUuid().toString(QUuid::Id128))
{
}

AccessibleTree::~AccessibleTree()
{
    bus_.reset();
    QDBusConnection::disconnectFromBus(connection_name_);
    QDBusConnection::disconnectFromBus(connection_name_ + QStringLiteral("-session"));
}

bool AccessibleTree::connected()
{
    if (bus_)
        return bus_->isConnected();
    if (x_.bus_address().isEmpty()) {
        error_ = QStringLiteral("the session has no bus");
        return false;
    }
    QDBusConnection session =
        QDBusConnection::connectToBus(x_.bus_address(), connection_name_ + QStringLiteral("-session"));
    if (!session.isConnected()) {
        error_ = QStringLiteral("no session bus: ") + session.lastError().message();
        return false;
    }
    // Asking starts the accessibility bus (at-spi-bus-launcher) if needed.
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusReply<QString> address = session.call(ask, QDBus::Block, 20000);
    if (!address.isValid() || address.value().isEmpty()) {
        error_ = QStringLiteral("no accessibility bus: ") + address.error().message();
        return false;
    }
    bus_ = QDBusConnection::connectToBus(address.value(), connection_name_);
    if (!bus_->isConnected()) {
        error_ = QStringLiteral("cannot reach the accessibility bus: ") + bus_->lastError().message();
        return false;
    }
    return true;
}

QDBusMessage AccessibleTree::call(const Node &node, const QString &interface, const QString &method,
                                  const QList<QVariant> &args)
{
    if (!connected())
        return {};
    QDBusMessage m = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    m.setArguments(args);
    return bus_->call(m, QDBus::Block, kCallTimeoutMs);
}

QVariant AccessibleTree::property(const Node &node, const QString &interface, const QString &name)
{
    const QDBusMessage reply = call(node, kProperties, QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return unwrap(reply.arguments().first());
}

std::optional<AccessibleTree::Node> AccessibleTree::application(const QString &name)
{
    if (!connected())
        return std::nullopt;
    QDBusMessage list = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("ListNames"));
    const QDBusReply<QStringList> names = bus_->call(list, QDBus::Block, kCallTimeoutMs);
    if (!names.isValid())
        return std::nullopt;
    for (const QString &service : names.value()) {
        if (!service.startsWith(QLatin1Char(':')))
            continue;
        const Node root{service, kRootPath};
        if (property(root, kAccessible, QStringLiteral("Name")).toString() == name)
            return root;
    }
    return std::nullopt;
}

QList<AccessibleTree::Node> AccessibleTree::children(const Node &node)
{
    QList<Node> out;
    const QDBusMessage reply = call(node, kAccessible, QStringLiteral("GetChildren"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return out;
    const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString service;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> service >> path;
        arg.endStructure();
        out.push_back({service, path.path()});
    }
    arg.endArray();
    return out;
}

QString AccessibleTree::name(const Node &node)
{
    return property(node, kAccessible, QStringLiteral("Name")).toString();
}

unsigned AccessibleTree::role(const Node &node)
{
    const QDBusMessage reply = call(node, kAccessible, QStringLiteral("GetRole"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    return reply.arguments().first().toUInt();
}

quint64 AccessibleTree::states(const Node &node)
{
    const QDBusMessage reply = call(node, kAccessible, QStringLiteral("GetState"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
    QList<quint32> words;
    arg >> words;
    quint64 bits = 0;
    for (int i = 0; i < words.size() && i < 2; ++i)
        bits |= quint64(words[i]) << (32 * i);
    return bits;
}

bool AccessibleTree::showing(const Node &node)
{
    return states(node) & (quint64(1) << kStateShowing);
}

bool AccessibleTree::checked(const Node &node)
{
    return states(node) & (quint64(1) << kStateChecked);
}

QString AccessibleTree::text_of(const Node &node)
{
    const QDBusMessage reply = call(node, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"),
                                    {QVariant::fromValue(0), QVariant::fromValue(-1)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().toString();
}

int AccessibleTree::character_count(const Node &node)
{
    const QVariant v = property(node, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("CharacterCount"));
    return v.isValid() ? v.toInt() : -1;
}

QRect AccessibleTree::extents(const Node &node)
{
    // Coordinates relative to the screen (ATSPI_COORD_TYPE_SCREEN).
    const QDBusMessage reply = call(node, kComponent, QStringLiteral("GetExtents"), {QVariant::fromValue(quint32(0))});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
    int x = 0, y = 0, w = 0, h = 0;
    arg.beginStructure();
    arg >> x >> y >> w >> h;
    arg.endStructure();
    return QRect(x, y, w, h);
}

std::optional<double> AccessibleTree::value(const Node &node)
{
    const QVariant v = property(node, kValue, QStringLiteral("CurrentValue"));
    if (!v.isValid())
        return std::nullopt;
    return v.toDouble();
}

std::optional<double> AccessibleTree::maximum(const Node &node)
{
    const QVariant v = property(node, kValue, QStringLiteral("MaximumValue"));
    if (!v.isValid())
        return std::nullopt;
    return v.toDouble();
}

bool AccessibleTree::set_value(const Node &node, double value)
{
    const QDBusMessage reply =
        call(node, kProperties, QStringLiteral("Set"),
             {kValue, QStringLiteral("CurrentValue"), QVariant::fromValue(QDBusVariant(QVariant(value)))});
    return reply.type() == QDBusMessage::ReplyMessage;
}

void AccessibleTree::walk(const Node &node, const std::function<bool(const Node &)> &match, int max_children,
                          QList<Node> &out, bool first_only, int depth)
{
    if (depth > 40 || (first_only && !out.isEmpty()))
        return;
    // The application object itself has no SHOWING state.
    if (node.path != kRootPath && !showing(node))
        return;
    if (match(node)) {
        out.push_back(node);
        if (first_only)
            return;
    }
    const QList<Node> kids = children(node);
    if (kids.size() > max_children)
        return;
    for (const Node &kid : kids)
        walk(kid, match, max_children, out, first_only, depth + 1);
}

std::optional<AccessibleTree::Node> AccessibleTree::find(const Node &root,
                                                         const std::function<bool(const Node &)> &match,
                                                         int max_children)
{
    QList<Node> out;
    walk(root, match, max_children, out, true, 0);
    if (out.isEmpty())
        return std::nullopt;
    return out.first();
}

std::optional<AccessibleTree::Node> AccessibleTree::find(const Node &root, unsigned wanted_role,
                                                         const QString &wanted_name)
{
    return find(root, [&](const Node &n) { return name(n) == wanted_name && role(n) == wanted_role; });
}

QList<AccessibleTree::Node> AccessibleTree::find_all(const Node &root,
                                                     const std::function<bool(const Node &)> &match,
                                                     int max_children)
{
    QList<Node> out;
    walk(root, match, max_children, out, false, 0);
    return out;
}

void AccessibleTree::dump_into(const Node &node, int depth, int indent, QString &out)
{
    const QRect r = extents(node);
    out += QString(indent * 2, QLatin1Char(' ')) + QString::number(role(node)) + QLatin1Char(' ')
           + QLatin1Char('"') + name(node) + QLatin1Char('"') + QLatin1Char(' ')
           + QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
           + (showing(node) ? QString() : QStringLiteral(" (hidden)")) + QLatin1Char('\n');
    if (depth <= 0)
        return;
    const QList<Node> kids = children(node);
    if (kids.size() > 60) {
        out += QString((indent + 1) * 2, QLatin1Char(' ')) + QString::number(kids.size())
               + QStringLiteral(" children\n");
        return;
    }
    for (const Node &kid : kids)
        dump_into(kid, depth - 1, indent + 1, out);
}

QString AccessibleTree::dump(const Node &node, int depth)
{
    QString out;
    dump_into(node, depth, 0, out);
    return out;
}
