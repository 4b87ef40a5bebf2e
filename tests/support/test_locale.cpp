#include "support/test_locale.h"

#include <QDir>

#include <clocale>

QString test_locale_dir()
{
    return QStringLiteral(TEMPOVIA_TEST_LOCALE_DIR);
}

bool locale_available(const QString &name)
{
    ScopedCLocale probe(name);
    return probe.ok();
}

void set_locale_environment(QProcessEnvironment &env, const QString &lang)
{
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LANGUAGE"));
    for (const QString &var : env.keys())
        if (var.startsWith(QLatin1String("LC_")))
            env.remove(var);
    if (lang.isEmpty())
        env.remove(QStringLiteral("LANG"));
    else
        env.insert(QStringLiteral("LANG"), lang);
    // Only for a locale made for the tests: with LOCPATH set the C library
    // no longer reads the system's own locale archive.
    if (!lang.isEmpty() && QDir(test_locale_dir()).exists(lang))
        env.insert(QStringLiteral("LOCPATH"), test_locale_dir());
    else
        env.remove(QStringLiteral("LOCPATH"));
}

ScopedCLocale::ScopedCLocale(const QString &name)
{
    if (name.isEmpty()) {
        ok_ = true;
        return;
    }
    active_ = true;
    if (const char *current = std::setlocale(LC_ALL, nullptr))
        previous_ = current;
    had_locpath_ = qEnvironmentVariableIsSet("LOCPATH");
    previous_locpath_ = qgetenv("LOCPATH");
    qputenv("LOCPATH", test_locale_dir().toLocal8Bit());
    ok_ = std::setlocale(LC_ALL, name.toLocal8Bit().constData()) != nullptr;
}

ScopedCLocale::~ScopedCLocale()
{
    if (!active_)
        return;
    std::setlocale(LC_ALL, previous_.empty() ? "C" : previous_.c_str());
    if (had_locpath_)
        qputenv("LOCPATH", previous_locpath_);
    else
        qunsetenv("LOCPATH");
}
