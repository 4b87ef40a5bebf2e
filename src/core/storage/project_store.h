#pragma once

#include "core/storage/store_base.h"
#include "core/storage_stats.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// A project's details and the all-time deep-work total (the focus page, the
// achievements). Read-only; failures are logged and answered neutrally.
class ProjectStore : public StoreBase
{
public:
    explicit ProjectStore(Database &db) : StoreBase(db) {}

    // Seconds and top five applications of `project_name` since today - `days`.
    ProjectDetails get_project_details(const QString &project_name, int days = 30);
    // Deep-work seconds of the whole history plus those archived by retention;
    // 0 when both lists are empty.
    std::int64_t get_all_time_deep_work_sec(const QStringList &deep_cats, const QStringList &deep_projs);
};
