#include "app/startup.h"

#if defined(__linux__)
#include <QCoreApplication>

#include <dlfcn.h>

#include <thread>
#endif

namespace {

#if defined(__linux__)
// Fontconfig reads its configuration and every font cache the first time it
// is asked, which Qt does when the window lays out its first text: about 5 ms
// on the GUI thread. Started on a thread of its own as soon as the
// application has its display (Qt runs its start-up functions right after
// loading the platform), it overlaps the storage's opening, and Qt's own call
// finds the configuration made. Fontconfig makes it at most once: a thread
// that comes second takes the first one's. Qt loads the library already;
// where it does not, there is nothing to do.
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

void start_font_configuration_warm_up()
{
    auto *init = reinterpret_cast<int (*)()>(::dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init || font_configuration_warm_up.thread.joinable())
        return;
    try {
        font_configuration_warm_up.thread = std::thread(init);
    } catch (...) {
        // No thread: Qt reads the configuration when it needs it.
    }
}
Q_COREAPP_STARTUP_FUNCTION(start_font_configuration_warm_up)
#endif

} // namespace

int main(int argc, char *argv[])
{
    return run_tempovia(argc, argv);
}
