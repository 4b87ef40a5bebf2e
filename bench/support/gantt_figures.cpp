#include "support/gantt_figures.h"

#include <algorithm>
#include <chrono>

const char *zoom_name(int day_width)
{
    switch (day_width) {
    case 480: return "hour";
    case 40: return "day";
    case 15: return "week";
    default: return "month";
    }
}

double seconds_of(const std::function<void()> &body)
{
    const auto t0 = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

std::map<std::string, double> &medians()
{
    static std::map<std::string, double> m;
    return m;
}

std::map<std::string, double> &ratios()
{
    static std::map<std::string, double> m;
    return m;
}
