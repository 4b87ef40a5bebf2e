// SessionStore: the session write buffer and the sessions of a day.
#include "core/storage/session_store.h"
#include "core/stored_texts.h"

#include <spdlog/spdlog.h>

#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char *kInsertSession =
    "INSERT INTO activities (timestamp, date_str, time_str, app_name, window_title, app_path, duration, "
    "category, productive, start_time, end_time, session_id, window_id, confidence, classifier_type, "
    "project, task_hint, task_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

void bind_record(db::Statement &st, const SessionRecord &r)
{
    st.bind_all(r.timestamp, r.date_str, r.time_str, r.app_name, r.window_title, r.app_path, r.duration,
                r.category, r.productive, r.start_time, r.end_time, r.session_id, r.window_id, r.confidence,
                r.classifier_type, r.project, r.task_hint, r.task_id);
}

} // namespace

SessionStore::SessionStore(Database &db, int buffer_size) : StoreBase(db), buffer_size_(std::max(1, buffer_size))
{
    db_.write_buffer_ = [this] { return _flush_buffers(); };
    buffer_timer_ = std::thread([this] { _buffer_timer_loop(); });
}

SessionStore::~SessionStore()
{
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    buffer_cv_.notify_all();
    if (buffer_timer_.joinable())
        buffer_timer_.join();
    flush();
    std::lock_guard guard(lock_);
    db_.write_buffer_ = nullptr;
}

void SessionStore::add_session_data(const SessionRecord &data)
{
    if (data.empty())
        return;
    bool written = false;
    {
        std::lock_guard guard(lock_);
        const auto now = Clock::now();
        const bool was_empty = buffer_.empty();
        if (was_empty)
            oldest_since_ = now;
        buffer_.push_back(data);
        // After a failed write the next automatic attempt waits for the retry
        // time (the timer makes it); flush() always tries at once.
        if (buffer_.size() >= static_cast<std::size_t>(buffer_size_) && now >= retry_not_before_)
            written = _flush_buffers();
        else
            _drop_overflow();
        if (was_empty)
            buffer_cv_.notify_all();
    }
    if (written)
        listeners_.notify(StorageChange::sessions_written);
}

void SessionStore::flush()
{
    bool written = false;
    {
        std::lock_guard guard(lock_);
        written = _flush_buffers();
    }
    if (written)
        listeners_.notify(StorageChange::sessions_written);
}

std::size_t SessionStore::buffered_count() const
{
    std::lock_guard guard(lock_);
    return buffer_.size();
}

void SessionStore::set_buffer_max_age(std::chrono::milliseconds age)
{
    {
        std::lock_guard guard(lock_);
        max_age_ = std::max(age, std::chrono::milliseconds(1));
    }
    buffer_cv_.notify_all();
}

void SessionStore::_drop_overflow()
{
    if (buffer_.size() <= kMaxPendingRecords)
        return;
    const std::size_t dropped = buffer_.size() - kMaxPendingRecords;
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(dropped));
    spdlog::error("❌ Буфер сессий переполнен: {} самых старых записей потеряно", dropped);
}

bool SessionStore::_flush_buffers()
{
    if (buffer_.empty())
        return false;
    // The records leave the buffer only once their batch is committed: a
    // failed write keeps them for the next attempt.
    try {
        // Written through the kept connection: its page cache stays warm from
        // batch to batch, where a fresh connection would read (and, encrypted,
        // decrypt) the same index pages again every time. Only this method
        // uses it, under lock_; the shared gate keeps it open meanwhile.
        // Its insert statement is kept prepared too: compiling it compiles the
        // summary triggers as well.
        std::shared_lock gate(db_.gate_);
        db::Connection fresh;
        db::Statement fresh_insert;
        db::Connection *conn = &db_.anchor_;
        db::Statement *insert = &db_.anchor_insert_;
        if (!db_.anchor_.is_open()) {
            fresh = db_._open_keyed();
            conn = &fresh;
            insert = &fresh_insert;
        }
        if (!insert->handle())
            *insert = conn->prepare(kInsertSession);
        db::Transaction tx(*conn);
        db::Statement &st = *insert;
        for (const SessionRecord &record : buffer_) {
            st.reset();
            bind_record(st, record);
            st.run();
        }
        st.reset();
        tx.commit();
        buffer_.clear();
        retry_not_before_ = {};
        return true;
    } catch (const std::exception &e) {
        retry_not_before_ = Clock::now() + max_age_;
        // A kept connection stuck in a transaction would fail every later
        // batch: give it up, the batches then open their own.
        if (db_.anchor_insert_.handle())
            db_.anchor_insert_.reset();
        if (db_.anchor_.in_transaction())
            db_._close_anchor();
        _drop_overflow();
        spdlog::error("❌ DB Error: {} (сессий в буфере ожидают записи: {})", e.what(), buffer_.size());
    }
    return false;
}

void SessionStore::_buffer_timer_loop()
{
    std::unique_lock guard(lock_);
    while (!stopping_) {
        if (buffer_.empty()) {
            buffer_cv_.wait(guard);
            continue;
        }
        const auto due = std::max(oldest_since_ + max_age_, retry_not_before_);
        if (Clock::now() >= due) {
            if (_flush_buffers()) {
                guard.unlock();
                listeners_.notify(StorageChange::sessions_written);
                guard.lock();
            }
            continue;
        }
        buffer_cv_.wait_until(guard, due);
    }
}

std::vector<TimelineEntry> SessionStore::get_today_data()
{
    return _sessions_for_date(today_str());
}

std::vector<TimelineEntry> SessionStore::_sessions_for_date(const QString &date_str)
{
    std::vector<TimelineEntry> result;
    try {
        // A reader of its own: the write-ahead log gives it a consistent view
        // while the buffer keeps writing, so it never holds the storage lock.
        db::Connection conn = _connect();
        db::Statement st = conn.prepare(
            "SELECT a.start_time, a.end_time, a.productive, a.category, a.duration, a.project, a.task_hint, "
            "a.app_name, a.window_title, t.title AS joined_task_title "
            "FROM activities a LEFT JOIN tasks t ON t.id = a.task_id "
            "WHERE a.date_str = ? ORDER BY a.start_time ASC");
        st.bind(1, date_str);
        while (st.step()) {
            const auto start = LocalDateTime::parse(st.text(0));
            const auto end = LocalDateTime::parse(st.text(1));
            if (!start || !end)
                continue; // a row without valid times has no place on a timeline
            TimelineEntry e;
            e.start_time = *start;
            e.end_time = *end;
            e.productive = st.text(2) == stored_text::kYes;
            e.category = st.text(3);
            e.duration = static_cast<double>(st.int64(4));
            e.project = st.opt_text(5);
            const QString task_title = st.text(9);
            e.task_title = !task_title.isEmpty() ? task_title : st.text(6);
            e.window_info.app_name = st.text(7).toStdString();
            e.window_info.window_title = st.text(8).toStdString();
            result.push_back(std::move(e));
        }
    } catch (const std::exception &e) {
        spdlog::info("⚠️ Ошибка загрузки сессий за {}: {}", date_str.toStdString(), e.what());
    }
    return result;
}
