#pragma once

#include "core/current_stats.h"
#include "core/storage_changes.h"
#include "utils/config_manager.h"
#include "utils/listeners.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class BackgroundJobs;
class CorrectionStore;
class DataManager;
class ExportStore;
class ProjectStore;
class SessionStore;
class StatsStore;
class TaskStore;
class MLCategoryClassifier;
class Prompter;
class QApplication;
class ShellActions;
class Tempovia;
class TrackerClock;
struct ColorTable;

// What every page, board, dialog and shell helper stands on: the program's
// services and the signals that tell of their changes. Start-up builds one
// after the engine and before the main window; it outlives the window.
//
// The rule of the signals: whoever changes a thing makes the change once
// (through the service), whoever shows it listens. Changes made in the core
// (settings, storage, rules, the engine's state, possibly on the tracker or
// REST thread) reach these signals on the GUI thread, each change once,
// always queued, so a listener never runs inside the change that caused it.
// GUI thread only, but for the services themselves (each guards itself).
class AppContext : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        ConfigManager *config = nullptr;            // required
        Tempovia *engine = nullptr;                 // required
        DataManager *storage = nullptr;             // none in tests without a database
        MLCategoryClassifier *classifier = nullptr; // none in tests without rules
        QApplication *app = nullptr;                // the application the theme is put on
    };

    // Neither service is owned; all of them must outlive the context.
    explicit AppContext(const Services &services, QObject *parent = nullptr);
    ~AppContext() override;

    ConfigManager &config() const { return *config_; }
    Tempovia &engine() const { return *engine_; }
    DataManager *storage() const { return storage_; }
    // The narrow stores of storage (null without a database), so a page
    // includes only the header of the store it uses (core/storage/).
    SessionStore *sessions() const;
    CorrectionStore *corrections() const;
    TaskStore *tasks() const;
    StatsStore *stats() const;
    ProjectStore *projects() const;
    ExportStore *exports() const;
    MLCategoryClassifier *classifier() const { return classifier_; }
    QApplication *app() const { return app_; }

    // --- The look -------------------------------------------------------------
    // The colour table in force (ThemeColors::DARK until a look is put on).
    const ColorTable &colors() const { return *colors_; }
    bool is_dark() const;
    // Puts the dark or the light look on the application (style, palette,
    // style sheet) and, when the table in force changes, emits themeChanged.
    // Does not store the choice (the theme switch writes `is_dark_theme`).
    void set_theme(bool dark);

    // --- Shared helpers --------------------------------------------------------
    // The one clock of the pages (the engine's own unless one is set).
    TrackerClock &clock() const;
    void set_clock(TrackerClock *clock); // not owned; null: the engine's again
    // Every modal question goes through it (Qt's dialogs unless one is set).
    Prompter &prompter() const { return *prompter_; }
    void set_prompter(std::unique_ptr<Prompter> prompter); // null: Qt's dialogs again
    // Background work with results on the GUI thread.
    BackgroundJobs &jobs() const { return *jobs_; }
    // The window frame (one that does nothing until the window registers).
    ShellActions &shell() const { return *shell_; }
    void set_shell(ShellActions *shell); // not owned; null: none again

    // --- Statistics -------------------------------------------------------------
    // The latest statistics of the tracker thread; none before the first.
    const std::optional<CurrentStats> &last_stats() const { return last_stats_; }
    // Keeps `stats` as the latest and emits statsUpdated (the window hands on
    // each pass of the tracker thread; pages never call it).
    void publish_stats(const CurrentStats &stats);

    // How many changes of the sessions (every kind but tasks_changed) and of
    // the tasks storage has announced so far: counted on the thread of the
    // change as it is announced, before the signal is queued. Any thread may
    // read them; a reader that takes them before it reads knows what its
    // read has seen.
    quint64 sessions_serial() const { return sessions_serial_.load(); }
    quint64 tasks_serial() const { return tasks_serial_.load(); }

Q_SIGNALS:
    // Today's statistics, once a second while tracking runs.
    void statsUpdated(const CurrentStats &stats);
    // Stored sessions changed: a batch written, a correction, an idle split, a deletion.
    void sessionsChanged();
    // A task was added, changed, moved or removed.
    void tasksChanged();
    // A rule was added, edited, renamed or deleted, or rules were imported.
    void rulesChanged();
    // A setting changed; `key` is its name in config.json.
    void settingChanged(const QString &key);
    // The look changed (set_theme).
    void themeChanged(const ColorTable &colors);
    // Tracking started, stopped, paused or resumed (from anywhere).
    void trackingStateChanged();

private:
    void _on_storage_change(StorageChange change);

    ConfigManager *config_;
    Tempovia *engine_;
    DataManager *storage_;
    MLCategoryClassifier *classifier_;
    QApplication *app_;
    const ColorTable *colors_;
    TrackerClock *clock_ = nullptr;
    std::unique_ptr<Prompter> prompter_;
    std::unique_ptr<BackgroundJobs> jobs_;
    std::unique_ptr<ShellActions> no_shell_;
    ShellActions *shell_;
    std::optional<CurrentStats> last_stats_;
    std::atomic<quint64> sessions_serial_{0};
    std::atomic<quint64> tasks_serial_{0};

    ConfigManager::ChangeListeners::Subscription config_subscription_;
    StorageListeners::Subscription storage_subscription_;
    ListenerList<>::Subscription rules_subscription_;
    ListenerList<>::Subscription engine_subscription_;
};
