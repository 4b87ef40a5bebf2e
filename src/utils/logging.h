#pragma once

#include <spdlog/spdlog.h>

#include <memory>
#include <string>

class RotatingLogSink;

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

// Attaches the app.log sink at `path` to the default logger (level INFO and up)
// and returns the sink. Throws spdlog::spdlog_ex when the file cannot be opened.
std::shared_ptr<RotatingLogSink> init_file_logging(const std::string &path,
                                                   std::size_t max_bytes = 5'000'000,
                                                   std::size_t keep = 3);

// Level name as it appears in app.log ("INFO", "SUCCESS", "WARNING", ...).
const char *log_level_name(spdlog::level::level_enum level);
