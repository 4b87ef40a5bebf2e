#include "ui/widgets/focus_warning_window.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

// Clicks pass through it. The window system is told so (transparent for
// input), and on X11 the banner also stays out of the window manager's hands:
// a reparenting window manager would put a frame of its own around it, which
// would take the clicks the banner lets through. Such a window stays above the
// managed windows and never takes the keyboard.
FocusWarningWindow::FocusWarningWindow(QWidget *parent)
    : QWidget(parent, Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint | Qt::Tool
                          | Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint)
{
    setObjectName(QStringLiteral("focus_warning"));
    setWindowTitle(QStringLiteral("Tempovia Focus"));
    setAttribute(Qt::WA_TranslucentBackground);
    // It only warns: the program in front keeps the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(WIDTH, HEIGHT);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    bg_frame = new QFrame(this);
    bg_frame->setObjectName(QStringLiteral("focus_warning_frame"));
    bg_frame->setStyleSheet(QStringLiteral("QFrame { background-color: rgba(239, 68, 68, 0.95); "
                                           "border: 2px solid #b91c1c; border-radius: 15px; }"));

    auto *inner = new QVBoxLayout(bg_frame);

    label = new QLabel(QStringLiteral("⚠️ ВЕРНИСЬ К РАБОТЕ!\nУ тебя активна фокус-сессия!"), bg_frame);
    label->setObjectName(QStringLiteral("focus_warning_label"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral(
        "color: white; font-size: 18px; font-weight: bold; border: none; background: transparent;"));

    inner->addWidget(label);
    outer->addWidget(bg_frame);
}
