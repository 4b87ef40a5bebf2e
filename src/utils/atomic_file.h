#pragma once

#include <QByteArray>
#include <QString>

// Writes `data` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`, so a crash mid-write never leaves a truncated file.
// With `owner_only`, the file is readable and writable by its owner only.
// Returns false (and fills `error` when given) on failure; `path` is untouched then.
bool write_file_atomically(const QString &path, const QByteArray &data, QString *error = nullptr,
                           bool owner_only = false);

// Moves an unreadable file aside as "<path>.bad" (".bad.2", ... when taken)
// and returns the new path, or an empty string when it could not be moved.
QString keep_aside_bad_file(const QString &path);
