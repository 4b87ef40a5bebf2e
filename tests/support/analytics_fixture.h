#pragma once

#include "support/engine_fakes.h"
#include "support/export_fixture.h"
#include "support/recording_shell.h"
#include "support/temp_appdata.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

#include <memory>

class AnalyticsPage;
class AppContext;
class ConfigManager;
class DataManager;
class DataManagerTrackerStorage;
class ScriptedPrompter;

// The analytics page over real settings and real storage in a temporary data
// folder, with a scripted prompter and a recording frame; the engine's clock
// (and storage's "today") stands at 18:00 of `today`. The page is built only
// by make_page(), so a test can seed storage or the settings first.
struct AnalyticsFixture
{
    static inline const QDate kToday{2025, 3, 14}; // a Friday

    explicit AnalyticsFixture(const QDate &today = kToday, bool dark = true);
    ~AnalyticsFixture();

    AnalyticsPage &make_page();

    QDate today;
    TempAppData env;
    std::unique_ptr<ConfigManager> config;
    EngineFakes fakes;
    std::unique_ptr<DataManager> storage;
    std::unique_ptr<DataManagerTrackerStorage> adapter;
    std::unique_ptr<Tempovia> engine;
    std::unique_ptr<AppContext> context;
    QWidget window;        // the parent of the page's dialogs
    RecordingShell shell;  // the log lines and pages asked of the frame
    ScriptedPrompter *script = nullptr; // owned by the context
    std::unique_ptr<AnalyticsPage> page;
};

// A journal row as a test stores it: saved at its end, on the end's date.
// `end` is "yyyy-MM-ddTHH:mm:ss".
ActivityRow journal_row(const QString &end, std::int64_t duration, const QString &app, const QString &title,
                        const QString &category, bool productive = true);

// A month of varied work up to `last_day` (about 40 sessions a working day,
// fewer at weekends): development, browsing, meetings, office work, design,
// music, games and idle time, with projects, tasks, and a few sessions the
// learnt classifier was unsure of. Answers the number of sessions stored.
int seed_month(DataManager &dm, const QDate &last_day, int days = 30);
