#include "support/year_window.h"

#include "core/classifier.h"
#include "core/data_manager.h"
#include "core/tracker.h"
#include "platform/fake/fake_platform.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/shell_actions.h"
#include "utils/config_manager.h"
#include "utils/paths.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <stdexcept>

namespace {

// The window as the frame, but for the exit sequence, which is counted.
class FrameWithoutExit final : public ShellActions
{
public:
    FrameWithoutExit(MainWindow &window, int &exits) : w_(window), exits_(exits) {}

    void log_msg(const QString &text) override { w_.log_msg(text); }
    void show_tray_message(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon,
                           int msecs) override
    {
        w_.show_tray_message(title, text, icon, msecs);
    }
    void start_tracking() override { w_.start_tracking(); }
    void stop_tracking() override { w_.stop_tracking(); }
    void show_page(int index) override { w_.show_page(index); }
    void open_page(int index) override { w_.open_page(index); }
    QWidget *window_widget() override { return w_.window_widget(); }
    void reload_page(int index) override { w_.reload_page(index); }
    void set_overlay_visible(bool visible) override { w_.set_overlay_visible(visible); }
    void setup_hotkeys() override { w_.setup_hotkeys(); }
    FloatingOverlay *overlay() override { return w_.overlay(); }
    FocusWarningWindow *focus_warning() override { return w_.focus_warning(); }
    void set_tray_stats(const QString &line) override { w_.set_tray_stats(line); }
    void refresh_history_views() override { w_.refresh_history_views(); }
    void exit_application() override { ++exits_; }
    void start_local_api() override { w_.start_local_api(); }
    void stop_local_api() override { w_.stop_local_api(); }
    bool local_api_running() const override { return w_.local_api_running(); }

private:
    MainWindow &w_;
    int &exits_;
};

} // namespace

void place_private_copy(const SyntheticYear &year, const std::optional<QString> &password)
{
    const QString cached = cached_synthetic_database(year, password);
    QDir().mkpath(get_data_dir());
    const QString target = QDir(get_data_dir()).filePath(QStringLiteral("activity_data.db"));
    QFile::remove(target);
    if (!QFile::copy(cached, target))
        throw std::runtime_error("cannot copy the cached history");
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

YearWindow::YearWindow(const SyntheticYear &year, const std::optional<QString> &password)
{
    qputenv("APPDATA", appdata.path().toUtf8());
    place_private_copy(year, password);
    platform = std::make_shared<platform::FakePlatform>();
    platform::install_services(platform);
    config = std::make_unique<ConfigManager>();
    // No server at start: the benchmarks start and stop it themselves.
    config->set_local_api_enabled(false);
    dm = std::make_unique<DataManager>(QStringLiteral("activity_data.db"), 10, password);
    dm->set_reference_date(year.last_day);
    classifier = std::make_unique<MLCategoryClassifier>();
    engine = std::make_unique<Tempovia>(*classifier, *dm, platform);
    engine->set_config(config.get());
    context = std::make_unique<AppContext>(AppContext::Services{
        config.get(), engine.get(), dm.get(), classifier.get(),
        qobject_cast<QApplication *>(QCoreApplication::instance())});
    context->set_theme(config->is_dark_theme());
    window = std::make_unique<MainWindow>(*context);
    frame_ = std::make_unique<FrameWithoutExit>(*window, exits_asked);
    context->set_shell(frame_.get());
    window->resize(1200, 850);
    window->show();
    QCoreApplication::processEvents();
}

YearWindow::~YearWindow()
{
    context->set_shell(nullptr);
    window.reset();
    frame_.reset();
    context.reset();
    engine.reset();
    classifier.reset();
    dm.reset();
    platform::install_services(nullptr);
}
