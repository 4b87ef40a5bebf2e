#include "ui/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

const char *const kObjectName = "wheel_guard";

bool is_guarded(QObject *object)
{
    return qobject_cast<QComboBox *>(object) || qobject_cast<QAbstractSpinBox *>(object);
}

} // namespace

WheelGuard *WheelGuard::install(QCoreApplication &app)
{
    if (auto *existing = app.findChild<WheelGuard *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly))
        return existing;
    auto *guard = new WheelGuard(&app);
    guard->setObjectName(QLatin1String(kObjectName));
    app.installEventFilter(guard);
    return guard;
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // Qt gives these controls the focus on a wheel (Qt::WheelFocus)
        // before they see it: clicks and Tab only.
        if (is_guarded(watched)) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->focusPolicy() == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
        }
        break;
    case QEvent::Wheel:
        if (is_guarded(watched) && !static_cast<QWidget *>(watched)->hasFocus()) {
            // Ignored and handled: Qt hands the wheel on to the parents
            // (the scrolling page), the control never sees it.
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
