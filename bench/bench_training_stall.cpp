// The GUI thread while the learnt classifier trains on 10,000 stored
// sessions: the rules page's training controls start a training over the
// synthetic year (the newest 10,000 sessions classified by the rules or by
// hand), and a 10 ms timer on the GUI thread measures how late each of its
// ticks comes. The baseline is the same timer over the same time with no
// training. Target: no tick more than 50 ms late.
#include "core/classifier.h"
#include "core/data_manager.h"
#include "core/tracker.h"
#include "platform/fake/fake_platform.h"
#include "support/query_year.h"
#include "ui/app_context.h"
#include "ui/pages/ml_training.h"
#include "ui/prompter.h"
#include "utils/config_manager.h"
#include "utils/paths.h"

#include <spdlog/spdlog.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Answers every box at once, as a user who has seen it.
class SilentPrompter final : public Prompter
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
        return QMessageBox::Ok;
    }
};

struct Lateness
{
    std::vector<double> ms;
    double seconds = 0;

    double percentile(double p) const
    {
        if (ms.empty())
            return 0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * double(sorted.size())))];
    }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// Runs the event loop with a 10 ms timer until `done` answers true (or for
// `fixed_ms` when given), recording each tick's lateness.
template <typename Done>
Lateness measure(Done done, int fixed_ms = 0)
{
    Lateness out;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(10);
    QEventLoop loop;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        out.ms.push_back(std::max(0.0, double(now - last) / 1e6 - 10.0));
        last = now;
        if ((fixed_ms > 0 && clock.elapsed() >= fixed_ms) || (fixed_ms == 0 && done()))
            loop.quit();
    });
    last = clock.nsecsElapsed();
    timer.start();
    loop.exec();
    out.seconds = double(clock.elapsed()) / 1000.0;
    return out;
}

void print(const char *what, const Lateness &l)
{
    std::printf("%-28s %8.1f s %8zu ticks %10.2f %10.2f %10.2f\n", what, l.seconds, l.ms.size(), l.percentile(0.5),
                l.percentile(0.99), l.max());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    spdlog::set_level(spdlog::level::warn);
    QTemporaryDir appdata;
    qputenv("APPDATA", appdata.path().toUtf8());
    QApplication app(argc, argv);

    const SyntheticYear year = SyntheticYear::of_days(365);
    const QString cached = cached_synthetic_database(year);
    QDir().mkpath(get_data_dir());
    place_cached_database(cached, get_data_dir(), QStringLiteral("history.db"));

    ConfigManager config;
    DataManager storage(QStringLiteral("history.db"));
    MLCategoryClassifier classifier;
    Tempovia engine(classifier, storage, std::make_shared<platform::FakePlatform>());
    engine.set_config(&config);
    AppContext context({&config, &engine, &storage, &classifier, &app});
    auto prompter = std::make_unique<SilentPrompter>();
    SilentPrompter *answers = prompter.get();
    context.set_prompter(std::move(prompter));

    QWidget row;
    MLTrainingControls controls(context, &row);

    std::printf("%-28s %10s %14s %10s %10s %10s   (lateness of a 10 ms timer, ms; target: max < 50)\n", "GUI thread",
                "time", "", "median", "p99", "max");
    const Lateness training = measure([&] {
        static bool started = false;
        if (!started) {
            started = true;
            controls.button()->click();
        }
        return !controls.training();
    });
    const int training_ms = static_cast<int>(training.seconds * 1000);
    const Lateness idle = measure([] { return true; }, std::max(1000, training_ms));
    print("training of 10,000 rows", training);
    print("baseline: no training", idle);
    std::printf("result: %s\n", qPrintable(answers->last));
    return controls.finish_before_exit(60'000) ? 0 : 1;
}
