#include "support/report_fixture.h"

#include "core/classifier.h"
#include "core/data_manager.h"
#include "core/tracker_wiring.h"
#include "support/scripted_prompter.h"
#include "ui/app_context.h"
#include "utils/config_manager.h"

#include <QApplication>

ReportFixture::ReportFixture(const QDate &day, bool dark) : today(day), fakes(LocalDateTime(day, QTime(17, 30), 0))
{
    platform::install_services(fakes.platform);
    config = std::make_unique<ConfigManager>();
    storage = std::make_unique<DataManager>();
    storage->set_reference_date(today);
    adapter = std::make_unique<DataManagerTrackerStorage>(*storage);
    fakes.storage_in_use = adapter.get();
    classifier = std::make_unique<MLCategoryClassifier>();
    engine = fakes.make_engine();
    engine->set_config(config.get());
    context = std::make_unique<AppContext>(AppContext::Services{config.get(), engine.get(), storage.get(),
                                                                classifier.get(),
                                                                qobject_cast<QApplication *>(QCoreApplication::instance())});
    context->set_theme(dark);
    auto prompter = std::make_unique<ScriptedPrompter>();
    script = prompter.get();
    context->set_prompter(std::move(prompter));
    context->set_shell(&shell);
}

ReportFixture::~ReportFixture()
{
    context.reset();
    engine.reset();
    classifier.reset();
    adapter.reset();
    storage.reset();
    platform::install_services(nullptr);
}

QString ReportFixture::db() const
{
    return storage->db_name();
}
