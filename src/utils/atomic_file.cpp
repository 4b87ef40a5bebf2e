#include "utils/atomic_file.h"

#include "platform/file_io.h"

#include <QDir>
#include <QFile>

#include <string>
#include <string_view>

bool write_file_atomically(const QString &path, const QByteArray &data, QString *error, bool owner_only)
{
    std::string why;
    const std::string native = QDir::cleanPath(path).toUtf8().toStdString();
    if (platform::write_file_durably(native, std::string_view(data.constData(), static_cast<std::size_t>(data.size())),
                                     owner_only ? platform::FileAccess::owner_only : platform::FileAccess::shared,
                                     &why))
        return true;
    if (error)
        *error = QString::fromLocal8Bit(why.c_str());
    return false;
}

QString keep_aside_bad_file(const QString &path)
{
    QString target = path + QStringLiteral(".bad");
    for (int n = 2; QFile::exists(target); ++n)
        target = path + QStringLiteral(".bad.%1").arg(n);
    return QFile::rename(path, target) ? target : QString();
}
