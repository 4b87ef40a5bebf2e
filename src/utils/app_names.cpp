#include "utils/app_names.h"

QString normalize_app_name(const QString &name)
{
    QString n = name.trimmed().toLower();
    if (n.endsWith(QStringLiteral(".exe")))
        n.chop(4);
    return n;
}

bool app_names_match(const QString &a, const QString &b)
{
    return normalize_app_name(a) == normalize_app_name(b);
}
