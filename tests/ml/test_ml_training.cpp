#include "core/classifier.h"
#include "core/data_manager.h"
#include "core/ml/ml_train_worker.h"
#include "core/ml/model_file.h"
#include "core/ml/training_rows_query.h"
#include "support/ml_fixtures.h"
#include "support/temp_appdata.h"
#include "support/test_files.h"
#include "utils/atomic_file.h"
#include "support/storage_test_access.h"

#include <QSet>
#include <QThread>
#include <QtTest>

#include <stdexcept>

using namespace ml_fixtures;
using Rows = std::vector<MLTrainingRow>;

namespace {

ClassifierInput window(const QString &app, const QString &title)
{
    return {app, title, LocalDateTime::parse(QStringLiteral("2024-05-15T10:00:00"))};
}

MLCategoryClassifier::TrainingRowSource rows_source(Rows rows)
{
    return [rows = std::move(rows)] { return rows; };
}

SessionRecord session(int n, const QString &app, const QString &title, const QString &category,
                      const QString &classifier_type)
{
    SessionRecord r;
    r.timestamp = QStringLiteral("2024-05-14T10:%1:00").arg(n % 60, 2, 10, QLatin1Char('0'));
    r.date_str = QStringLiteral("2024-05-14");
    r.time_str = QStringLiteral("10:00:00");
    r.start_time = r.timestamp;
    r.end_time = r.timestamp;
    r.duration = 60;
    r.app_name = app;
    r.window_title = title;
    r.category = category;
    r.productive = QStringLiteral("Да");
    r.confidence = QStringLiteral("1.000");
    r.classifier_type = classifier_type;
    r.session_id = QStringLiteral("s%1").arg(n);
    r.window_id = QStringLiteral("w%1").arg(n);
    return r;
}

// What one run of the worker on its own thread reported.
struct WorkerRun
{
    QList<int> progress;
    QList<std::pair<bool, QString>> finished;
    QSet<QThread *> emitting_threads;
    QThread *worker_thread = nullptr;
    bool flags_when_finished = false;
};

WorkerRun run_worker(MLTrainWorker *worker)
{
    WorkerRun r;
    MLCategoryClassifier *classifier = worker->classifier();
    QThread thread;
    r.worker_thread = &thread;
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, worker, &MLTrainWorker::run);
    QObject::connect(worker, &MLTrainWorker::finished, &thread, &QThread::quit);

    QObject receiver; // lives on this (the GUI) thread: its slots run queued
    QObject::connect(worker, &MLTrainWorker::progress, &receiver, [&](int p) { r.progress << p; });
    QObject::connect(worker, &MLTrainWorker::finished, &receiver, [&](bool ok, const QString &message) {
        r.finished << std::make_pair(ok, message);
        r.flags_when_finished = classifier && classifier->use_ml() && classifier->ml_loaded();
    });
    auto note_thread = [&] { r.emitting_threads << QThread::currentThread(); };
    QObject::connect(worker, &MLTrainWorker::progress, worker, note_thread, Qt::DirectConnection);
    QObject::connect(worker, &MLTrainWorker::finished, worker, note_thread, Qt::DirectConnection);

    thread.start();
    const bool done = QTest::qWaitFor([&] { return thread.isFinished() && !r.finished.isEmpty(); }, 60'000);
    thread.wait();
    QCoreApplication::processEvents(); // anything still queued
    delete worker;
    if (!done)
        qWarning("the worker did not finish");
    return r;
}

WorkerRun run_worker(MLCategoryClassifier *classifier, MLCategoryClassifier::TrainingRowSource source)
{
    return run_worker(new MLTrainWorker(classifier, std::move(source)));
}

} // namespace

class TestMLTraining : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void start_up_without_model_file();
    void start_up_with_trained_model();
    void start_up_with_damaged_or_untrained_file();
    void training_puts_the_model_in_use();
    void collect_training_data_logs_what_it_gathered();
    void training_rows_from_storage();
    void training_rows_when_storage_fails();
    void worker_without_storage();
    void worker_trains_on_stored_sessions();
    void worker_with_too_few_rows();
    void worker_trains_on_its_own_thread();
    void worker_failure_ends_with_one_finished();
};

void TestMLTraining::start_up_without_model_file()
{
    TempAppData env;
    MLCategoryClassifier c;
    QCOMPARE(c.initialize_ml(), std::make_pair(false, QStringLiteral("⚠️ Файл модели не найден")));
    QVERIFY(!c.use_ml());
    QVERIFY(!c.ml_loaded());
    const Classification r = c.predict_category(window("code.exe", "main.py - Visual Studio Code"));
    QCOMPARE(r.category, QStringLiteral("разработка"));
    QCOMPARE(r.source, Classification::Source::Rules);
}

