// The training of the learnt classifier from the rules page: the real
// MLTrainWorker on its own thread over a seeded database, the model file and
// the stored time, the info label.
#include "core/classifier.h"
#include "core/data_manager.h"
#include "core/ml/enhanced_ml_classifier.h"
#include "support/recording_shell.h"
#include "support/rules_page_fixture.h"
#include "support/scripted_prompter.h"
#include "support/storage_support.h"
#include "ui/main_window.h"
#include "ui/pages/ml_training.h"
#include "ui/pages/rules_page.h"
#include "ui/pages/settings_card.h"
#include "utils/config_manager.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QtTest>

namespace {

struct Training : RulesPageWindow
{
    using RulesPageWindow::RulesPageWindow;
    MLTrainingControls *controls() const { return page()->settings()->training(); }
    QPushButton *button() const { return named<QPushButton>("btn_train"); }
    QLabel *info() const { return named<QLabel>("lbl_ml_info"); }
    QProgressBar *bar() const { return named<QProgressBar>("ml_progress"); }

    // `per_category` sessions of each of `categories` categories, classified
    // by the rules, each category with its own application and words.
    void seed(int categories, int per_category)
    {
        for (int i = 0; i < per_category; ++i) {
            for (int c = 0; c < categories; ++c) {
                SessionRecord r = make_session_record(
                    LocalDateTime(QDate(2025, 3, 3), QTime(8, 0)).add_secs(60.0 * (i * categories + c)).to_iso(), 60,
                    QStringLiteral("cat_%1").arg(c));
                r.app_name = QStringLiteral("app%1.exe").arg(c);
                r.window_title = QStringLiteral("word%1 thing%1 item %2").arg(c).arg(i);
                storage->add_session_data(r);
            }
        }
        storage->flush();
    }
    // A session corrected by hand, saved at `saved`.
    void add_correction(const QString &saved)
    {
        SessionRecord r = make_session_record(saved, 60, QStringLiteral("cat_0"));
        r.classifier_type = QStringLiteral("Ручная коррекция");
        storage->add_session_data(r);
        storage->flush();
    }
    void wait_until_done() { QTRY_VERIFY_WITH_TIMEOUT(!controls()->training(), 120000); }
};

} // namespace

class TestMLTrainingCard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void info_label_data();
    void info_label();
    void opening_the_page_recounts();
    void training_outcomes_data();
    void training_outcomes();
    void one_training_at_a_time();
    void exit_waits_for_a_running_training();
};

void TestMLTrainingCard::info_label_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("label");
    // Corrections saved on the 1st and the 6th of March 2025.
    QTest::newRow("never trained: every correction") << "" << "Модель еще не обучалась | Новых правок: 2";
    QTest::newRow("seconds and their fraction dropped")
        << "2025-03-05T14:07:09.123456" << "Последнее обучение: 05.03.2025 14:07 | Новых правок: 1";
    QTest::newRow("whole seconds") << "2025-03-05T14:07:09" << "Последнее обучение: 05.03.2025 14:07 | Новых правок: 1";
    QTest::newRow("not a time: the count alone") << "вчера" << "Новых правок: 0";
}

void TestMLTrainingCard::info_label()
{
    QFETCH(QString, last);
    QFETCH(QString, label);
    Training t([&](ConfigManager &c) { c.set_last_ml_train_time(last); });
    t.add_correction(QStringLiteral("2025-03-01T10:00:00"));
    t.add_correction(QStringLiteral("2025-03-06T10:00:00"));
    t.controls()->update_ml_info();
    QCOMPARE(t.info()->text(), label);
    QVERIFY(t.bar()->isHidden());
}

void TestMLTrainingCard::opening_the_page_recounts()
{
    Training t;
    // Counted in the background as the page is built.
    QTRY_COMPARE(t.info()->text(), QStringLiteral("Модель еще не обучалась | Новых правок: 0"));
    t.add_correction(QStringLiteral("2025-03-06T10:00:00"));
    QTest::qWait(50);
    QCOMPARE(t.info()->text(), QStringLiteral("Модель еще не обучалась | Новых правок: 0"));
    t.menu_group()->button(MainWindow::PAGE_RULES)->click();
    QTRY_COMPARE(t.info()->text(), QStringLiteral("Модель еще не обучалась | Новых правок: 1"));
}

void TestMLTrainingCard::training_outcomes_data()
{
    QTest::addColumn<int>("categories");
    QTest::addColumn<int>("per_category");
    QTest::addColumn<QList<int>>("progress");
    QTest::addColumn<QString>("message"); // the start of the box's text
    // Two sessions corrected by hand come with the rows (they train too).
    QTest::newRow("no rows") << 0 << 0 << QList<int>{0, 10} << "Нет данных для обучения";
    QTest::newRow("too few rows") << 2 << 5 << QList<int>{0, 10, 30, 100}
                                  << "Недостаточно данных для ИИ. Собрано 12 из 30 необходимых.";
    QTest::newRow("one category") << 1 << 40 << QList<int>{0, 10, 30, 100} << "ИИ нужно минимум 2 разные категории";
    QTest::newRow("enough") << 3 << 20 << QList<int>{0, 10, 30, 100} << "ИИ успешно обучен! Точность: ";
}

