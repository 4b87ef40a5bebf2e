#pragma once

#include <QString>

class ConfigManager;
class DataManager;

// A category renamed in the history and in the settings that name it: every
// stored session of `old_name` (those still in the write buffer included)
// takes `new_name`; its category limit record moves to `new_name` (replacing
// one stored there); in the deep-work categories `new_name` takes the place
// of `old_name`. The two settings are written together, once. Without
// storage only the settings change. The rule itself is the caller's.
void rename_category_everywhere(DataManager *storage, ConfigManager &config, const QString &old_name,
                                const QString &new_name);
