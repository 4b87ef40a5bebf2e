#pragma once

#include <QObject>

class QCoreApplication;

// The rule for the mouse wheel over value controls, for the whole program:
// a wheel turned over a combo box or a spin box (date and time boxes too)
// that does not have the keyboard focus changes nothing; the page or list
// under it scrolls on instead. A control the user clicked (or reached with
// Tab) takes the wheel as usual. The wheel no longer gives these controls
// the focus.
//
// One application-wide event filter, installed once by the application
// context: every widget built later (pages, boards, dialogs) follows it
// without doing anything. GUI thread only.
class WheelGuard : public QObject
{
    Q_OBJECT
public:
    // Installs the guard on `app` unless it is there already; answers it.
    static WheelGuard *install(QCoreApplication &app);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelGuard(QObject *parent) : QObject(parent) {}
};
