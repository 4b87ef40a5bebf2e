#include "utils/log_sink.h"

#include "platform/file_io.h"
#include "platform/broken_down_time.h"
#include "utils/logging.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string local_stamp(std::chrono::system_clock::time_point tp, const char *fmt, bool micro)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(tp);
    const std::tm tm = local_tm(t);
    char buf[64];
    std::strftime(buf, sizeof buf, fmt, &tm);
    std::string out = buf;
    if (micro) {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(tp.time_since_epoch()).count() % 1'000'000;
        char frac[16];
        std::snprintf(frac, sizeof frac, "_%06lld", static_cast<long long>(us < 0 ? us + 1'000'000 : us));
        out += frac;
    }
    return out;
}

std::chrono::system_clock::time_point file_creation_time(const std::string &path)
{
    const QFileInfo info(QString::fromStdString(path));
    QDateTime born = info.birthTime();
    if (!born.isValid())
        born = info.metadataChangeTime();
    if (!born.isValid())
        return std::chrono::system_clock::now();
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(born.toMSecsSinceEpoch()));
}

} // namespace

std::string format_log_line(const spdlog::details::log_msg &msg)
{
    std::string line = local_stamp(msg.time, "%Y-%m-%d %H:%M:%S", false);
    line += " | ";
    line += log_level_name(msg.level);
    line += " | ";
    line.append(msg.payload.data(), msg.payload.size());
    return line;
}

RotatingLogSink::RotatingLogSink(std::string path, std::size_t max_bytes, std::size_t keep)
    : path_(std::move(path)), max_bytes_(max_bytes), keep_(keep)
{
    open_file(false);
}

void RotatingLogSink::open_file(bool truncate)
{
    const bool existed = fs::exists(path_);
    // Made for its owner alone before the file helper opens it (it would
    // follow the umask); a file that exists keeps its rights.
    if (!existed)
        platform::create_owner_only_file(path_, nullptr);
    file_.open(path_, truncate);
    size_ = file_.size();
    created_ = (existed && !truncate) ? file_creation_time(path_) : std::chrono::system_clock::now();
}

void RotatingLogSink::sink_it_(const spdlog::details::log_msg &msg)
{
    std::string line = format_log_line(msg);
    line += '\n';
    if (size_ > 0 && size_ + line.size() > max_bytes_)
        rotate();
    spdlog::memory_buf_t buf;
    buf.append(line.data(), line.data() + line.size());
    file_.write(buf);
    file_.flush();
    size_ += line.size();
}

void RotatingLogSink::flush_()
{
    file_.flush();
}

void RotatingLogSink::rotate()
{
    file_.close();
    const fs::path current(path_);
    const std::string stem = current.stem().string();  // "app"
    const std::string ext = current.extension().string(); // ".log"
    const std::string stamp = local_stamp(created_, "%Y-%m-%d_%H-%M-%S", true);
    fs::path target = current.parent_path() / (stem + "." + stamp + ext);
    for (int n = 2; fs::exists(target); ++n)
        target = current.parent_path() / (stem + "." + stamp + "." + std::to_string(n) + ext);
    std::error_code ec;
    fs::rename(current, target, ec);
    prune_rotated();
    open_file(true);
}

void RotatingLogSink::prune_rotated() const
{
    const fs::path current(path_);
    const std::string prefix = current.stem().string() + ".";
    const std::string ext = current.extension().string();
    std::vector<std::pair<fs::file_time_type, fs::path>> rotated;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(current.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name == current.filename().string() || !entry.is_regular_file())
            continue;
        if (name.size() > prefix.size() + ext.size() && name.starts_with(prefix) && name.ends_with(ext))
            rotated.emplace_back(entry.last_write_time(ec), entry.path());
    }
    std::sort(rotated.begin(), rotated.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (std::size_t i = keep_; i < rotated.size(); ++i)
        fs::remove(rotated[i].second, ec);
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
