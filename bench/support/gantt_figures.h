#pragma once

#include "utils/local_time.h"

#include <QSize>

#include <functional>
#include <map>
#include <string>
#include <vector>

// What the two Gantt chart benchmark programs share: the moment they run at,
// the view the chart is shown in, the zoom names of their figures, and the
// medians and ratios their tables print.

inline const QSize kViewport(1200, 800);
inline const LocalDateTime kNow(QDate(2025, 3, 12), QTime(12, 0), 0);

// "hour", "day", "week" or "month" for a day width of 480, 40, 15 or 5.
const char *zoom_name(int day_width);

// How long `body` took, in seconds.
double seconds_of(const std::function<void()> &body);

double median(std::vector<double> values);

// The program's figures by name: the medians in ms, and where a figure was
// timed beside its baseline iteration by iteration, the median of the
// iterations' own ratios.
std::map<std::string, double> &medians();
std::map<std::string, double> &ratios();
