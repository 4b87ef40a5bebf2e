#pragma once

#include "support/engine_fakes.h"
#include "support/temp_appdata.h"

#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <vector>

class ConfigManager;
class DataManager;
class MainWindow;
class QMessageBox;
class DataManagerTrackerStorage;

// A main window over the engine fakes and real settings in a temporary data
// folder, optionally with real storage behind the engine and the window. The
// fake platform backend is installed as the process's services while it lives.
struct ShellWindow
{
    struct Options
    {
        bool real_storage = false;
        std::function<void(ConfigManager &)> configure;
    };

    ShellWindow();
    explicit ShellWindow(const Options &options);
    ~ShellWindow();

    QString log_text() const;
    // The log pane's lines, without their "[HH:MM] " stamp.
    QStringList log_lines() const;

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
    std::unique_ptr<Tempovia> engine;
    std::unique_ptr<MainWindow> window;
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
