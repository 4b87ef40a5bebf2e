#include "support/dashboard_world.h"

#include "platform/fake/fake_platform.h"
#include "support/engine_stubs.h"
#include "utils/data_protector.h"

#include <QApplication>

#include <spdlog/spdlog.h>

#include <optional>

DashboardWorld::DashboardWorld()
{
    spdlog::set_level(spdlog::level::warn);
    qputenv("APPDATA", dir.path().toLocal8Bit());
    today = year.last_day;
}

DashboardWorld::~DashboardWorld()
{
    page.reset();
    context.reset();
    engine.reset();
}

void DashboardWorld::open_storage(const QString &password)
{
    storage = std::make_unique<DataManager>(QStringLiteral("activity_data.db"), 10, password);
    storage->set_reference_date(today);
}

void DashboardWorld::start_engine()
{
    classifier = std::make_unique<MLCategoryClassifier>();
    adapter = std::make_unique<ClassifierTrackerAdapter>(*classifier);
    engine = bench_engine(no_storage, *adapter);
    engine->start_tracking();
    clock = std::make_unique<FixedClock>(LocalDateTime(today, QTime(15, 30), 0));
    context = std::make_unique<AppContext>(AppContext::Services{
        config.get(), engine.get(), storage.get(), classifier.get(), qobject_cast<QApplication *>(qApp)});
    context->set_clock(clock.get());
}
