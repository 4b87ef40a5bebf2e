#include "support/x_window_info.h"

#include "support/xvfb_session.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>

namespace {

std::optional<XWindowInfo> parse(const QByteArray &out)
{
    const QString text = QString::fromUtf8(out);
    const auto field = [&text](const QString &name) -> QString {
        const QRegularExpression re(QStringLiteral("^\\s*") + QRegularExpression::escape(name)
                                        + QStringLiteral(":\\s*(\\S+)"),
                                    QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = re.match(text);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    const QRegularExpressionMatch id =
        QRegularExpression(QStringLiteral("Window id: (0x[0-9a-fA-F]+)")).match(text);
    if (!id.hasMatch())
        return std::nullopt;
    XWindowInfo info;
    bool ok = false;
    info.id = id.captured(1).toULong(&ok, 16);
    info.geometry = QRect(field(QStringLiteral("Absolute upper-left X")).toInt(),
                          field(QStringLiteral("Absolute upper-left Y")).toInt(), field(QStringLiteral("Width")).toInt(),
                          field(QStringLiteral("Height")).toInt());
    info.map_state = field(QStringLiteral("Map State"));
    return info;
}

} // namespace

std::optional<XWindowInfo> x_window_info(const XvfbSession &x, unsigned long window)
{
    QByteArray out;
    if (x.run({QStringLiteral("xwininfo"), QStringLiteral("-id"), QString::number(window)}, 10000, &out) != 0)
        return std::nullopt;
    return parse(out);
}

std::optional<XWindowInfo> x_window_named(const XvfbSession &x, const QString &name)
{
    QByteArray out;
    if (x.run({QStringLiteral("xwininfo"), QStringLiteral("-name"), name}, 10000, &out) != 0)
        return std::nullopt;
    return parse(out);
}
