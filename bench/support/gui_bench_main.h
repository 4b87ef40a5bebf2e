#pragma once

#include <functional>

// The main of a benchmark program that needs widgets: an offscreen
// QApplication (unless QT_QPA_PLATFORM names another platform), the
// benchmarks registered with BENCHMARK(), then `report` while the application
// still exists (the program's own table, and dropping whatever holds widgets).
// With `quiet_log`, only warnings reach the log.
int run_gui_benchmarks(int &argc, char **argv, const std::function<void()> &report, bool quiet_log = false);
