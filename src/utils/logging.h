#pragma once

#include <spdlog/spdlog.h>

#include <string>

// Our log has a SUCCESS level between INFO and WARNING. spdlog has no such
// level, so SUCCESS entries travel at INFO and are named SUCCESS by our sink.
namespace logging_detail {
bool &success_flag();
struct SuccessScope
{
    SuccessScope() { success_flag() = true; }
    ~SuccessScope() { success_flag() = false; }
    SuccessScope(const SuccessScope &) = delete;
    SuccessScope &operator=(const SuccessScope &) = delete;
};
} // namespace logging_detail

template <typename... Args>
void log_success(spdlog::format_string_t<Args...> fmt, Args &&...args)
{
    logging_detail::SuccessScope scope;
    spdlog::info(fmt, std::forward<Args>(args)...);
}

inline void log_success(const std::string &message)
{
    logging_detail::SuccessScope scope;
    spdlog::info("{}", message);
}

// Level name as it appears in app.log ("INFO", "SUCCESS", "WARNING", ...).
const char *log_level_name(spdlog::level::level_enum level);
