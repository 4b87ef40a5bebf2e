#include "app/tempovia_application.h"

#include "app/crash_handler.h"
#include "platform/character_set.h"

#include <spdlog/spdlog.h>

TempoviaApplication::TempoviaApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setQuitOnLastWindowClosed(false);
    // The base class has just set the C library's locale from the environment.
    const std::string utf8 = platform::use_utf8_character_set();
    if (!utf8.empty())
        spdlog::info("Локаль окружения без UTF-8: символы берутся из {}", utf8);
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
