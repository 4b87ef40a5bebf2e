#pragma once

#include <QByteArray>
#include <QString>

// Writes `data` to a temporary file beside `path`, checks every write and the
// size written, flushes it to disk, renames it over `path` and flushes the
// folder, so neither a crash nor a full disk ever leaves a truncated file.
// With `owner_only` (the program's own files) a new file is readable and
// writable by its owner only; otherwise (files the user exports) it takes the
// rights of the file it replaces, or the usual ones. Returns false and fills
// `error` (the failed step and the system's reason) when given; `path` then
// keeps its old content whole. Callers log or show the failure.
bool write_file_atomically(const QString &path, const QByteArray &data, QString *error = nullptr,
                           bool owner_only = true);

// Moves an unreadable file aside as "<path>.bad" (".bad.2", ... when taken)
// and returns the new path, or an empty string when it could not be moved.
QString keep_aside_bad_file(const QString &path);
