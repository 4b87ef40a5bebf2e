// The data-management card's long jobs over the synthetic year (250,000
// sessions) in the program's main window, every page built and the tracker
// thread running, as a user starts them from the rules page:
//  - the deletion of 30 days (about 20,500 sessions), plain and encrypted,
//    VACUUM included;
//  - the switch of encryption on for the whole year.
// Each runs on the card's worker thread behind its wait box while a 10 ms
// timer on the GUI thread records how late each tick comes: the longest
// stall (target: never over 100 ms) is printed beside the job's duration,
// from the click to the card's finished signal (its result box answered at
// once). Baselines in the same run: the same storage call alone on a fresh
// copy, without window or card, and the timer over an idle window.
#include "core/data_manager.h"
#include "storage_test_access.h"
#include "support/gui_bench_main.h"
#include "support/year_window.h"
#include "ui/main_window.h"
#include "ui/app_context.h"
#include "ui/pages/data_management_card.h"
#include "ui/pages/rules_page.h"
#include "ui/prompter.h"
#include "utils/paths.h"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

const QString kPassword = QStringLiteral("мастер-пароль");
constexpr int kIterations = 3;

// Answers every box as a user who goes on: Yes, OK, the password.
class GoOnPrompter final : public Prompter
{
public:
    QString last;
    Button information(QWidget *, const QString &, const QString &text, Buttons, Button) override
    {
        last = text;
        return QMessageBox::Ok;
    }
    Button warning(QWidget *, const QString &, const QString &text, Buttons, Button) override
    {
        last = text;
        return QMessageBox::Yes;
    }
    Button critical(QWidget *, const QString &, const QString &text, Buttons, Button) override
    {
        last = text;
        return QMessageBox::Ok;
    }
    Button question(QWidget *, const QString &, const QString &, Buttons, Button) override
    {
        return QMessageBox::Yes;
    }
    // The deletion's warning is written in markup.
    Button rich_box(QWidget *, QMessageBox::Icon, const QString &, const QString &html, Buttons buttons,
                    Button) override
    {
        last = html;
        return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    }
    std::optional<QString> text(QWidget *, const QString &, const QString &, const QString &,
                                QLineEdit::EchoMode) override
    {
        return kPassword;
    }
};

SyntheticYear the_year() { return SyntheticYear::of_days(365); }

// The 30 days deleted: a month in the middle of the year.
QDate first_deleted() { return the_year().last_day.addDays(-120); }
QDate last_deleted() { return first_deleted().addDays(29); }
QString iso(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

struct Stalls
{
    double longest_ms = 0;
    double seconds = 0;
    int ticks = 0;
};

// Runs the event loop with a 10 ms timer: `start` on the first tick, then
// until `done` answers true (or for `fixed_ms`), recording each tick's lateness.
template <typename Start, typename Done>
Stalls measure(Start start, Done done, int fixed_ms = 0)
{
    Stalls out;
    QElapsedTimer clock;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(10);
    QEventLoop loop;
    bool started = false;
    qint64 last = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (!started) {
            started = true;
            clock.restart();
            last = 0;
            start();
            return;
        }
        out.longest_ms = std::max(out.longest_ms, double(now - last) / 1e6 - 10.0);
        ++out.ticks;
        last = now;
        if ((fixed_ms > 0 && clock.elapsed() >= fixed_ms) || (fixed_ms == 0 && done()))
            loop.quit();
    });
    clock.start();
    timer.start();
    loop.exec();
    out.seconds = double(clock.nsecsElapsed()) / 1e9;
    return out;
}

