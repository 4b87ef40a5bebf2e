#include "utils/logging.h"

#include "utils/log_sink.h"

bool &logging_detail::success_flag()
{
    thread_local bool flag = false;
    return flag;
}

const char *log_level_name(spdlog::level::level_enum level)
{
    switch (level) {
    case spdlog::level::trace: return "TRACE";
    case spdlog::level::debug: return "DEBUG";
    case spdlog::level::info: return logging_detail::success_flag() ? "SUCCESS" : "INFO";
    case spdlog::level::warn: return "WARNING";
    case spdlog::level::err: return "ERROR";
    case spdlog::level::critical: return "CRITICAL";
    default: return "OFF";
    }
}

std::shared_ptr<RotatingLogSink> init_file_logging(const std::string &path, std::size_t max_bytes,
                                                   std::size_t keep)
{
    auto sink = std::make_shared<RotatingLogSink>(path, max_bytes, keep);
    auto logger = std::make_shared<spdlog::logger>("tempovia", sink);
    logger->set_level(spdlog::level::info);
    logger->flush_on(spdlog::level::trace);
    spdlog::set_default_logger(logger);
    return sink;
}
