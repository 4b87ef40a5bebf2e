#include "core/ml/enhanced_ml_classifier.h"
#include "support/ml_fixtures.h"
#include "support/test_files.h"
#include "support/temp_appdata.h"
#include "utils/local_time.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace ml_fixtures;
using Rows = std::vector<MLTrainingRow>;
Q_DECLARE_METATYPE(Rows)

namespace {

struct Window
{
    QString app, title, timestamp;
};

const std::vector<Window> &probe_windows()
{
    static const std::vector<Window> windows{
        {"alpha0app.exe", "alpha0 document 99 - alpha0 editor", "2024-05-20T09:00:00"},
        {"charlie0app.exe", "something charlie0", "2024-05-18T22:00:00"},
        {"unknown.exe", "Nothing we have seen", "2024-05-14T12:00:00"},
        {"", "", "not a date"},
        {"bravo0app.exe", "Привет bravo0", "2024-05-15T03:30:00"},
    };
    return windows;
}

std::vector<MLPrediction> predict_all(const EnhancedMLClassifier &c)
{
    std::vector<MLPrediction> out;
    for (const Window &w : probe_windows())
        out.push_back(c.predict(w.app, w.title, w.timestamp));
    return out;
}

bool same_predictions(const std::vector<MLPrediction> &a, const std::vector<MLPrediction> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].category != b[i].category || a[i].confidence != b[i].confidence)
            return false;
    }
    return true;
}

} // namespace

class TestEnhancedML : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void feature_records_data();
    void feature_records();
    void record_without_app_or_title_fails();
    void refusals_data();
    void refusals();
    void separable_data_trains_to_100_percent();
    void small_categories_are_dropped();
    void rows_without_category_count_as_unknown();
    void prediction_without_timestamp_uses_now();
    void refused_training_keeps_the_model_in_force();
    void predictions_during_training_see_a_whole_model();
    void model_file_identical_whatever_the_threads();
    void save_and_load_predict_identically();
    void load_without_file();
    void accuracy_text_data();
    void accuracy_text();
};

void TestEnhancedML::feature_records_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QVariant>("timestamp"); // invalid QVariant: no timestamp
    QTest::addColumn<int>("hour");
    QTest::addColumn<bool>("weekday");
    QTest::addColumn<int>("title_length");
    QTest::addColumn<int>("app_length");
    QTest::newRow("tuesday morning") << "code.exe" << "main.py - VS Code" << QVariant("2024-05-14T09:30:00.123456")
                                     << 9 << true << 17 << 8;
    QTest::newRow("saturday") << "chrome.exe" << "YouTube" << QVariant("2024-05-18T23:59:59") << 23 << false << 7
                              << 10;
    QTest::newRow("sunday with a space") << "a" << "" << QVariant("2024-05-19 00:05:00") << 0 << false << 0 << 1;
    QTest::newRow("not a date") << "x" << "Отчёт" << QVariant("вчера") << 12 << true << 5 << 1;
    QTest::newRow("empty timestamp") << "x" << "y" << QVariant("") << 12 << true << 1 << 1;
    QTest::newRow("no timestamp") << "x" << "y" << QVariant() << 12 << true << 1 << 1;
    QTest::newRow("emoji counts once") << "app" << QString::fromUtf8("\xF0\x9F\x98\x80 ok") << QVariant("2024-05-17T14:00:00")
                                       << 14 << true << 4 << 3;
}

void TestEnhancedML::feature_records()
{
    QFETCH(QString, app);
    QFETCH(QString, title);
    QFETCH(QVariant, timestamp);
    QFETCH(int, hour);
    QFETCH(bool, weekday);
    QFETCH(int, title_length);
    QFETCH(int, app_length);
    MLTrainingRow r;
    r.app_name = app;
    r.window_title = title;
    if (timestamp.isValid())
        r.timestamp = timestamp.toString();
    EnhancedMLClassifier c;
    const auto features = c.prepare_features({r});
    QCOMPARE(features.size(), std::size_t{1});
    QCOMPARE(features[0].text, app + QLatin1Char(' ') + title);
    QCOMPARE(features[0].hour, hour);
    QCOMPARE(features[0].is_weekday, weekday);
    QCOMPARE(features[0].title_length, title_length);
    QCOMPARE(features[0].app_name_length, app_length);
}

