#pragma once

#include "core/tracker_services.h"

class DataManager;

// The tracking engine's storage over the program's DataManager. The habit
// profile, the task list and the period figures come from storage queries
// that are not part of the storage core yet: until they are, they answer as
// an empty database would (no habit, no open task, no productive time).
class StorageTrackerAdapter final : public TrackerStorage
{
public:
    explicit StorageTrackerAdapter(DataManager &storage) : storage_(storage) {}

    void add_session_data(const SessionRecord &record) override;
    void flush() override;
    std::map<int, QString> get_habit_profile(int days) override;
    std::vector<TrackerTask> get_all_tasks_with_time() override;
    void log_audit_event(const QString &action_type, const QString &details) override;
    std::vector<TimelineEntry> get_today_data() override;
    double get_period_productive_sec(const QString &first, const QString &last) override;

private:
    DataManager &storage_;
};
