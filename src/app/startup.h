#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>
#include <thread>

class AppContext;
class ConfigManager;
class DataManager;
class MainWindow;
class MLCategoryClassifier;
class Tempovia;
class QApplication;

namespace platform {
class InstanceGuard;
}

// What start-up shows the user before the main window exists. The default
// shows the real boxes and the master-password dialog; tests put a recorder
// in its place.
class StartupUi
{
public:
    virtual ~StartupUi() = default;
    // Another instance runs: the warning box "Tempovia".
    virtual void show_already_running();
    // The master-password dialog, run modally: the typed text when it was
    // accepted (possibly empty), nothing when it was cancelled or closed.
    virtual std::optional<QString> ask_master_password();
    // The storage refused the password: the critical box "Ошибка доступа".
    virtual void show_access_error(const QString &message);
    // The database file is damaged, empty or missing: a critical box with the
    // storage's text (the file and the newest good copy in "backups").
    virtual void show_database_damaged(const QString &message);
};

// The steps of the start that need no application object, begun before it
// exists: the single-instance guard on the calling thread, then, unless
// another instance runs, on a thread of its own the settings (with the
// encryption setting corrected by the file) and, when the database is plain,
// the storage (folders, connection, schema, the summaries' count check) and
// the classifier (rules, saved model). The thread runs while the calling
// thread builds the application object; Startup::build() waits for it where
// it needs the settings. An encrypted database is left to build(), after the
// master-password dialog. A failure of any step is kept and rethrown by
// build(), as if the step had run there. The destructor waits for the thread.
class EarlyStart
{
public:
    EarlyStart();
    ~EarlyStart();
    EarlyStart(const EarlyStart &) = delete;
    EarlyStart &operator=(const EarlyStart &) = delete;

private:
    friend class Startup;
    void open();
    // Waits for the thread (or runs its steps here when it could not start);
    // the failure of a step is left in `failure_` for build().
    void finish();

    std::unique_ptr<platform::InstanceGuard> instance_guard_;
    std::unique_ptr<ConfigManager> config_;
    std::unique_ptr<DataManager> data_manager_;
    std::unique_ptr<MLCategoryClassifier> classifier_;
    std::exception_ptr failure_;
    bool open_pending_ = false;
    std::thread opening_;
};

// The start-up of the program: builds the process-wide objects in their order
// (single-instance guard, settings, master password, storage, classifier,
// engine, retention clean-up, application context, main window), shows the window unless started
// minimised and runs the event loop. The objects live as long as this object;
// they are destroyed in the reverse order of their construction.
class Startup
{
public:
    static const char *const INSTANCE_GUARD_NAME;
    static const char *const APP_USER_MODEL_ID;

    // `arguments`: the command line that "--minimized" is looked up in (the
    // application's own when none is given). `early`: the steps begun before
    // the application object; build() begins them itself when none is given.
    Startup(QApplication &app, StartupUi &ui, std::optional<QStringList> arguments = std::nullopt,
            std::unique_ptr<EarlyStart> early = nullptr);
    ~Startup();
    Startup(const Startup &) = delete;
    Startup &operator=(const Startup &) = delete;

    // Runs the steps up to the built main window. Answers the exit code when
    // start-up ends early (another instance, no password, refused password: 0;
    // a damaged database: 1); nothing when the window is built. Any other
    // failure is thrown.
    std::optional<int> build();
    // Shows the window unless "--minimized" was given, logs the start and runs
    // the event loop; answers the loop's result. Once the loop runs, old
    // history goes by the retention setting, the statistics' summaries are
    // compared with the whole history and the start-up copy of the database
    // is taken, on a thread of their own; the end of the loop waits for it.
    // Damage of the database is shown once.
    int run();

    // Retention (the setting as it stands when called), the summaries' whole
    // comparison, then the start-up copy, on their thread, after the window
    // is up (run() calls it from the event loop);
    // the thread is joined by wait_for_backup() and by the destructor.
    void start_backup();
    void wait_for_backup();

    bool minimized() const;

    ConfigManager *config() const;
    DataManager *data_manager() const;
    Tempovia *tracker() const;
    AppContext *context() const;
    MainWindow *window() const;

private:
    void show_damage_notice();
    // Shows the refusal of the password or the damage of the file and
    // answers the exit code; rethrows any other failure.
    std::optional<int> answer_storage_failure(const std::exception_ptr &failure);

    struct Objects;
    QApplication &app_;
    StartupUi &ui_;
    QStringList arguments_;
    std::unique_ptr<EarlyStart> early_;
    std::unique_ptr<Objects> objects_;
};

// The whole program: the log file, the crash handler, the application object
// and the start-up. Answers the process's exit code.
int run_tempovia(int argc, char **argv);
