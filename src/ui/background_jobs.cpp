#include "ui/background_jobs.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <exception>

BackgroundJobs::BackgroundJobs(QObject *parent) : QObject(parent)
{
    // At least two: a job that waits on the system never holds up all the others.
    pool_.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
}

BackgroundJobs::~BackgroundJobs()
{
    cancel_all();
    pool_.waitForDone();
}

void BackgroundJobs::cancel_all()
{
    for (Entry &entry : jobs_) {
        if (entry.cancellable)
            entry.future.cancel();
    }
}

bool BackgroundJobs::wait_all(int timeout_ms)
{
    return pool_.waitForDone(timeout_ms);
}

void BackgroundJobs::_forget(quint64 id)
{
    jobs_.remove_if([id](const Entry &entry) { return entry.id == id; });
}

void BackgroundJobs::log_failure(const char *where, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        spdlog::error("❌ Ошибка фоновой задачи ({}): {}", where, e.what());
    } catch (...) {
        spdlog::error("❌ Ошибка фоновой задачи ({})", where);
    }
}
