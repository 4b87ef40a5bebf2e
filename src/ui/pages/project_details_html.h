#pragma once

#include <QString>

#include <cstdint>

struct ColorTable;
struct ProjectDetails;

// The rich text of the projects page's details card for one project over the
// last 30 days: the time spent, the use of the budget (`budget_hours` above 0)
// as a coloured bar, and the project's top applications with their shares.
// The project and application names are HTML-escaped; the colours are those
// of `colors` at the moment of the call. Numbers are plain decimal integers.
QString project_details_html(const QString &project_name, int budget_hours, const ProjectDetails &details,
                             const ColorTable &colors);

// The use of a budget in per cent: the whole part of spent / budget × 100,
// at most 100 (0 for a budget of 0 or less).
int budget_use_percent(std::int64_t spent_sec, int budget_hours);
// The colour of that use: `success` below 80, `warning` up to 99, `error` at 100.
const QString &budget_use_color(int percent, const ColorTable &colors);