void TestMLTraining::start_up_with_trained_model()
{
    TempAppData env;
    {
        EnhancedMLClassifier trainer;
        QVERIFY(trainer.train_model(separable_rows(4, 20)).first);
    }
    MLCategoryClassifier c;
    QCOMPARE(c.initialize_ml(),
             std::make_pair(true, "✅ ML модель загружена (" + EnhancedMLClassifier::model_path() + ")"));
    QVERIFY(c.use_ml());
    QVERIFY(c.ml_loaded());
    QVERIFY(c.ml_classifier().is_trained());

    const Classification learnt = c.predict_category(window("bravo0app.exe", "bravo0 document 4 - bravo0 editor"));
    QCOMPARE(learnt.category, QStringLiteral("cat_1"));
    QCOMPARE(learnt.source, Classification::Source::Learnt);
    QVERIFY(learnt.confidence > 0.6);
    QVERIFY(!learnt.productive); // not a rule, not in the built-in productive list
}

void TestMLTraining::start_up_with_damaged_or_untrained_file()
{
    TempAppData env;
    {
        EnhancedMLClassifier trainer;
        QVERIFY(trainer.train_model(separable_rows(4, 20)).first);
    }
    const QString path = EnhancedMLClassifier::model_path();
    const QByteArray good = read_bytes(path);
    QVERIFY(!good.isEmpty());

    QVERIFY(write_file_atomically(path, good.left(good.size() - 10)));
    {
        MLCategoryClassifier c;
        QCOMPARE(c.initialize_ml(),
                 std::make_pair(false, QStringLiteral("⚠️ Ошибка загрузки: the model file is truncated")));
        QVERIFY(!c.use_ml());
        QVERIFY(!c.ml_loaded());
        QCOMPARE(c.predict_category(window("bravo0app.exe", "bravo0 document")).source,
                 Classification::Source::Rules);
    }

    // A file whose model is marked untrained loads, but stays out of use.
    ForestModel untrained = model_file::deserialize(good);
    untrained.trained = false;
    QVERIFY(write_file_atomically(path, model_file::serialize(untrained)));
    MLCategoryClassifier c;
    QVERIFY(c.initialize_ml().first);
    QVERIFY(c.ml_loaded());
    QVERIFY(!c.use_ml());
    QCOMPARE(c.predict_category(window("bravo0app.exe", "bravo0 document")).source, Classification::Source::Rules);
}

void TestMLTraining::training_puts_the_model_in_use()
{
    TempAppData env;
    MLCategoryClassifier c;
    c.initialize_ml();
    QVERIFY(!c.train_ml_model(separable_rows(3, 5)).first);
    QVERIFY(!c.use_ml() && !c.ml_loaded());

    const auto [ok, text] = c.train_ml_model(separable_rows(3, 20));
    QVERIFY2(ok, qPrintable(text));
    QCOMPARE(text, QStringLiteral("ИИ успешно обучен! Точность: 100.0%. Распознает категорий: 3"));
    QVERIFY(c.use_ml() && c.ml_loaded());
    QCOMPARE(c.predict_category(window("alpha0app.exe", "alpha0 document 1")).category, QStringLiteral("cat_0"));

    // A later refusal leaves the model in use.
    QVERIFY(!c.train_ml_model(separable_rows(10, 3)).first);
    QVERIFY(c.use_ml() && c.ml_loaded());
    QCOMPARE(c.predict_category(window("alpha0app.exe", "alpha0 document 1")).category, QStringLiteral("cat_0"));
}

void TestMLTraining::collect_training_data_logs_what_it_gathered()
{
    TempAppData env;
    MLCategoryClassifier c;
    {
        LogCapture log;
        QVERIFY(c.collect_training_data({}).empty());
        QCOMPARE(log.lines(), QStringList{"INFO | ⚠️ DataManager не передан"});
    }
    {
        LogCapture log;
        const Rows rows = rows_with_counts({2, 3});
        QCOMPARE(c.collect_training_data(rows_source(rows)).size(), std::size_t{5});
        QCOMPARE(log.lines(), (QStringList{"INFO | 📊 Собрано 5 записей", "INFO | 📈 Категории: cat_1: 3, cat_0: 2"}));
    }
    {
        LogCapture log;
        QVERIFY(c.collect_training_data(rows_source({})).empty());
        QCOMPARE(log.lines(), QStringList{"INFO | 📊 Собрано 0 записей"});
    }
    {
        LogCapture log;
        QVERIFY(c.collect_training_data([]() -> Rows { throw std::runtime_error("database is locked"); }).empty());
        QCOMPARE(log.lines(), QStringList{"INFO | ⚠️ Ошибка сбора данных: database is locked"});
    }
}

