#include "platform/platform.h"

#include <mutex>

namespace platform {

namespace {
std::mutex &services_mutex()
{
    static std::mutex m;
    return m;
}
std::shared_ptr<PlatformServices> &installed()
{
    static std::shared_ptr<PlatformServices> s;
    return s;
}
} // namespace

std::shared_ptr<PlatformServices> services_ptr()
{
    std::lock_guard lock(services_mutex());
    auto &s = installed();
    if (!s)
        s = create_native_services();
    return s;
}

PlatformServices &services()
{
    // The object stays alive while it is installed; a test that replaces it
    // keeps its own reference for as long as it uses it.
    return *services_ptr();
}

void install_services(std::shared_ptr<PlatformServices> replacement)
{
    std::lock_guard lock(services_mutex());
    installed() = std::move(replacement);
}

} // namespace platform