void TestEnhancedML::record_without_app_or_title_fails()
{
    EnhancedMLClassifier c;
    Rows rows = separable_rows(2, 3);
    QCOMPARE(c.prepare_features(rows).size(), std::size_t{6});
    rows[4].window_title.reset();
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, c.prepare_features(rows));
    rows[4].window_title = QString();
    rows[1].app_name.reset();
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, c.prepare_features(rows));
}

void TestEnhancedML::refusals_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("prefix_only");
    const QString one_category = "ИИ нужно минимум 2 разные категории (по 3+ записи в каждой) для сравнения.";
    QTest::newRow("no rows") << Rows{} << "Недостаточно данных для ИИ. Собрано 0 из 30 необходимых." << false;
    QTest::newRow("29 rows") << separable_rows(1, 29) << "Недостаточно данных для ИИ. Собрано 29 из 30 необходимых."
                             << false;
    QTest::newRow("28 and 2") << rows_with_counts({28, 2}) << one_category << false;
    QTest::newRow("30 of one category") << separable_rows(1, 30) << one_category << false;
    QTest::newRow("10 categories of 3")
        << separable_rows(10, 3) << "База данных слишком однообразна. Разметьте больше разных программ в Журнале."
        << false;
    Rows missing_title = separable_rows(3, 10);
    missing_title[17].window_title.reset();
    QTest::newRow("a row without title") << missing_title << "Ошибка обучения: " << true;
    Rows stop_words_only;
    for (int i = 0; i < 30; ++i)
        stop_words_only.push_back(row("", "the and", i % 2 ? "a" : "b"));
    QTest::newRow("only stop words") << stop_words_only << "Ошибка обучения: empty vocabulary" << true;
}

void TestEnhancedML::refusals()
{
    QFETCH(Rows, rows);
    QFETCH(QString, message);
    QFETCH(bool, prefix_only);
    TempAppData env;
    LogCapture log;
    EnhancedMLClassifier c;
    const auto [ok, text] = c.train_model(rows);
    QVERIFY(!ok);
    if (prefix_only) {
        QVERIFY2(text.startsWith(message), qPrintable(text));
        // Failures inside training are logged at ERROR.
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines()[0].startsWith("ERROR | Ошибка обучения ML: "));
    } else {
        QCOMPARE(text, message);
        QVERIFY(log.lines().isEmpty());
    }
    QVERIFY(!c.is_trained());
    QVERIFY(!c.model());
    QVERIFY(!QFileInfo::exists(EnhancedMLClassifier::model_path()));
    QVERIFY(!c.predict("alpha0app.exe", "alpha0 document").category);
}

void TestEnhancedML::separable_data_trains_to_100_percent()
{
    TempAppData env;
    LogCapture log;
    EnhancedMLClassifier c;
    QVERIFY(!c.predict("alpha0app.exe", "alpha0 document").category);
    QCOMPARE(c.predict("alpha0app.exe", "alpha0 document").confidence, 0.0);

    const auto [ok, text] = c.train_model(separable_rows(5, 20));
    QVERIFY2(ok, qPrintable(text));
    QCOMPARE(text, QStringLiteral("ИИ успешно обучен! Точность: 100.0%. Распознает категорий: 5"));
    QVERIFY(c.is_trained());
    const QString path = EnhancedMLClassifier::model_path();
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(log.lines(), (QStringList{"INFO | 💾 ML модель сохранена: " + path,
                                       "INFO | ML обучен. Точность: 100.0%. Категорий: 5"}));

    const QStringList names = c.feature_names();
    QCOMPARE(names.mid(names.size() - 4), (QStringList{"hour", "is_weekday", "title_length", "app_name_length"}));
    QCOMPARE(names.size(), static_cast<qsizetype>(c.model()->vectorizer.terms().size() + 4));
    QVERIFY(names.contains("alpha0") && names.contains("editor"));

    const MLPrediction p = c.predict("charlie0app.exe", "charlie0 document 7 - charlie0 editor", "2024-05-16T11:00:00");
    QCOMPARE(p.category, QStringLiteral("cat_2"));
    QVERIFY(p.confidence > 0.6 && p.confidence <= 1.0);
}