void TestMLTraining::training_rows_from_storage()
{
    TempAppData env;
    DataManager dm;
    int n = 0;
    // Only the rules' and the user's categories teach the model.
    dm.add_session_data(session(n++, "code.exe", "a.py", "разработка", "Правила"));
    dm.add_session_data(session(n++, "excel.exe", "b.xlsx", "работа_офис", "Ручная коррекция"));
    dm.add_session_data(session(n++, "chrome.exe", "c", "браузер_работа", "ML"));
    dm.add_session_data(session(n++, "idle", "d", "бездействие", "Система"));
    dm.add_session_data(session(n++, "chrome.exe", "e", "соцсети", "Local API"));
    dm.add_session_data(session(n++, "notepad.exe", "f", "", "Правила"));
    dm.add_session_data(session(n++, "code.exe", "g.py", "разработка", "Правила"));
    dm.flush();
    // Still in the write buffer: not yet an example.
    dm.add_session_data(session(n++, "code.exe", "buffered.py", "разработка", "Правила"));
    QCOMPARE(dm.buffered_count(), std::size_t{1});

    const std::vector<MLTrainingRow> rows = query_training_rows(dm);
    QStringList titles;
    for (const MLTrainingRow &r : rows)
        titles << r.window_title.value_or("?");
    QCOMPARE(titles, (QStringList{"g.py", "b.xlsx", "a.py"})); // newest first
    QCOMPARE(rows[1].app_name, QStringLiteral("excel.exe"));
    QCOMPARE(rows[1].category, QStringLiteral("работа_офис"));
    QCOMPARE(rows[1].timestamp, QStringLiteral("2024-05-14T10:01:00"));
    QCOMPARE(query_training_rows(dm, 2).size(), std::size_t{2});

    MLCategoryClassifier c;
    QCOMPARE(c.collect_training_data(&dm).size(), std::size_t{3});
    LogCapture log;
    QVERIFY(c.collect_training_data(static_cast<DataManager *>(nullptr)).empty());
    QCOMPARE(log.lines(), QStringList{"INFO | ⚠️ DataManager не передан"});
}

void TestMLTraining::training_rows_when_storage_fails()
{
    TempAppData env;
    DataManager dm;
    raw_connection(dm).exec("DROP TABLE activities");
    LogCapture log;
    QVERIFY(query_training_rows(dm).empty());
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines()[0].startsWith("ERROR | Ошибка выгрузки данных для ML: "), qPrintable(log.lines()[0]));
}

void TestMLTraining::worker_without_storage()
{
    TempAppData env;
    MLCategoryClassifier c;
    for (WorkerRun r : {run_worker(&c, MLCategoryClassifier::TrainingRowSource{}),
                        run_worker(new MLTrainWorker(&c, static_cast<DataManager *>(nullptr)))}) {
        QCOMPARE(r.progress, QList<int>{10});
        QCOMPARE(r.finished, (QList<std::pair<bool, QString>>{{false, "Нет данных для обучения"}}));
    }
}

void TestMLTraining::worker_trains_on_stored_sessions()
{
    TempAppData env;
    DataManager dm;
    int n = 0;
    for (const MLTrainingRow &r : separable_rows(3, 12))
        dm.add_session_data(session(n++, *r.app_name, *r.window_title, *r.category, "Правила"));
    dm.flush();
    MLCategoryClassifier c;
    c.initialize_ml();
    const WorkerRun r = run_worker(new MLTrainWorker(&c, &dm));
    QCOMPARE(r.progress, (QList<int>{10, 30, 100}));
    QCOMPARE(r.finished, (QList<std::pair<bool, QString>>{
                             {true, "ИИ успешно обучен! Точность: 100.0%. Распознает категорий: 3"}}));
    QVERIFY(c.use_ml());
}

void TestMLTraining::worker_with_too_few_rows()
{
    TempAppData env;
    MLCategoryClassifier c;
    const WorkerRun r = run_worker(&c, rows_source(separable_rows(3, 4)));
    QCOMPARE(r.progress, (QList<int>{10, 30, 100}));
    QCOMPARE(r.finished, (QList<std::pair<bool, QString>>{
                             {false, "Недостаточно данных для ИИ. Собрано 12 из 30 необходимых."}}));
    QVERIFY(!c.use_ml());
}

void TestMLTraining::worker_trains_on_its_own_thread()
{
    TempAppData env;
    MLCategoryClassifier c;
    c.initialize_ml();
    const WorkerRun r = run_worker(&c, rows_source(separable_rows(4, 25)));
    QCOMPARE(r.progress, (QList<int>{10, 30, 100}));
    QCOMPARE(r.finished, (QList<std::pair<bool, QString>>{
                             {true, "ИИ успешно обучен! Точность: 100.0%. Распознает категорий: 4"}}));
    QVERIFY(r.flags_when_finished); // in use before the window hears of it
    QCOMPARE(r.emitting_threads, QSet<QThread *>{r.worker_thread});
    QVERIFY(!r.emitting_threads.contains(QThread::currentThread()));
}

void TestMLTraining::worker_failure_ends_with_one_finished()
{
    TempAppData env;
    const WorkerRun r = run_worker(nullptr, rows_source(separable_rows(4, 25)));
    QVERIFY(r.progress.isEmpty());
    QCOMPARE(r.finished.size(), 1);
    QVERIFY(!r.finished[0].first);
    QVERIFY(r.finished[0].second.startsWith("Ошибка: "));
}

QTEST_GUILESS_MAIN(TestMLTraining)
#include "test_ml_training.moc"
