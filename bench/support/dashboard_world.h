#pragma once

#include "core/classifier.h"
#include "core/current_stats.h"
#include "core/data_manager.h"
#include "core/tracker.h"
#include "core/tracker_wiring.h"
#include "support/engine_stubs.h"
#include "support/query_year.h"
#include "ui/app_context.h"
#include "ui/pages/dashboard_page.h"
#include "utils/config_manager.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// What the dashboard benchmarks run the page in: a data folder of their own
// (APPDATA), the synthetic year whose last day is today, and, once the year's
// database is in place, the storage on it, an engine tracking on the fake
// platform and the context on a clock fixed at 15:30 today. The benchmark
// places the database, makes the settings and the page, and fills `stats`.
struct DashboardWorld
{
    DashboardWorld();
    ~DashboardWorld();
    DashboardWorld(const DashboardWorld &) = delete;
    DashboardWorld &operator=(const DashboardWorld &) = delete;

    // The storage on the data folder's activity_data.db, `password` its key.
    void open_storage(const QString &password);
    // The classifier, the engine and the context; `config` is made by then.
    void start_engine();

    QTemporaryDir dir;
    const SyntheticYear year = SyntheticYear::of_days(365);
    QDate today;
    std::unique_ptr<DataManager> storage;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<MLCategoryClassifier> classifier;
    std::unique_ptr<ClassifierTrackerAdapter> adapter;
    NoStorage no_storage;
    std::unique_ptr<Tempovia> engine;
    std::unique_ptr<FixedClock> clock;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<DashboardPage> page;
    CurrentStats stats;
};