void TestEnhancedML::small_categories_are_dropped()
{
    TempAppData env;
    EnhancedMLClassifier c;
    // 27 + 3 rows: both categories take part and nothing is dropped.
    auto [ok, text] = c.train_model(rows_with_counts({27, 3}));
    QVERIFY2(ok, qPrintable(text));
    QVERIFY(text.endsWith(". Распознает категорий: 2"));

    // The third category has 2 rows: it is left out of the model.
    std::tie(ok, text) = c.train_model(rows_with_counts({20, 20, 2}));
    QVERIFY2(ok, qPrintable(text));
    QVERIFY(text.endsWith(". Распознает категорий: 2"));
    QCOMPARE(c.model()->classes, (std::vector<QString>{"cat_0", "cat_1"}));
    QVERIFY(!c.feature_names().contains("charlie0"));
    QVERIFY(c.predict("charlie0app.exe", "charlie0 document 1 - charlie0 editor").category != QStringLiteral("cat_2"));
}

void TestEnhancedML::rows_without_category_count_as_unknown()
{
    TempAppData env;
    Rows rows = separable_rows(2, 15);
    for (auto &r : rows) {
        if (r.category == QStringLiteral("cat_1"))
            r.category.reset();
    }
    EnhancedMLClassifier c;
    const auto [ok, text] = c.train_model(rows);
    QVERIFY2(ok, qPrintable(text));
    QCOMPARE(c.model()->classes, (std::vector<QString>{"cat_0", "unknown"}));
    QCOMPARE(c.predict("bravo0app.exe", "bravo0 document 3 - bravo0 editor").category, QStringLiteral("unknown"));
}

void TestEnhancedML::prediction_without_timestamp_uses_now()
{
    // The same window is "morning" before noon and "evening" after it.
    TempAppData env;
    Rows rows;
    for (int hour = 0; hour < 24; ++hour) {
        for (int day = 13; day < 18; ++day) {
            rows.push_back(row("clock.exe", "Clock", hour < 12 ? "morning" : "evening",
                               QStringLiteral("2024-05-%1T%2:30:00").arg(day).arg(hour, 2, 10, QLatin1Char('0'))));
        }
    }
    EnhancedMLClassifier c;
    const auto [ok, text] = c.train_model(rows);
    QVERIFY2(ok, qPrintable(text));
    QCOMPARE(text, QStringLiteral("ИИ успешно обучен! Точность: 100.0%. Распознает категорий: 2"));
    QCOMPARE(c.predict("clock.exe", "Clock", "2024-05-20T08:00:00").category, QStringLiteral("morning"));
    QCOMPARE(c.predict("clock.exe", "Clock", "2024-05-20T16:00:00").category, QStringLiteral("evening"));
    const LocalDateTime now = LocalDateTime::now();
    if (now.time().hour() == 11 && now.time().minute() == 59)
        QSKIP("too close to noon");
    QCOMPARE(c.predict("clock.exe", "Clock").category,
             QString::fromLatin1(now.time().hour() < 12 ? "morning" : "evening"));
}

void TestEnhancedML::refused_training_keeps_the_model_in_force()
{
    TempAppData env;
    EnhancedMLClassifier c;
    QVERIFY(c.train_model(separable_rows(4, 15)).first);
    const auto before = predict_all(c);
    const auto model_before = c.model();
    const QByteArray file_before = read_bytes(EnhancedMLClassifier::model_path());

    QCOMPARE(c.train_model(separable_rows(10, 3)).second,
             QStringLiteral("База данных слишком однообразна. Разметьте больше разных программ в Журнале."));
    QVERIFY(!c.train_model(rows_with_counts({28, 2})).first);
    QVERIFY(!c.train_model(separable_rows(2, 5)).first);
    Rows broken = separable_rows(3, 12);
    broken[3].app_name.reset();
    QVERIFY(c.train_model(broken).second.startsWith("Ошибка обучения: "));

    QVERIFY(c.is_trained());
    QCOMPARE(c.model(), model_before);
    QVERIFY(same_predictions(predict_all(c), before));
    QCOMPARE(read_bytes(EnhancedMLClassifier::model_path()), file_before);
}

