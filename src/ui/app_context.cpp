#include "ui/app_context.h"

#include "core/classifier.h"
#include "core/data_manager.h"
#include "core/tracker.h"
#include "ui/background_jobs.h"
#include "ui/prompter.h"
#include "ui/shell_actions.h"
#include "ui/theme.h"
#include "ui/wheel_guard.h"

#include <QApplication>
#include <QMetaObject>

#include <stdexcept>

AppContext::AppContext(const Services &services, QObject *parent)
    : QObject(parent), config_(services.config), engine_(services.engine), storage_(services.storage),
      classifier_(services.classifier), app_(services.app), colors_(&ThemeColors::DARK),
      prompter_(std::make_unique<Prompter>()), jobs_(std::make_unique<BackgroundJobs>()),
      no_shell_(std::make_unique<NoShell>()), shell_(no_shell_.get())
{
    if (!config_ || !engine_)
        throw std::invalid_argument("AppContext needs the settings and the engine");
    qRegisterMetaType<CurrentStats>("CurrentStats");
    // The wheel over a combo or spin box without focus scrolls the page
    // (every widget, whenever built).
    if (QCoreApplication *app = QCoreApplication::instance())
        WheelGuard::install(*app);

    // Each callback only posts the signal to the GUI thread: it runs on the
    // thread of the change, maybe with locks of the caller held.
    config_subscription_ = config_->change_listeners().subscribe([this](const std::string &key) {
        const QString name = QString::fromStdString(key);
        QMetaObject::invokeMethod(this, [this, name] { Q_EMIT settingChanged(name); }, Qt::QueuedConnection);
    });
    if (storage_) {
        storage_subscription_ = storage_->change_listeners().subscribe([this](StorageChange change) {
            ++(change == StorageChange::tasks_changed ? tasks_serial_ : sessions_serial_);
            QMetaObject::invokeMethod(this, [this, change] { _on_storage_change(change); }, Qt::QueuedConnection);
        });
    }
    if (classifier_) {
        rules_subscription_ = classifier_->rule_listeners().subscribe([this] {
            QMetaObject::invokeMethod(this, [this] { Q_EMIT rulesChanged(); }, Qt::QueuedConnection);
        });
    }
    engine_subscription_ = engine_->state_listeners().subscribe([this] {
        QMetaObject::invokeMethod(this, [this] { Q_EMIT trackingStateChanged(); }, Qt::QueuedConnection);
    });
}

AppContext::~AppContext()
{
    // No core change reaches a context that is going; the jobs end first,
    // while everything they may read is still there.
    engine_subscription_.reset();
    rules_subscription_.reset();
    storage_subscription_.reset();
    config_subscription_.reset();
    jobs_.reset();
}

SessionStore *AppContext::sessions() const
{
    return storage_ ? &storage_->sessions() : nullptr;
}

CorrectionStore *AppContext::corrections() const
{
    return storage_ ? &storage_->corrections() : nullptr;
}

TaskStore *AppContext::tasks() const
{
    return storage_ ? &storage_->tasks() : nullptr;
}

StatsStore *AppContext::stats() const
{
    return storage_ ? &storage_->stats() : nullptr;
}

ProjectStore *AppContext::projects() const
{
    return storage_ ? &storage_->projects() : nullptr;
}

ExportStore *AppContext::exports() const
{
    return storage_ ? &storage_->exports() : nullptr;
}

void AppContext::_on_storage_change(StorageChange change)
{
    if (change == StorageChange::tasks_changed)
        Q_EMIT tasksChanged();
    else
        Q_EMIT sessionsChanged();
}

bool AppContext::is_dark() const
{
    return colors_ == &ThemeColors::DARK;
}

void AppContext::set_theme(bool dark)
{
    const ColorTable *before = colors_;
    if (app_)
        colors_ = &apply_theme(*app_, dark);
    else
        colors_ = dark ? &ThemeColors::DARK : &ThemeColors::LIGHT;
    if (colors_ != before)
        Q_EMIT themeChanged(*colors_);
}

TrackerClock &AppContext::clock() const
{
    return clock_ ? *clock_ : engine_->clock();
}

void AppContext::set_clock(TrackerClock *clock)
{
    clock_ = clock;
}

void AppContext::set_prompter(std::unique_ptr<Prompter> prompter)
{
    prompter_ = prompter ? std::move(prompter) : std::make_unique<Prompter>();
}

void AppContext::set_shell(ShellActions *shell)
{
    shell_ = shell ? shell : no_shell_.get();
}

void AppContext::publish_stats(const CurrentStats &stats)
{
    last_stats_ = stats;
    Q_EMIT statsUpdated(stats);
}
