#include "utils/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace {

QString root_folder()
{
    const QByteArray appdata = qgetenv("APPDATA");
    if (!appdata.isEmpty())
        return QString::fromLocal8Bit(appdata);
    return QDir::homePath();
}

void make_private(const QString &path)
{
#ifndef Q_OS_WIN
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#else
    Q_UNUSED(path);
#endif
}

} // namespace

QString get_data_dir()
{
    const QString app_dir = QDir(root_folder()).filePath(QStringLiteral("Tempovia"));
    const QString data_dir = QDir(app_dir).filePath(QStringLiteral("data"));
    if (!QFileInfo(data_dir).isDir()) {
        const bool app_existed = QFileInfo(app_dir).isDir();
        if (!QDir().mkpath(data_dir) && !QFileInfo(data_dir).isDir())
            throw std::runtime_error("cannot create data folder: " + data_dir.toStdString());
        if (!app_existed)
            make_private(app_dir);
        make_private(data_dir);
    }
    return QDir::toNativeSeparators(data_dir);
}

QString get_config_path(const QString &filename)
{
    return QDir::toNativeSeparators(QDir(get_data_dir()).filePath(filename));
}
