#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and writes for tests.

// The whole file, or nothing when it cannot be read.
QByteArray read_bytes(const QString &path);
// The whole file as UTF-8 text, or an empty text when it cannot be read.
QString read_text(const QString &path);

// Replaces the file's content with `bytes`; false when it cannot be written.
bool write_bytes(const QString &path, const QByteArray &bytes);
