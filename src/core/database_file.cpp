#include "core/database_file.h"

#include <QFile>

DatabaseFileForm database_file_form(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return DatabaseFileForm::absent;
    const QByteArray head = file.read(16);
    if (head.isEmpty())
        return DatabaseFileForm::absent;
    static const QByteArray plain_header("SQLite format 3\0", 16);
    if (head == plain_header)
        return DatabaseFileForm::plain;
    // An encrypted file is made of whole 1024-byte pages; anything else is
    // no file of ours to judge (damage is the storage's to find).
    const qint64 size = file.size();
    return size >= 1024 && size % 1024 == 0 ? DatabaseFileForm::encrypted : DatabaseFileForm::absent;
}
