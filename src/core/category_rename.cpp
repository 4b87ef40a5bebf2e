#include "core/category_rename.h"

#include "core/data_manager.h"
#include "utils/config_manager.h"
#include "utils/setting_keys.h"

void rename_category_everywhere(DataManager *storage, ConfigManager &config, const QString &old_name,
                                const QString &new_name)
{
    if (old_name == new_name)
        return;
    if (storage)
        storage->rename_category_in_db(old_name, new_name);

    const std::string from = old_name.toStdString();
    const std::string to = new_name.toStdString();
    ConfigManager::json updates = ConfigManager::json::object();

    ConfigManager::json limits = config.category_limits();
    if (limits.is_object() && limits.contains(from)) {
        ConfigManager::json record = limits[from];
        limits.erase(from);
        // A record already stored under the new name is replaced in its place.
        limits[to] = std::move(record);
        updates[setting_keys::category_limits] = std::move(limits);
    }

    const ConfigManager::json deep = config.deep_work_categories();
    if (deep.is_array()) {
        bool changed = false;
        bool has_new = false;
        for (const auto &name : deep)
            has_new = has_new || (name.is_string() && name.get<std::string>() == to);
        ConfigManager::json moved = ConfigManager::json::array();
        for (const auto &name : deep) {
            if (name.is_string() && name.get<std::string>() == from) {
                changed = true;
                if (!has_new) {
                    moved.push_back(to);
                    has_new = true;
                }
                continue;
            }
            moved.push_back(name);
        }
        if (changed)
            updates[setting_keys::deep_work_categories] = std::move(moved);
    }

    if (!updates.empty())
        config.set_many(updates);
}
