#pragma once

#include <QString>

// The data folder holds every file Tempovia keeps for itself:
// <root>/Tempovia/data, where root is $APPDATA when set, else the home folder.
// Each call works the path out anew and creates the folder when it is missing
// (owner-only on POSIX). Throws std::runtime_error when it cannot be created.
QString get_data_dir();

// The data folder joined with `filename`; creates the folder, not the file.
QString get_config_path(const QString &filename);
