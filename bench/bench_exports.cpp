// Exports of a synthetic year (250,000 sessions): the CSV, the timesheet
// workbook of every project and the calendar, each from the first day to the
// last; and, for scale, the sqlcipher shell dumping the CSV's rows with -csv.
// Targets: each export under 5 s; the CSV within 3x of the shell.
#include "core/data_manager.h"
#include "support/query_year.h"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

struct Year
{
    Year()
    {
        spdlog::set_level(spdlog::level::warn);
        qputenv("APPDATA", dir.path().toLocal8Bit());
        dm = std::make_unique<DataManager>();
        SyntheticYear spec;
        spec.last_day = QDate(2025, 12, 31);
        sessions = write_synthetic_year(dm->db_name(), spec);
        first = spec.last_day.addDays(-(spec.days - 1)).toString(QStringLiteral("yyyy-MM-dd"));
        last = spec.last_day.toString(QStringLiteral("yyyy-MM-dd"));
        for (int p = 1; p <= spec.projects; ++p)
            projects << QStringLiteral("Проект %1").arg(p, 2, 10, QLatin1Char('0'));
    }
    QString out(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    std::unique_ptr<DataManager> dm;
    std::int64_t sessions = 0;
    QString first, last;
    QStringList projects;
};

Year &year()
{
    static Year y;
    return y;
}

// The CSV export's selection, as the shell runs it.
const char *kCsvQuery =
    "SELECT a.timestamp, a.date_str, a.time_str, a.app_name, a.window_title, a.app_path, a.duration, "
    "a.category, a.project, COALESCE(t.title, a.task_hint), a.productive, a.start_time, a.end_time, "
    "a.session_id, a.window_id, a.confidence, a.classifier_type "
    "FROM activities a LEFT JOIN tasks t ON t.id = a.task_id "
    "WHERE a.date_str BETWEEN '%1' AND '%2' ORDER BY a.timestamp DESC, a.id DESC;";

void report(benchmark::State &state, bool ok, const QString &message)
{
    if (!ok)
        state.SkipWithError(message.toStdString().c_str());
    state.counters["sessions"] = static_cast<double>(year().sessions);
}

void BM_ExportCsv(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state) {
        const auto [ok, message] = y.dm->export_to_csv_range(y.first, y.last, y.out("year.csv"));
        report(state, ok, message);
    }
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqlcipherShellCsv(benchmark::State &state)
{
    Year &y = year();
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty()) {
        state.SkipWithError("sqlcipher shell not found");
        return;
    }
    const QString sql = QString::fromLatin1(kCsvQuery).arg(y.first, y.last);
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(y.out("shell.csv"));
        p.start(shell, {QStringLiteral("-csv"), y.dm->db_name(), sql});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            state.SkipWithError("the shell failed");
    }
    state.counters["sessions"] = static_cast<double>(y.sessions);
}
BENCHMARK(BM_SqlcipherShellCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportTimesheet(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state) {
        const auto [ok, message] = y.dm->export_timesheet_excel(y.first, y.last, y.out("year.xlsx"), y.projects);
        report(state, ok, message);
    }
}
BENCHMARK(BM_ExportTimesheet)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportCalendar(benchmark::State &state)
{
    Year &y = year();
    for (auto _ : state) {
        const auto [ok, message] = y.dm->export_to_ics_range(y.first, y.last, y.out("year.ics"));
        report(state, ok, message);
        state.SetLabel(message.toStdString());
    }
}
BENCHMARK(BM_ExportCalendar)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
