#pragma once

#include "support/engine_fakes.h"
#include "support/temp_appdata.h"

#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <vector>

class AppContext;
class ConfigManager;
class DataManager;
class ExitSequence;
class FloatingOverlay;
class FocusMode;
class FocusWarningWindow;
class MLCategoryClassifier;
class MainWindow;
class RecordingShell;
class QButtonGroup;
class QMessageBox;
class QPushButton;
class QThread;
class ScriptedPrompter;
class TrayManager;
class DataManagerTrackerStorage;

// A main window over the engine fakes and real settings in a temporary data
// folder, optionally with real storage behind the engine and the window, as
// start-up builds it: the engine follows the settings, the application
// context stands between the services and the window. The fake platform
// backend is installed as the process's services while it lives.
struct ShellWindow
{
    struct Options
    {
        bool real_storage = false;
        std::function<void(ConfigManager &)> configure;
        // With real storage: fills the database before the engine is built
        // (so the engine's habit profile and today's history see it).
        std::function<void(DataManager &)> seed = nullptr;
        // A real classifier in the context (the default rules in the data folder).
        bool real_classifier = false;
        // Runs before the window is built (the platform's state at start).
        std::function<void(EngineFakes &)> prepare_fakes = nullptr;
        // Pages built as the program builds them (when first shown); by
        // default the fixture builds them all with the window.
        bool lazy_pages = false;
    };

    ShellWindow();
    explicit ShellWindow(const Options &options);
    ~ShellWindow();

    // Runs the event loop until the context's background jobs have all
    // delivered (at most `timeout_ms`); true when none is left.
    bool wait_for_jobs(int timeout_ms = 10000);

    QString log_text() const;
    // The log pane's lines, without their "[HH:MM] " stamp.
    QStringList log_lines() const;

    // Installs a scripted prompter in the context (on the first call) and
    // answers it; until then the window asks with Qt's real dialogs.
    ScriptedPrompter &script();
    // Installs (on the first call) a shell in the context that records what
    // is asked of the frame and hands it on to the window.
    RecordingShell &shell();

    // The window's parts, found as a user's eye would: by object name or text.
    QPushButton *header_button(const QString &object_name) const; // "btn_focus", "btn_primary" (Старт), ...
    QButtonGroup *menu_group() const;
    TrayManager *tray_manager() const;
    FocusMode *focus_mode() const;
    ExitSequence *exit_sequence() const;
    QThread *tracker_thread() const;
    FloatingOverlay *overlay() const;
    FocusWarningWindow *focus_warning() const;

    struct Balloon
    {
        QString title;
        QString text;
        QSystemTrayIcon::MessageIcon icon;
        int msecs;
    };
    std::vector<Balloon> balloons;

    TempAppData env;
    std::unique_ptr<ConfigManager> config;
    EngineFakes fakes;
    std::unique_ptr<DataManager> storage;
    std::unique_ptr<DataManagerTrackerStorage> adapter;
    std::unique_ptr<MLCategoryClassifier> classifier;
    std::unique_ptr<Tempovia> engine;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<MainWindow> window;

private:
    ScriptedPrompter *script_ = nullptr;
    std::unique_ptr<RecordingShell> shell_;
};

// Answers the next message box that opens (within `timeout_ms`) with `button`
// (a QMessageBox::StandardButton; Cancel when Escape is pressed). Records its
// title and text.
struct MessageBoxAnswer
{
    QString title;
    QString text;
    bool seen = false;
};
void answer_next_message_box(int button, std::shared_ptr<MessageBoxAnswer> seen, bool press_escape = false,
                             int timeout_ms = 5000);
