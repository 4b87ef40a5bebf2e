#pragma once

#include <QString>
#include <QStringList>

class ChartParts;

// Reaches the chart module (src/ui/charts/: the analytics charts and the
// reports' charts, the one user of Qt Charts). The program does not load Qt
// Charts at start: the module, and Qt Charts with it, is loaded when a chart
// is first wanted (the analytics page built, a report's chart drawn). Builds
// that link it in (TEMPOVIA_CHARTS_MODULE off) answer it at once.
//
// The module is looked for beside the program (QCoreApplication::
// applicationDirPath), then in the build tree it was built in. When it
// cannot be loaded, parts() answers nullptr from then on and error() says
// why; the callers show or write their pages without the charts. GUI thread.
class ChartModule
{
public:
    // The module's parts, loaded on the first call; nullptr when the module
    // cannot be loaded (the failure is logged once).
    static ChartParts *parts();
    // Why parts() answered nullptr (empty before the first call and after a load).
    static QString error();
    // The folders looked in, in order.
    static QStringList places();
    // Tests: look only in `dirs` (the default places again when empty), and
    // forget the outcome of the last parts() so that the next one looks
    // again. A module loaded before stays loaded.
    static void look_only_in(const QStringList &dirs);
};