void TestEnhancedML::predictions_during_training_see_a_whole_model()
{
    // A reader classifies without pause while two trainings replace the model:
    // it sees no model, the first or the second, never a mixture.
    TempAppData env;
    EnhancedMLClassifier c;
    std::atomic<bool> stop{false};
    std::atomic<int> answers{0};
    QStringList bad;
    std::thread reader([&] {
        while (!stop) {
            const MLPrediction p = c.predict("alpha0app.exe", "alpha0 document 3 - alpha0 editor", "2024-05-14T10:00:00");
            if (p.category && *p.category != QStringLiteral("cat_0") && *p.category != QStringLiteral("other"))
                bad << *p.category;
            if (p.category && !(p.confidence > 0.0 && p.confidence <= 1.0))
                bad << QStringLiteral("confidence %1").arg(p.confidence);
            ++answers;
        }
    });
    const bool first = c.train_model(separable_rows(3, 20)).first;
    Rows renamed = separable_rows(3, 20);
    for (auto &r : renamed) {
        if (r.category == QStringLiteral("cat_0"))
            r.category = QStringLiteral("other");
    }
    const bool second = c.train_model(renamed).first;
    QTest::qWait(20);
    stop = true;
    reader.join();
    QVERIFY(first && second);
    QVERIFY(answers > 0);
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join(", ")));
    QCOMPARE(c.predict("alpha0app.exe", "alpha0 document 3").category, QStringLiteral("other"));
}

void TestEnhancedML::model_file_identical_whatever_the_threads()
{
    const Rows rows = noisy_rows(12, 600);
    QByteArray first;
    for (int threads : {1, 4, 16}) {
        TempAppData env;
        EnhancedMLClassifier c;
        c.set_training_threads(threads);
        const auto [ok, text] = c.train_model(rows);
        QVERIFY2(ok, qPrintable(text));
        const QByteArray bytes = read_bytes(EnhancedMLClassifier::model_path());
        QVERIFY(bytes.size() > 10'000); // real trees, not stumps
        if (first.isEmpty())
            first = bytes;
        else
            QVERIFY2(bytes == first, qPrintable(QStringLiteral("threads %1").arg(threads)));
    }
}

void TestEnhancedML::save_and_load_predict_identically()
{
    TempAppData env;
    EnhancedMLClassifier trained;
    QVERIFY(trained.train_model(noisy_rows(5, 200)).first);
    EnhancedMLClassifier loaded;
    QVERIFY(!loaded.is_trained());
    const auto [ok, text] = loaded.load_model();
    QVERIFY2(ok, qPrintable(text));
    QCOMPARE(text, "ML модель загружена (" + EnhancedMLClassifier::model_path() + ")");
    QVERIFY(loaded.is_trained());
    QCOMPARE(loaded.feature_names(), trained.feature_names());
    QCOMPARE(loaded.model()->classes, trained.model()->classes);
    QVERIFY(same_predictions(predict_all(loaded), predict_all(trained)));
    for (const auto &r : noisy_rows(5, 100, 77)) {
        const auto a = trained.predict(*r.app_name, *r.window_title, r.timestamp);
        const auto b = loaded.predict(*r.app_name, *r.window_title, r.timestamp);
        QCOMPARE(a.category, b.category);
        QCOMPARE(a.confidence, b.confidence);
    }

    // Saving the loaded model again gives the same file.
    const QByteArray original = read_bytes(EnhancedMLClassifier::model_path());
    QFile::remove(EnhancedMLClassifier::model_path());
    loaded.save_model();
    QCOMPARE(read_bytes(EnhancedMLClassifier::model_path()), original);
}

void TestEnhancedML::load_without_file()
{
    TempAppData env;
    EnhancedMLClassifier c;
    QCOMPARE(c.load_model(), std::make_pair(false, QStringLiteral("Файл модели не найден")));
    QVERIFY(!c.is_trained());
    QVERIFY(c.feature_names().isEmpty());
    c.save_model(); // nothing in force: writes nothing
    QVERIFY(!QFileInfo::exists(EnhancedMLClassifier::model_path()));
}

void TestEnhancedML::accuracy_text_data()
{
    QTest::addColumn<double>("share");
    QTest::addColumn<QString>("text");
    QTest::newRow("0.8571") << 0.8571 << "85.7%";
    QTest::newRow("1.0") << 1.0 << "100.0%";
    QTest::newRow("0") << 0.0 << "0.0%";
    QTest::newRow("2/3") << 2.0 / 3.0 << "66.7%";
    QTest::newRow("5/6") << 5.0 / 6.0 << "83.3%";
    QTest::newRow("1/8") << 0.125 << "12.5%";
    QTest::newRow("5/16 ties to even") << 0.3125 << "31.2%";
    QTest::newRow("0.99951") << 0.99951 << "100.0%";
}

void TestEnhancedML::accuracy_text()
{
    QFETCH(double, share);
    QFETCH(QString, text);
    QCOMPARE(format_accuracy(share), text);
}

QTEST_GUILESS_MAIN(TestEnhancedML)
#include "test_enhanced_ml.moc"
