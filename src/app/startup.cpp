#include "app/startup.h"

#include "app/qt_translations.h"

#include "app/crash_handler.h"
#include "app/font_warm_up.h"
#include "app/tempovia_application.h"
#include "app/termination_signals.h"
#include "core/classifier.h"
#include "core/data_manager.h"
#include "core/database_file.h"
#include "core/ml/enhanced_ml_classifier.h"
#include "core/tracker.h"
#include "platform/app_identity.h"
#include "platform/platform.h"
#include "ui/app_context.h"
#include "ui/dialogs/password_dialog.h"
#include "ui/main_window.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"
#include "utils/log_sink.h"
#include "utils/logging.h"
#include "utils/paths.h"
#include "utils/private_files.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>

#include <clocale>
#include <thread>
#include <utility>

const char *const Startup::INSTANCE_GUARD_NAME = platform::kInstanceGuardName;
const char *const Startup::APP_USER_MODEL_ID = platform::kAppUserModelId;

void StartupUi::show_already_running()
{
    QMessageBox::warning(nullptr, QStringLiteral("Tempovia"),
                         QStringLiteral("Приложение уже запущено!\n\nПроверьте системный трей."));
}

std::optional<QString> StartupUi::ask_master_password()
{
    PasswordDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password.value_or(QString());
}

void StartupUi::show_access_error(const QString &message)
{
    QMessageBox::critical(nullptr, QStringLiteral("Ошибка доступа"), message);
}

void StartupUi::show_database_damaged(const QString &message)
{
    QMessageBox::critical(nullptr, QStringLiteral("Ошибка базы данных"), message);
}

// Declared in construction order: destroyed in the reverse order.
struct Startup::Objects
{
    std::unique_ptr<platform::InstanceGuard> instance_guard; // held until the process ends
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<DataManager> data_manager;
    std::unique_ptr<MLCategoryClassifier> classifier;
    std::unique_ptr<Tempovia> tracker;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<MainWindow> window;
    // The start-up copy of the database; joined before anything above goes.
    std::thread backup_job;
};

Startup::Startup(QApplication &app, StartupUi &ui, std::optional<QStringList> arguments,
                 std::unique_ptr<EarlyStart> early)
    : app_(app), ui_(ui), arguments_(arguments ? *arguments : QApplication::arguments()), early_(std::move(early)),
      objects_(std::make_unique<Objects>())
{
}

Startup::~Startup()
{
    wait_for_backup();
    if (objects_->data_manager)
        objects_->data_manager->set_damage_listener({});
}

void Startup::start_backup()
{
    DataManager *dm = objects_->data_manager.get();
    if (!dm || objects_->backup_job.joinable())
        return;
    // Old history goes by the retention setting (0 keeps everything), as it
    // stands now. The deletion is one transaction that the tracker's writes
    // wait for (its buffer keeps what a timed-out write could not store), and
    // the views follow storage's announcement of it.
    const int retention_days = objects_->config->data_retention_days();
    const QStringList deep_categories = config_values::to_text_list(objects_->config->deep_work_categories());
    const QStringList deep_projects = config_values::to_text_list(objects_->config->deep_work_projects());
    // Then the summaries' whole comparison: a drift found is repaired and the
    // views that show the figures follow storage's announcement. The copy
    // comes last, of the file as retention left it.
    objects_->backup_job = std::thread([dm, retention_days, deep_categories, deep_projects] {
        dm->cleanup_old_data(retention_days, deep_categories, deep_projects);
        dm->verify_summary_tables();
        dm->run_startup_backup();
    });
}

void Startup::wait_for_backup()
{
    if (objects_->backup_job.joinable())
        objects_->backup_job.join();
}

void Startup::show_damage_notice()
{
    if (DataManager *dm = objects_->data_manager.get()) {
        if (const std::optional<QString> text = dm->take_damage_notice())
            ui_.show_database_damaged(*text);
    }
}

bool Startup::minimized() const
{
    return arguments_.contains(QStringLiteral("--minimized"));
}

ConfigManager *Startup::config() const { return objects_->config.get(); }

namespace {

// Loads a saved model; the rules decide without one. A model file that is
// there but refused is worth a warning with its reason.
std::unique_ptr<MLCategoryClassifier> load_classifier()
{
    auto classifier = std::make_unique<MLCategoryClassifier>();
    const auto [ml_loaded, ml_message] = classifier->initialize_ml();
    if (ml_loaded || !QFileInfo::exists(EnhancedMLClassifier::model_path()))
        spdlog::info("{}", ml_message.toStdString());
    else
        spdlog::warn("{} (используются правила)", ml_message.toStdString());
    return classifier;
}

} // namespace

