#pragma once

#include "soak_plan.h"

#include <cstdint>
#include <string>

namespace soak {

struct ChildOptions
{
    std::string work;        // the run's folder (APPDATA is set to its "appdata" by the runner)
    int life = 1;            // the count of this start
    std::int64_t from = 0;   // true time: the first window in front from here on
    std::int64_t until = 0;  // true time: the end of the run (tracking stops there)
    bool encrypted = false;
};

// The engine process; answers its exit code.
int run_engine_process(const ChildOptions &options, const RunSpec &spec);

} // namespace soak
