#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <spdlog/spdlog.h>

bool install_qt_translations(QCoreApplication &app)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ru"), folder)) {
        spdlog::warn("⚠️ Перевод Qt (qtbase_ru) не найден в {}: стандартные кнопки и диалоги останутся на английском",
                     folder.toStdString());
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    return true;
}
