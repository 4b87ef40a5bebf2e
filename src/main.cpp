#include "utils/config_manager.h"
#include "utils/logging.h"
#include "utils/paths.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    const QString log_file = get_config_path(QStringLiteral("app.log"));
    init_file_logging(log_file.toStdString());
    // The one settings object of the process, handed to everything that needs it.
    ConfigManager config;

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tempovia"));
    if (!app.arguments().contains(QStringLiteral("--minimized")))
        window.show();
    spdlog::info("✅ Приложение запущено");
    return app.exec();
}