EarlyStart::EarlyStart()
{
    try {
        // A second instance would record every session twice; it touches
        // neither the settings nor the database.
        instance_guard_ = platform::services().acquire_single_instance(Startup::INSTANCE_GUARD_NAME,
                                                                       get_data_dir().toStdString());
        if (instance_guard_ && instance_guard_->status() == platform::InstanceGuard::Status::already_running)
            return;
        if (instance_guard_ && instance_guard_->status() == platform::InstanceGuard::Status::failed)
            spdlog::warn("⚠️ Защита от повторного запуска недоступна: {}", instance_guard_->error());
    } catch (...) {
        failure_ = std::current_exception();
        return;
    }
    open_pending_ = true;
    try {
        opening_ = std::thread([this] { open(); });
    } catch (...) {
        // No thread: finish() runs the steps.
    }
}

EarlyStart::~EarlyStart()
{
    if (opening_.joinable())
        opening_.join();
}

void EarlyStart::open()
{
    try {
        config_ = std::make_unique<ConfigManager>();
        // The file itself tells whether it is encrypted; a setting that says
        // otherwise (its write failed after a switch) is corrected.
        const QString db_file = QDir(get_data_dir()).filePath(QStringLiteral("activity_data.db"));
        const DatabaseFileForm form = database_file_form(db_file);
        if (form == DatabaseFileForm::plain && config_->db_encryption_enabled()) {
            spdlog::warn("⚠️ База данных не зашифрована: настройка db_encryption_enabled исправлена на false");
            config_->set_db_encryption_enabled(false);
        } else if (form == DatabaseFileForm::encrypted && !config_->db_encryption_enabled()) {
            spdlog::warn("⚠️ База данных зашифрована: настройка db_encryption_enabled исправлена на true");
            config_->set_db_encryption_enabled(true);
        }
        // Encrypted: the master password comes first (Startup::build).
        if (config_->db_encryption_enabled())
            return;
        // Folders, the connection and the schema.
        data_manager_ = std::make_unique<DataManager>(QStringLiteral("activity_data.db"), 10);
        classifier_ = load_classifier();
    } catch (...) {
        failure_ = std::current_exception();
    }
}

void EarlyStart::finish()
{
    if (opening_.joinable())
        opening_.join();
    else if (open_pending_)
        open();
    open_pending_ = false;
}

std::optional<int> Startup::answer_storage_failure(const std::exception_ptr &failure)
{
    // Only the refusal of the password and a damaged file are answered here;
    // any other failure is a crash.
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseAccessError &refused) {
        ui_.show_access_error(refused.message());
        return 0;
    } catch (const DatabaseDamagedError &damaged) {
        // Logged by the storage; the file and the copies stay as they are.
        ui_.show_database_damaged(damaged.message());
        return 1;
    }
}

std::optional<int> Startup::build()
{
    Objects &o = *objects_;
    if (!early_)
        early_ = std::make_unique<EarlyStart>();
    EarlyStart &early = *early_;

    o.instance_guard = std::move(early.instance_guard_);
    if (o.instance_guard && o.instance_guard->status() == platform::InstanceGuard::Status::already_running) {
        wait_for_font_configuration();
        ui_.show_already_running();
        return 0;
    }

    // The settings and, for a plain database, the storage and the classifier.
    early.finish();
    o.config = std::move(early.config_);
    o.data_manager = std::move(early.data_manager_);
    o.classifier = std::move(early.classifier_);
    if (early.failure_)
        return answer_storage_failure(std::exchange(early.failure_, nullptr));

    if (!o.data_manager) {
        // Encrypted. One attempt; an empty password counts as none given.
        // The text is used as typed, without trimming.
        wait_for_font_configuration();
        std::optional<QString> db_password = ui_.ask_master_password();
        if (!db_password || db_password->isEmpty())
            return 0;
        // Folders, the connection and the schema, keyed with the password.
        try {
            o.data_manager = std::make_unique<DataManager>(QStringLiteral("activity_data.db"), 10, db_password);
        } catch (...) {
            return answer_storage_failure(std::current_exception());
        }
        db_password.reset();
        o.classifier = load_classifier();
    }

    // The engine reads today's history back on a thread of its own while the
    // window is built (whatever needs today's figures waits for it); its
    // screen-lock listener (a D-Bus connection) starts once the window is up
    // (run()).
    o.tracker = std::make_unique<Tempovia>(*o.classifier, *o.data_manager, nullptr, true, true);
    o.tracker->set_config(o.config.get());
    o.tracker->restore_today_in_background();

    // Retention removes old history after the window is up (start_backup).

    o.context = std::make_unique<AppContext>(
        AppContext::Services{o.config.get(), o.tracker.get(), o.data_manager.get(), o.classifier.get(), &app_});
    // The window's first text needs fontconfig's set-up: taken from the
    // warm-up rather than made a second time beside it.
    wait_for_font_configuration();
    o.window = std::make_unique<MainWindow>(*o.context);
    return std::nullopt;
}

