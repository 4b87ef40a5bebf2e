#include "utils/global_hotkey_manager.h"

#include "platform/platform.h"

#include <QMetaObject>

#include <spdlog/spdlog.h>

#include <algorithm>

GlobalHotkeyManager::GlobalHotkeyManager() : GlobalHotkeyManager(platform::services()) {}

GlobalHotkeyManager::GlobalHotkeyManager(platform::PlatformServices &services)
{
    // The callback runs on the service's thread: the press is handled on
    // ours. The service (and with it its thread) ends before this object
    // does, and a press still queued when the object goes is dropped.
    service_ = services.create_hotkey_service([this](int hotkey_id) {
        QMetaObject::invokeMethod(
            this, [this, hotkey_id] { handle_hotkey(hotkey_id); }, Qt::QueuedConnection);
    });
}

GlobalHotkeyManager::~GlobalHotkeyManager()
{
    // The service releases its combinations and ends its thread: no press
    // comes in after this.
    service_.reset();
}

bool GlobalHotkeyManager::register_hotkey(int hotkey_id, unsigned modifiers, unsigned vk_code, Signal signal)
{
    const bool known = std::any_of(hotkeys_.begin(), hotkeys_.end(),
                                   [hotkey_id](const auto &entry) { return entry.first == hotkey_id; });
    if (known || !service_ || !signal || !service_->register_hotkey(hotkey_id, modifiers, vk_code)) {
        spdlog::warn("Не удалось зарегистрировать Hotkey ID: {}", hotkey_id);
        return false;
    }
    hotkeys_.emplace_back(hotkey_id, signal);
    return true;
}

void GlobalHotkeyManager::unregister_all()
{
    if (service_)
        for (const auto &entry : hotkeys_)
            service_->unregister_hotkey(entry.first);
    hotkeys_.clear();
}

void GlobalHotkeyManager::handle_hotkey(int hotkey_id)
{
    const auto it = std::find_if(hotkeys_.begin(), hotkeys_.end(),
                                 [hotkey_id](const auto &entry) { return entry.first == hotkey_id; });
    if (it == hotkeys_.end())
        return;
    // The action may register anew: nothing of the list is used after this.
    const Signal signal = it->second;
    Q_EMIT(this->*signal)();
}

const std::array<GlobalHotkeyManager::Binding, 4> &GlobalHotkeyManager::tracker_hotkeys()
{
    static const std::array<Binding, 4> bindings = {{
        {1, 84, &GlobalHotkeyManager::sig_toggle_tracking, 'T'},
        {2, 70, &GlobalHotkeyManager::sig_toggle_focus, 'F'},
        {3, 79, &GlobalHotkeyManager::sig_toggle_overlay, 'O'},
        {4, 87, &GlobalHotkeyManager::sig_show_window, 'W'},
    }};
    return bindings;
}

std::vector<int> GlobalHotkeyManager::registered_ids() const
{
    std::vector<int> ids;
    for (const auto &entry : hotkeys_)
        ids.push_back(entry.first);
    return ids;
}
