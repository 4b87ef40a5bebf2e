#pragma once

#include <QByteArray>
#include <QString>

// Files written by the exports.

// "<system text>: '<path>'", the text shown when a file cannot be written.
QString describe_file_error(const QString &system_text, const QString &path);

// Writes `data` to `path` through a temporary file beside it that is renamed
// over it; on failure `path` is untouched and `error` holds the text above.
bool write_export_file(const QString &path, const QByteArray &data, QString *error);

// Renames `from` over `to`, replacing it. False with the system's text.
bool replace_file(const QString &from, const QString &to, QString *error);
