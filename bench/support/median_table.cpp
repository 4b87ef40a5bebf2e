#include "support/median_table.h"

#include <cstdio>

void TableReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        if (run.aggregate_name == "median" || (run.repetitions <= 1 && run.aggregate_name.empty()))
            ms[run.run_name.function_name] = run.GetAdjustedRealTime()
                                             * benchmark::GetTimeUnitMultiplier(run.time_unit)
                                             / benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond);
    }
    ConsoleReporter::ReportRuns(runs);
}

std::string cell(const std::map<std::string, double> &ms, const std::string &name, int decimals)
{
    const auto it = ms.find(name);
    if (it == ms.end())
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, it->second);
    return text;
}
