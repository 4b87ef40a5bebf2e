#pragma once

#include <QDate>
#include <QString>

#include <cstdint>

// A synthetic year of tracked sessions for the query benchmarks: working days
// of consecutive sessions (some running past midnight), categories with their
// own applications and productive marks, idle periods, projects on part of the
// sessions, varied titles, save times just after each session's end.
struct SyntheticYear
{
    int sessions = 250'000;
    int days = 365;
    int categories = 40; // the idle category among them
    int projects = 30;
    QDate last_day;      // the year ends here (today by default)
    std::uint64_t seed = 2024;
};

// Appends the year's sessions to the `activities` table of the (plain)
// database at `db_path`, which DataManager has created. Answers the number of
// sessions written.
std::int64_t write_synthetic_year(const QString &db_path, const SyntheticYear &year);
