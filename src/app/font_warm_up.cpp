#include "app/font_warm_up.h"

#if defined(__linux__)
#include <dlfcn.h>

#include <thread>
#endif

#if defined(__linux__)
namespace {

struct FontConfigurationWarmUp
{
    std::thread thread;
    // Also at exit() before main returns.
    ~FontConfigurationWarmUp()
    {
        if (thread.joinable())
            thread.join();
    }
};
FontConfigurationWarmUp font_configuration_warm_up;

} // namespace

void start_font_configuration_warm_up()
{
    // Qt's GUI library links fontconfig: it is loaded before main runs.
    auto *init = reinterpret_cast<int (*)()>(::dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init || font_configuration_warm_up.thread.joinable())
        return;
    try {
        font_configuration_warm_up.thread = std::thread(init);
    } catch (...) {
        // No thread: Qt reads the configuration when it needs it.
    }
}

void wait_for_font_configuration()
{
    if (font_configuration_warm_up.thread.joinable())
        font_configuration_warm_up.thread.join();
}
#else
void start_font_configuration_warm_up() {}
void wait_for_font_configuration() {}
#endif
