#include "core/export/export_file.h"

#include "utils/atomic_file.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

QString describe_file_error(const QString &system_text, const QString &path)
{
    return system_text + QStringLiteral(": '") + QDir::toNativeSeparators(path) + QStringLiteral("'");
}

bool write_export_file(const QString &path, const QByteArray &data, QString *error)
{
    QString why;
    if (write_file_atomically(path, data, &why, /*owner_only=*/false))
        return true;
    if (error)
        *error = describe_file_error(why, path);
    return false;
}

bool replace_file(const QString &from, const QString &to, QString *error)
{
#ifdef _WIN32
    if (MoveFileExW(reinterpret_cast<LPCWSTR>(from.utf16()), reinterpret_cast<LPCWSTR>(to.utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (error)
        *error = QStringLiteral("MoveFileEx failed (error %1)").arg(GetLastError());
    return false;
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#endif
}
