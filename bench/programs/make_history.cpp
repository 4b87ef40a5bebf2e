// Writes a synthetic history ending today into the database of the data
// folder that APPDATA names (made with the program's schema when missing), for
// the scripts that run the real program on a history:
//   make_history <days>     about 685 sessions a day, today included
#include "core/data_manager.h"
#include "support/query_year.h"
#include "utils/local_time.h"

#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const int days = argc > 1 ? std::atoi(argv[1]) : 365;
    if (days <= 0) {
        std::fprintf(stderr, "usage: make_history <days>\n");
        return 2;
    }
    spdlog::set_level(spdlog::level::warn);
    DataManager dm;
    SyntheticYear year = SyntheticYear::of_days(days);
    year.last_day = LocalDateTime::now().date();
    const auto written = write_synthetic_year(dm.db_name(), year);
    std::printf("%lld sessions over %d days written\n", static_cast<long long>(written), days);
    return 0;
}
