#pragma once

#include "soak_plan.h"

#include <string>

namespace soak {

struct RunFigures
{
    std::string label;       // "plain", "encrypted"
    double wall_seconds = 0; // the run, without this check
    int kills = 0;
};

// Reads the run's folder (events shown, stored sessions, daily figures, the
// final figures), compares, prints the table; true when every check holds.
bool check_run(const std::string &work, const RunSpec &spec, const RunFigures &figures);

} // namespace soak
