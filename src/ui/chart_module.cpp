#include "ui/chart_module.h"

#include "ui/chart_parts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <spdlog/spdlog.h>

#include <mutex>

#if TEMPOVIA_CHARTS_LINKED
extern "C" ChartParts *tempovia_chart_parts();
#endif

namespace {

// The module's entry: answers its parts, which live as long as the process.
constexpr const char *kEntry = "tempovia_chart_parts";

struct ModuleState
{
    std::mutex mutex;
    bool tried = false;
    ChartParts *parts = nullptr;
    QString error;
    QStringList only_in;
};

ModuleState &state()
{
    static ModuleState s;
    return s;
}

ChartParts *load(const QStringList &dirs, QString &error)
{
#ifdef TEMPOVIA_CHARTS_FILE
    const QString file = QStringLiteral(TEMPOVIA_CHARTS_FILE);
    QStringList failures;
    for (const QString &dir : dirs) {
        const QString path = QDir(dir).filePath(file);
        if (!QFileInfo::exists(path))
            continue;
        QLibrary library(path);
        // Every symbol bound now: a module that does not fit the program
        // fails here rather than at its first call.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!library.load()) {
            failures << library.errorString();
            continue;
        }
        const auto entry = reinterpret_cast<ChartParts *(*)()>(library.resolve(kEntry));
        if (ChartParts *parts = entry ? entry() : nullptr)
            return parts; // the library stays loaded: its QLibrary is only a handle
        failures << path + QStringLiteral(": no ") + QLatin1String(kEntry);
    }
    error = failures.isEmpty() ? file + QStringLiteral(" not found in ") + dirs.join(QStringLiteral(", "))
                               : failures.join(QStringLiteral("; "));
#else
    Q_UNUSED(dirs);
    error = QStringLiteral("this build has no chart module");
#endif
    return nullptr;
}

} // namespace

ChartParts *ChartModule::parts()
{
    ModuleState &s = state();
    const std::lock_guard lock(s.mutex);
    if (s.tried)
        return s.parts;
    s.tried = true;
#if TEMPOVIA_CHARTS_LINKED
    if (s.only_in.isEmpty()) {
        s.parts = tempovia_chart_parts();
        return s.parts;
    }
#endif
    s.parts = load(s.only_in.isEmpty() ? places() : s.only_in, s.error);
    if (!s.parts)
        spdlog::error("❌ Модуль графиков не загружен, графики не показываются: {}", s.error.toStdString());
    return s.parts;
}

QString ChartModule::error()
{
    ModuleState &s = state();
    const std::lock_guard lock(s.mutex);
    return s.error;
}

QStringList ChartModule::places()
{
    QStringList dirs;
    if (QCoreApplication::instance())
        dirs << QCoreApplication::applicationDirPath();
#ifdef TEMPOVIA_CHARTS_BUILD_DIR
    const QString built = QStringLiteral(TEMPOVIA_CHARTS_BUILD_DIR);
    if (!dirs.contains(built))
        dirs << built;
#endif
    return dirs;
}

void ChartModule::look_only_in(const QStringList &dirs)
{
    ModuleState &s = state();
    const std::lock_guard lock(s.mutex);
    s.only_in = dirs;
    s.tried = false;
    s.parts = nullptr;
    s.error.clear();
}