void TestMLTrainingCard::training_outcomes()
{
    QFETCH(int, categories);
    QFETCH(int, per_category);
    QFETCH(QList<int>, progress);
    QFETCH(QString, message);
    const bool success = message.startsWith(QStringLiteral("ИИ успешно"));
    Training t;
    t.seed(categories, per_category);
    if (categories > 0) {
        t.add_correction(QStringLiteral("2025-03-10T08:00:00")); // before the training (9:00)
        t.add_correction(QStringLiteral("2025-03-10T10:00:00")); // after it
    }
    t.controls()->update_ml_info();
    const QString label_before = t.info()->text();
    QList<int> seen;
    t.bar()->setValue(55);
    QObject::connect(t.bar(), &QProgressBar::valueChanged, [&](int v) { seen << v; });

    t.button()->click();
    QVERIFY(t.bar()->isVisible());
    t.wait_until_done();

    QVERIFY(t.bar()->isHidden());
    QCOMPARE(seen, progress);
    QCOMPARE(t.shell().log_lines.first(), QStringLiteral("Обучение AI запущено..."));
    QVERIFY2(t.shell().log_lines.last().startsWith(message), qPrintable(t.shell().log_lines.last()));
    const auto boxes = t.script().asked;
    QCOMPARE(boxes.size(), std::size_t(1));
    QCOMPARE(boxes[0].kind, success ? QStringLiteral("information") : QStringLiteral("warning"));
    QCOMPARE(boxes[0].title, QStringLiteral("ML"));
    QVERIFY2(boxes[0].text.startsWith(message), qPrintable(boxes[0].text));
    QVERIFY(t.controls()->finish_before_exit(5000));

    if (!success) {
        QCOMPARE(t.config->last_ml_train_time(), QString());
        QCOMPARE(t.info()->text(), label_before);
        QVERIFY(!t.classifier->use_ml());
        return;
    }
    // The training time in the form of the sessions' save times.
    QCOMPARE(t.config->last_ml_train_time(), t.fakes.clock.now().to_iso());
    QCOMPARE(t.config_json()["last_ml_train_time"], nlohmann::ordered_json("2025-03-10T09:00:00"));
    QCOMPARE(t.info()->text(), QStringLiteral("Последнее обучение: 10.03.2025 09:00 | Новых правок: 1"));
    // The model file is written and the next windows are classified with it.
    QVERIFY(QFileInfo::exists(EnhancedMLClassifier::model_path()));
    QVERIFY(t.classifier->use_ml());
    const Classification c =
        t.classifier->predict_category({QStringLiteral("app2.exe"), QStringLiteral("word2 thing2 item 99"), {}});
    QCOMPARE(c.category, QStringLiteral("cat_2"));
    QCOMPARE(c.source, Classification::Source::Learnt);
}

void TestMLTrainingCard::one_training_at_a_time()
{
    Training t;
    t.seed(3, 20);
    t.button()->click();
    t.button()->click();
    const auto refused = t.script().asked_of(QStringLiteral("warning"));
    QCOMPARE(refused.size(), std::size_t(1));
    QCOMPARE(refused[0].title, QStringLiteral("Внимание"));
    QCOMPARE(refused[0].text, QStringLiteral("Обучение ML уже идет! Дождитесь завершения."));
    QCOMPARE(t.shell().log_lines.filter(QStringLiteral("Обучение AI запущено...")).size(), 1);
    t.wait_until_done();
    QCOMPARE(t.script().asked_of(QStringLiteral("information")).size(), std::size_t(1));

    // A later training: a new thread (the ended one is released), the bar
    // from 0 again.
    const QThread *first = t.controls()->training_thread();
    QVERIFY(first);
    bool released = false;
    QObject::connect(first, &QObject::destroyed, [&] { released = true; });
    QList<int> seen;
    QObject::connect(t.bar(), &QProgressBar::valueChanged, [&](int v) { seen << v; });
    t.button()->click();
    QVERIFY(released);
    QVERIFY(t.controls()->training_thread()->isRunning() || t.controls()->training());
    t.wait_until_done();
    QCOMPARE(seen, (QList<int>{0, 10, 30, 100}));
    QCOMPARE(t.script().asked_of(QStringLiteral("information")).size(), std::size_t(2));
}

void TestMLTrainingCard::exit_waits_for_a_running_training()
{
    Training t;
    // Enough rows that the training is still running when the exit begins.
    t.seed(4, 600);
    t.button()->click();
    QVERIFY(t.controls()->training_thread()->isRunning());
    t.window->on_tray_exit();
    // The exit waited for the training; its thread has ended, and its end was
    // handled without a box: the time is stored, the model file written.
    QVERIFY(t.controls()->training_thread()->isFinished());
    QVERIFY(!t.controls()->training());
    QCOMPARE(t.config->last_ml_train_time(), t.fakes.clock.now().to_iso());
    QVERIFY(QFileInfo::exists(EnhancedMLClassifier::model_path()));
    QVERIFY2(t.shell().log_lines.last().startsWith(QStringLiteral("ИИ успешно обучен!")),
             qPrintable(t.shell().log_lines.last()));
    // The queued end, should the loop still deliver it, changes nothing.
    QCoreApplication::processEvents();
    QVERIFY(t.script().asked.empty());
    QCOMPARE(t.shell().log_lines.filter(QStringLiteral("ИИ успешно обучен!")).size(), 1);
}

QTEST_MAIN(TestMLTrainingCard)
#include "test_ml_training_card.moc"
