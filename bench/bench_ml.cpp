// The learnt classifier: training on 20,000 labelled rows (12 categories) with
// every core and with one, classifying one window with the trained model, and
// loading the model file at start-up.
#include "core/ml/enhanced_ml_classifier.h"
#include "support/ml_synthetic.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <stdexcept>
#include <thread>

namespace {

const std::vector<MLTrainingRow> &rows()
{
    static const std::vector<MLTrainingRow> r = synthetic_training_rows(20'000);
    return r;
}

EnhancedMLClassifier &trained_classifier()
{
    static EnhancedMLClassifier c;
    static const bool once = [] {
        const auto [ok, text] = c.train_model(rows());
        if (!ok)
            throw std::runtime_error(text.toStdString());
        return true;
    }();
    (void)once;
    return c;
}

void BM_TrainModel_20000Rows(benchmark::State &state)
{
    const auto &data = rows();
    EnhancedMLClassifier c;
    c.set_training_threads(static_cast<int>(state.range(0)));
    QString message;
    for (auto _ : state) {
        const auto [ok, text] = c.train_model(data);
        if (!ok)
            state.SkipWithError(text.toStdString().c_str());
        message = text;
    }
    state.counters["threads"] = static_cast<double>(state.range(0) ? state.range(0) : std::thread::hardware_concurrency());
    state.SetLabel(message.toStdString());
}
BENCHMARK(BM_TrainModel_20000Rows)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_PredictOneWindow(benchmark::State &state)
{
    const EnhancedMLClassifier &c = trained_classifier();
    const QString app = QStringLiteral("chrome.exe");
    const QString title = QStringLiteral("Sprint board - jira ticket file1234 - браузер - Google Chrome");
    const QString ts = QStringLiteral("2024-06-11T10:15:00.123456");
    for (auto _ : state) {
        MLPrediction p = c.predict(app, title, ts);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_PredictOneWindow)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Start-up: reading and checking the model file of the 20,000-row training.
void BM_LoadModel(benchmark::State &state)
{
    trained_classifier().save_model();
    EnhancedMLClassifier c;
    for (auto _ : state) {
        const auto [ok, text] = c.load_model();
        if (!ok)
            state.SkipWithError(text.toStdString().c_str());
    }
}
BENCHMARK(BM_LoadModel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
