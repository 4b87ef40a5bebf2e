#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// A console reporter that also keeps, for the program's own summary table,
// the real time in ms of every benchmark: the median of its repetitions, or
// its one run when it has no repetitions.
class TableReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> ms;

    void ReportRuns(const std::vector<Run> &runs) override;
};

// A figure of the table in ms with `decimals` places, or "-" when the
// benchmark did not run.
std::string cell(const std::map<std::string, double> &ms, const std::string &name, int decimals = 2);
