#pragma once

#include "core/session_record.h"
#include "core/storage/store_base.h"
#include "core/timeline_entry.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <thread>
#include <vector>

// The session write buffer and the sessions of a day. Finished sessions wait
// in the buffer (guarded by the storage lock) and are written in batches
// through the database's kept connection; a timer thread writes a buffer
// whose oldest record has waited too long.
class SessionStore : public StoreBase
{
public:
    SessionStore(Database &db, int buffer_size);
    // Stops the buffer timer and writes what the buffer still holds.
    ~SessionStore();

    // Buffers one finished session; writes the buffer when it holds
    // buffer_size records. Empty records are ignored.
    void add_session_data(const SessionRecord &data);
    // Writes whatever the buffer holds now.
    void flush();
    // Timeline entries of today's local date / of `date_str` ("%Y-%m-%d"),
    // by start time. No query reads the buffer: flush first to see the newest.
    std::vector<TimelineEntry> get_today_data();
    std::vector<TimelineEntry> _sessions_for_date(const QString &date_str);

    // Records waiting in the buffer (written or retried at the next write).
    std::size_t buffered_count() const;
    // The buffer is also written once its oldest record is this old (60 s by
    // default), so a crash loses at most about a minute of finished sessions.
    void set_buffer_max_age(std::chrono::milliseconds age);
    // At most this many records wait after failed writes; beyond it the oldest
    // are dropped (with an ERROR line).
    static constexpr std::size_t kMaxPendingRecords = 20000;

private:
    friend class RetentionStore; // removes a range's buffered records with the stored ones

    // Writes the buffer; answers whether a batch was committed. lock_ held.
    bool _flush_buffers();
    void _buffer_timer_loop();
    void _drop_overflow(); // lock_ held

    // The write buffer, guarded by lock_.
    int buffer_size_;
    std::deque<SessionRecord> buffer_;
    std::chrono::steady_clock::time_point oldest_since_{};
    std::chrono::steady_clock::time_point retry_not_before_{};
    std::chrono::milliseconds max_age_{std::chrono::seconds(60)};
    std::condition_variable buffer_cv_;
    bool stopping_ = false;
    std::thread buffer_timer_;
};
