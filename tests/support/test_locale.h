#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <string>

// The Russian locale the build makes for the tests in its own folder
// (tests/CMakeLists.txt); LOCPATH points the C library there. A test that runs
// under it fails with a clear message where the build could not make it.
inline constexpr const char *kRussianLocale = "ru_RU.UTF-8";

// The folder that LOCPATH names for the test locales.
QString test_locale_dir();
// Whether `name` can be set here (the Russian locale: whether the build made it).
bool locale_available(const QString &name);

// The message of a test that needs a locale the build could not make.
inline constexpr const char *kNoLocaleMessage = "the build made no ru_RU.UTF-8 locale (package locales)";

// A child program's locale: LANG = `lang` (empty: no LANG at all, the POSIX
// locale of a fresh system or a service), LC_ALL and LANGUAGE removed, and
// LOCPATH set for the test locales.
void set_locale_environment(QProcessEnvironment &env, const QString &lang);

// Sets this process's C library locale (LC_ALL) to `name` for the object's
// lifetime, as QApplication does from LANG, and gives the previous one back.
// An empty name changes nothing (for the plain row of a table).
class ScopedCLocale
{
public:
    explicit ScopedCLocale(const QString &name);
    ~ScopedCLocale();
    ScopedCLocale(const ScopedCLocale &) = delete;
    ScopedCLocale &operator=(const ScopedCLocale &) = delete;

    bool ok() const { return ok_; }

private:
    std::string previous_;
    QByteArray previous_locpath_;
    bool had_locpath_ = false;
    bool active_ = false;
    bool ok_ = false;
};
