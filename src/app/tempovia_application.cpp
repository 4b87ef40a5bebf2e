#include "app/tempovia_application.h"

#include "app/crash_handler.h"

TempoviaApplication::TempoviaApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setQuitOnLastWindowClosed(false);
}

bool TempoviaApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        global_exception_handler(std::current_exception());
        return false;
    }
}
