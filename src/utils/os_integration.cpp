#include "utils/os_integration.h"

#include "platform/platform.h"

#include <spdlog/spdlog.h>

#include <exception>

bool WindowsFocusManager::set_focus_mode(bool enabled)
{
    try {
        const platform::NotificationResult result = platform::services().set_notifications_suppressed(enabled);
        switch (result.status) {
        case platform::NotificationResult::Status::done:
            spdlog::info("Режим 'Не беспокоить' Windows: {}", enabled ? "ВКЛЮЧЕН" : "ВЫКЛЮЧЕН");
            return true;
        case platform::NotificationResult::Status::unsupported:
            return false;
        case platform::NotificationResult::Status::failed:
            spdlog::error("Ошибка переключения Focus Assist: {}", result.error);
            return false;
        }
    } catch (const std::exception &e) {
        spdlog::error("Ошибка переключения Focus Assist: {}", e.what());
    } catch (...) {
        spdlog::error("Ошибка переключения Focus Assist: unknown error");
    }
    return false;
}
