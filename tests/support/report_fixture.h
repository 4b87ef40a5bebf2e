#pragma once

#include "support/analytics_fixture.h"
#include "support/engine_fakes.h"
#include "support/recording_shell.h"
#include "support/temp_appdata.h"

#include <QDate>
#include <QString>

#include <memory>

class AppContext;
class ConfigManager;
class DataManager;
class DataManagerTrackerStorage;
class MLCategoryClassifier;
class ScriptedPrompter;

// The reports over real settings, storage and rules (the default categories)
// in a temporary data folder, without the main window: a scripted prompter
// and a recording frame whose window is a plain widget. The engine's clock,
// and storage's "today", stand at 17:30 of `today`.
struct ReportFixture
{
    static inline const QDate kToday{2025, 3, 12}; // a Wednesday

    explicit ReportFixture(const QDate &today = kToday, bool dark = false);
    ~ReportFixture();

    QString db() const;

    QDate today;
    TempAppData env;
    std::unique_ptr<ConfigManager> config;
    EngineFakes fakes;
    std::unique_ptr<DataManager> storage;
    std::unique_ptr<DataManagerTrackerStorage> adapter;
    std::unique_ptr<MLCategoryClassifier> classifier;
    std::unique_ptr<Tempovia> engine;
    std::unique_ptr<AppContext> context;
    DialogWindowFrame frame;
    RecordingShell shell{&frame};
    ScriptedPrompter *script = nullptr; // owned by the context
};
