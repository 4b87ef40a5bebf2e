#pragma once

#include <spdlog/details/file_helper.h>
#include <spdlog/sinks/base_sink.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

// The app.log sink: one line per entry, "YYYY-MM-DD HH:MM:SS | LEVEL | message",
// flushed as written. When an entry would take the file past `max_bytes`, the
// file is moved aside as "app.<creation time>.log" and only the `keep` newest
// moved-aside copies remain.
class RotatingLogSink final : public spdlog::sinks::base_sink<std::mutex>
{
public:
    RotatingLogSink(std::string path, std::size_t max_bytes = 5'000'000, std::size_t keep = 3);

    const std::string &path() const { return path_; }

protected:
    void sink_it_(const spdlog::details::log_msg &msg) override;
    void flush_() override;

private:
    void open_file(bool truncate);
    void rotate();
    void prune_rotated() const;

    std::string path_;
    std::size_t max_bytes_;
    std::size_t keep_;
    spdlog::details::file_helper file_;
    std::size_t size_ = 0;
    std::chrono::system_clock::time_point created_;
};

// Formats one entry exactly as the sink writes it (no trailing newline).
std::string format_log_line(const spdlog::details::log_msg &msg);

// Attaches the app.log sink at `path` to the default logger (level INFO and up)
// and returns the sink. Throws spdlog::spdlog_ex when the file cannot be opened.
std::shared_ptr<RotatingLogSink> init_file_logging(const std::string &path,
                                                   std::size_t max_bytes = 5'000'000,
                                                   std::size_t keep = 3);
