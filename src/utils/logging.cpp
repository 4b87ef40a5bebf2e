#include "utils/logging.h"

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
