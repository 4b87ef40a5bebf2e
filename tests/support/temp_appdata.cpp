#include "support/temp_appdata.h"

#include <QDir>

TempAppData::TempAppData()
{
    had_previous_ = qEnvironmentVariableIsSet("APPDATA");
    previous_ = qgetenv("APPDATA");
    qputenv("APPDATA", dir_.path().toLocal8Bit());
}

TempAppData::~TempAppData()
{
    if (had_previous_)
        qputenv("APPDATA", previous_);
    else
        qunsetenv("APPDATA");
}

QString TempAppData::data_dir() const
{
    return QDir(dir_.path()).filePath(QStringLiteral("Tempovia/data"));
}