int Startup::run()
{
    MainWindow *window = objects_->window.get();
    // Every way the program is told to end runs the exit sequence, so the
    // running session and the write buffer reach the database: a kill or
    // Ctrl+C, the end of the desktop session, and a quit from anywhere else.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::termination_requested, window, &MainWindow::on_tray_exit);
    QObject::connect(&app_, &QGuiApplication::commitDataRequest, window, [window] { window->on_tray_exit(); });
    QObject::connect(&app_, &QCoreApplication::aboutToQuit, window, &MainWindow::on_tray_exit);

    if (!minimized())
        window->show();
    else
        // Started into the tray (by autostart): the only sign that it runs.
        window->show_tray_message(QStringLiteral("Tempovia"), QStringLiteral("Трекер запущен в фоновом режиме"),
                                  QSystemTrayIcon::Information, 3000);
    spdlog::info("✅ Приложение запущено");
    // Damage of the database, found now or later on any thread, is shown
    // once on this thread.
    objects_->data_manager->set_damage_listener([this, window] {
        QMetaObject::invokeMethod(window, [this] { show_damage_notice(); }, Qt::QueuedConnection);
    });
    // The window is up once it is on screen, its first picture painted
    // (MainWindow::start_finished); started hidden, at the first step of the
    // loop.
    if (minimized())
        QTimer::singleShot(0, window, &MainWindow::finish_start);
    // The first step after the window is up: the screen-lock listener. Only
    // a lock while tracking has an effect, and the listener never asks the
    // state it starts in, so the few events before it fall like those
    // before the program started (the idle check still sees a locked screen).
    QObject::connect(window, &MainWindow::start_finished, window, [this] { objects_->tracker->start_lock_listener(); });
    // Retention, the summaries' whole comparison and the copy read the
    // whole file: run once the window is up.
    QObject::connect(window, &MainWindow::start_finished, window, [this] { start_backup(); });
    const int result = app_.exec();
    // A loop that ended before the window came up still runs them.
    start_backup();
    wait_for_backup();
    return result;
}

int run_tempovia(int argc, char **argv)
{
    // The identity under which the system groups the program's windows.
    platform::services().set_application_identity(Startup::APP_USER_MODEL_ID);

    // The log file exists before anything else can fail; without it the
    // program ends with code 1 and no message.
    QString log_file;
    try {
        log_file = get_config_path(QStringLiteral("app.log"));
        init_file_logging(log_file.toStdString());
    } catch (...) {
        return 1;
    }
    install_crash_handler(log_file);
    // Only the owner reads the history, the settings and the token.
    narrow_data_folder_rights(get_data_dir());

    std::unique_ptr<TempoviaApplication> app;
    try {
#ifndef Q_OS_WIN
        // The application object takes the C library's locale from the
        // environment as it starts. Taken now, the early steps run under the
        // locale they always ran under, and the application object's own
        // call changes nothing under their feet.
        std::setlocale(LC_ALL, "");
#endif
        // Fontconfig's set-up runs beside the early steps and the
        // application object; build() waits for it before the first text.
        start_font_configuration_warm_up();
        // The settings and a plain database open while the application
        // object is built.
        auto early = std::make_unique<EarlyStart>();
        app = std::make_unique<TempoviaApplication>(argc, argv);
        // Before the first box or dialog (the password dialog may be it).
        install_qt_translations(*app);
        StartupUi ui;
        Startup startup(*app, ui, std::nullopt, std::move(early));
        if (const std::optional<int> early_exit = startup.build())
            return *early_exit;
        return startup.run();
    } catch (...) {
        // A failure that escaped start-up: the crash line, the crash box, code 1.
        global_exception_handler(std::current_exception());
        return 1;
    }
}

MainWindow *Startup::window() const { return objects_->window.get(); }
AppContext *Startup::context() const { return objects_->context.get(); }
Tempovia *Startup::tracker() const { return objects_->tracker.get(); }
DataManager *Startup::data_manager() const { return objects_->data_manager.get(); }
