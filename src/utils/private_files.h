#pragma once

#include <QString>

// The data folder holds the user's history, settings, token and model: only
// its owner may read it. Start-up narrows the folder (0700), its "backups" and
// "exports" folders and every file in them (0600) when they are open to
// others, and logs each one it narrowed at WARNING. Entries that belong to
// another user are left as they are. Nothing happens on Windows, where the
// per-user profile folder is private already.
void narrow_data_folder_rights(const QString &data_dir);
