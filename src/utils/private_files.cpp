#include "utils/private_files.h"

#include "platform/file_io.h"

#include <spdlog/spdlog.h>

#include <QDir>
#include <QFileInfo>

namespace {

void narrow(const QString &path, bool folder)
{
    if (const auto before = platform::narrow_to_owner(QDir::cleanPath(path).toUtf8().toStdString(), folder))
        spdlog::warn("🔒 Доступ сужен до владельца ({:o} → {}): {}", *before, folder ? "700" : "600",
                     QDir::toNativeSeparators(path).toStdString());
}

void narrow_folder_and_files(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return;
    narrow(folder, true);
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &file : files)
        narrow(file.filePath(), false);
}

} // namespace

void narrow_data_folder_rights(const QString &data_dir)
{
    narrow_folder_and_files(data_dir);
    for (const char *sub : {"backups", "exports"})
        narrow_folder_and_files(QDir(data_dir).filePath(QString::fromLatin1(sub)));
}
