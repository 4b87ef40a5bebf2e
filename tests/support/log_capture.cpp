#include "support/log_capture.h"

#include "utils/logging.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>

namespace {

class CaptureSink final : public spdlog::sinks::base_sink<std::mutex>
{
public:
    QStringList lines() const
    {
        std::lock_guard lock(lines_mutex_);
        return lines_;
    }
    void clear()
    {
        std::lock_guard lock(lines_mutex_);
        lines_.clear();
    }

protected:
    void sink_it_(const spdlog::details::log_msg &msg) override
    {
        const QString line = QString::fromUtf8(log_level_name(msg.level)) + QStringLiteral(" | ")
                             + QString::fromUtf8(msg.payload.data(), static_cast<qsizetype>(msg.payload.size()));
        std::lock_guard lock(lines_mutex_);
        lines_.append(line);
    }
    void flush_() override {}

private:
    mutable std::mutex lines_mutex_;
    QStringList lines_;
};

} // namespace

LogCapture::LogCapture() : sink_(std::make_shared<CaptureSink>())
{
    auto logger = spdlog::default_logger();
    if (logger->level() > spdlog::level::info)
        logger->set_level(spdlog::level::info);
    logger->sinks().push_back(sink_);
}

LogCapture::~LogCapture()
{
    auto &sinks = spdlog::default_logger()->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

QStringList LogCapture::lines() const
{
    return static_cast<CaptureSink *>(sink_.get())->lines();
}

QStringList LogCapture::matching(const QString &text) const
{
    return lines().filter(text);
}

void LogCapture::clear()
{
    static_cast<CaptureSink *>(sink_.get())->clear();
}
