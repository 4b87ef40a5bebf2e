#include "utils/windows_focus_manager.h"

#include "platform/platform.h"
#include "utils/config_manager.h"

#include <spdlog/spdlog.h>

#include <exception>

namespace {

// Logs the outcome of a change; true when it was made.
bool report(const platform::NotificationResult &result, bool enabled)
{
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
    return false;
}

template <class Change>
bool guarded(Change &&change)
{
    try {
        return change();
    } catch (const std::exception &e) {
        spdlog::error("Ошибка переключения Focus Assist: {}", e.what());
    } catch (...) {
        spdlog::error("Ошибка переключения Focus Assist: unknown error");
    }
    return false;
}

} // namespace

bool WindowsFocusManager::set_focus_mode(bool enabled, ConfigManager *keep)
{
    return guarded([&] {
        platform::PlatformServices &services = platform::services();
        const QString kept = keep ? keep->focus_saved_notifications() : QString();
        if (!enabled && !kept.isEmpty()) {
            // The kept setting is the user's own, also when it dates from an
            // earlier run that this one has suppressed over.
            if (!report(services.restore_saved_notifications(kept.toStdString()), false))
                return false;
            keep->set_focus_saved_notifications(QString());
            return true;
        }
        const platform::NotificationResult result = services.set_notifications_suppressed(enabled);
        if (!report(result, enabled))
            return false;
        // A setting already kept (left over by an earlier run) is older, so truer.
        if (enabled && keep && kept.isEmpty() && !result.saved.empty())
            keep->set_focus_saved_notifications(QString::fromStdString(result.saved));
        return true;
    });
}

bool WindowsFocusManager::give_back_left_over(ConfigManager &keep)
{
    if (keep.focus_saved_notifications().isEmpty())
        return false;
    const bool given_back = set_focus_mode(false, &keep);
    if (given_back)
        spdlog::info("🔔 Уведомления, отключённые режимом фокуса в прошлый раз, возвращены");
    else
        spdlog::warn("⚠️ Уведомления, отключённые режимом фокуса в прошлый раз, вернуть не удалось; "
                     "попытка будет повторена при следующем запуске");
    return given_back;
}
