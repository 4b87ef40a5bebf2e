#include "ui/page_freshness.h"

#include "core/data_manager.h"
#include "core/tracker_services.h"
#include "ui/app_context.h"
#include "utils/local_time.h"

PageFreshness::PageFreshness(AppContext &context, int sources, QStringList settings, QObject *parent)
    : QObject(parent), context_(context), sources_(sources), settings_(std::move(settings))
{
    if (sources & rules)
        connect(&context_, &AppContext::rulesChanged, this, [this] { ++heard_; });
    if (!settings_.isEmpty())
        connect(&context_, &AppContext::settingChanged, this, [this](const QString &key) {
            if (settings_.contains(key))
                ++heard_;
        });
}

bool PageFreshness::stale() const
{
    if (!read_ || read_as_of_.heard != heard_ || read_as_of_.day != context_.clock().now().date())
        return true;
    if ((sources_ & sessions) && read_as_of_.sessions != context_.sessions_serial())
        return true;
    if ((sources_ & tasks) && read_as_of_.tasks != context_.tasks_serial())
        return true;
    if (!(sources_ & buffer))
        return false;
    const DataManager *storage = context_.storage();
    return storage && storage->buffered_count() > 0;
}

PageFreshness::Mark PageFreshness::mark() const
{
    Mark m;
    take_serials(m, context_);
    m.heard = heard_;
    m.day = context_.clock().now().date();
    return m;
}

void PageFreshness::take_serials(Mark &mark, const AppContext &context)
{
    mark.sessions = context.sessions_serial();
    mark.tasks = context.tasks_serial();
}

void PageFreshness::mark_read(const Mark &as_of)
{
    read_ = true;
    read_as_of_ = as_of;
}
