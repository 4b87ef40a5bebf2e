#pragma once

#include <QApplication>
#include <QCursor>

// The application-wide wait cursor for as long as the guard lives: shown when
// it is made, restored when it goes, however the scope is left (return or
// exception). GUI thread only.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
