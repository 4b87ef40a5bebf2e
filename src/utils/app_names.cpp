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

QString app_name_match_key(const QString &name)
{
    return normalize_app_name(name) + QStringLiteral(".exe");
}

bool app_name_contains(const QString &app, const QString &part)
{
    return app_name_match_key(app).contains(part.trimmed().toLower());
}