struct Figure
{
    double job_s = 0;
    double stall_ms = 0;
};
std::map<std::string, std::vector<Figure>> &figures()
{
    static std::map<std::string, std::vector<Figure>> f;
    return f;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

void report(benchmark::State &state, const std::string &name, const Figure &f)
{
    state.SetIterationTime(f.job_s);
    figures()[name].push_back(f);
}

// A window over a fresh copy, settled; the card found on the rules page.
std::unique_ptr<YearWindow> fresh_window(bool encrypted, GoOnPrompter *&answers)
{
    auto w = std::make_unique<YearWindow>(the_year(),
                                          encrypted ? std::optional<QString>(kPassword) : std::nullopt);
    auto prompter = std::make_unique<GoOnPrompter>();
    answers = prompter.get();
    w->context->set_prompter(std::move(prompter));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    return w;
}

DataManagementCard &card_of(YearWindow &w)
{
    auto *rules = qobject_cast<RulesPage *>(w.window->page_at(ShellActions::PAGE_RULES));
    return *rules->data_management();
}

void finish(std::unique_ptr<YearWindow> &w)
{
    w.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// ------------------------------------------------------------------ through the card

void BM_CardDeletes30Days(benchmark::State &state)
{
    const bool encrypted = state.range(0) != 0;
    const std::string name = std::string("card: delete 30 days / ") + (encrypted ? "encrypted" : "plain");
    for (auto _ : state) {
        state.PauseTiming();
        GoOnPrompter *answers = nullptr;
        auto w = fresh_window(encrypted, answers);
        DataManagementCard &card = card_of(*w);
        w->window->on_menu_click(ShellActions::PAGE_RULES);
        card.date_del_from->setDate(first_deleted());
        card.date_del_to->setDate(last_deleted());
        bool finished = false;
        bool success = false;
        QObject::connect(&card, &DataManagementCard::deletion_finished, [&](bool ok) {
            finished = true;
            success = ok;
        });
        state.ResumeTiming();
        const Stalls s = measure([&] { card._on_manual_delete_clicked(); }, [&] { return finished; });
        state.PauseTiming();
        if (!success)
            state.SkipWithError(("deletion failed: " + answers->last.toStdString()).c_str());
        report(state, name, {s.seconds, s.longest_ms});
        state.counters["max_stall_ms"] = s.longest_ms;
        finish(w);
        state.ResumeTiming();
    }
}

void BM_CardEncryptsTheYear(benchmark::State &state)
{
    const std::string name = "card: encrypt the year";
    for (auto _ : state) {
        state.PauseTiming();
        GoOnPrompter *answers = nullptr;
        auto w = fresh_window(false, answers);
        DataManagementCard &card = card_of(*w);
        w->window->on_menu_click(ShellActions::PAGE_RULES);
        QCheckBox box;
        bool finished = false;
        bool success = false;
        QObject::connect(&card, &DataManagementCard::encryption_finished, [&](bool ok) {
            finished = true;
            success = ok;
        });
        state.ResumeTiming();
        const Stalls s = measure(
            [&] {
                box.setChecked(true);
                card._toggle_encryption(&box);
            },
            [&] { return finished; });
        state.PauseTiming();
        if (!success || w->exits_asked != 1)
            state.SkipWithError(("encryption failed: " + answers->last.toStdString()).c_str());
        report(state, name, {s.seconds, s.longest_ms});
        state.counters["max_stall_ms"] = s.longest_ms;
        finish(w);
        state.ResumeTiming();
    }
}

// ------------------------------------------------------------------ baselines

void BM_IdleWindow(benchmark::State &state)
{
    GoOnPrompter *answers = nullptr;
    auto w = fresh_window(false, answers);
    w->window->on_menu_click(ShellActions::PAGE_RULES);
    for (auto _ : state) {
        const Stalls s = measure([] {}, [] { return true; }, 3000);
        report(state, "idle window, 3 s", {s.seconds, s.longest_ms});
        state.counters["max_stall_ms"] = s.longest_ms;
    }
    finish(w);
}

// The storage call alone on a fresh copy, on this thread, no window.
template <typename Call>
void bare(benchmark::State &state, const std::string &name, bool encrypted, Call call)
{
    for (auto _ : state) {
        QTemporaryDir appdata;
        qputenv("APPDATA", appdata.path().toUtf8());
        place_private_copy(the_year(), encrypted ? std::optional<QString>(kPassword) : std::nullopt);
        DataManager dm(QStringLiteral("activity_data.db"), 10,
                       encrypted ? std::optional<QString>(kPassword) : std::nullopt);
        dm.set_reference_date(the_year().last_day);
        if (name.find("delete") != std::string::npos) {
            db::Connection conn = raw_connection(dm);
            state.counters["sessions_in_range"] = double(
                conn.query_int("SELECT COUNT(*) FROM activities WHERE date_str >= ? AND date_str <= ?",
                               iso(first_deleted()), iso(last_deleted()))
                    .value_or(0));
        }
        const auto t0 = std::chrono::steady_clock::now();
        if (!call(dm))
            state.SkipWithError("the storage call failed");
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        report(state, name, {secs, 0});
    }
}

void BM_BareDeletion(benchmark::State &state)
{
    const bool encrypted = state.range(0) != 0;
    bare(state, std::string("bare: delete_data_range / ") + (encrypted ? "encrypted" : "plain"), encrypted,
         [](DataManager &dm) { return dm.delete_data_range(iso(first_deleted()), iso(last_deleted())).first; });
}

void BM_BareEncryption(benchmark::State &state)
{
    bare(state, "bare: change_db_encryption", false,
         [](DataManager &dm) { return dm.change_db_encryption(kPassword); });
}

BENCHMARK(BM_IdleWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDeletion)->ArgName("encrypted")->Arg(0)->Arg(1)->Iterations(kIterations)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardDeletes30Days)->ArgName("encrypted")->Arg(0)->Arg(1)->Iterations(kIterations)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareEncryption)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardEncryptsTheYear)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMillisecond);

void print_table()
{
    struct Row
    {
        std::string name;
        std::string baseline;
    };
    const Row rows[] = {
        {"card: delete 30 days / plain", "bare: delete_data_range / plain"},
        {"card: delete 30 days / encrypted", "bare: delete_data_range / encrypted"},
        {"card: encrypt the year", "bare: change_db_encryption"},
    };
    const auto job = [](const std::string &name) {
        std::vector<double> v;
        for (const Figure &f : figures()[name])
            v.push_back(f.job_s);
        return median(v);
    };
    const auto longest = [](const std::string &name) {
        double m = 0;
        for (const Figure &f : figures()[name])
            m = std::max(m, f.stall_ms);
        return m;
    };
    const double idle = longest("idle window, 3 s");
    std::printf("\n%-36s %10s %12s %16s %16s  (target: stall <= 100 ms)\n", "job (median of runs)", "job s",
                "baseline s", "longest stall ms", "idle stall ms");
    for (const Row &r : rows) {
        if (figures()[r.name].empty())
            continue;
        const double stall = longest(r.name);
        std::printf("%-36s %10.2f %12.2f %16.1f %16.1f  %s\n", r.name.c_str(), job(r.name), job(r.baseline), stall,
                    idle, stall <= 100.0 ? "ok" : "OVER");
    }
    std::printf("(job: the click to the card's finished signal, result box answered at once; baseline: the storage "
                "call alone on a fresh copy; stall: the latest tick of a 10 ms GUI timer over every run)\n");
}

} // namespace

int main(int argc, char **argv)
{
    return run_gui_benchmarks(
        argc, argv,
        [] {
            print_table();
            std::fflush(stdout);
        }, /*quiet_log=*/true);
}
