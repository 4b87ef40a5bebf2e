#include "app/crash_handler.h"
#include "app/tempovia_application.h"
#include "support/temp_appdata.h"
#include "support/test_files.h"
#include "utils/log_sink.h"
#include "utils/logging.h"
#include "utils/paths.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

namespace {

struct Box
{
    QString title;
    QString text;
};

} // namespace

class TestCrashHandler : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void failure_in_event_handler_is_logged_and_loop_goes_on_data();
    void failure_in_event_handler_is_logged_and_loop_goes_on();
    void failure_inside_the_crash_box_is_logged_only();
    void failure_off_the_gui_thread_posts_the_box();
    void dying_process_writes_the_crash_line_data();
    void dying_process_writes_the_crash_line();

private:
    std::unique_ptr<TempAppData> env_;
    QString log_;
    QList<Box> boxes_;
};

void TestCrashHandler::init()
{
    env_ = std::make_unique<TempAppData>();
    log_ = get_config_path("app.log");
    init_file_logging(log_.toStdString());
    install_crash_handler(log_);
    boxes_.clear();
    set_crash_box_presenter([this](const QString &title, const QString &text) {
        boxes_.append({title, text});
    });
}

void TestCrashHandler::cleanup()
{
    set_crash_box_presenter({});
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("none"));
    env_.reset();
}

void TestCrashHandler::failure_in_event_handler_is_logged_and_loop_goes_on_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("description");
    QTest::newRow("std exception") << 0 << "std::runtime_error: кнопка сломалась";
    QTest::newRow("not a std exception") << 1 << "int: (no message)";
}

void TestCrashHandler::failure_in_event_handler_is_logged_and_loop_goes_on()
{
    QFETCH(int, kind);
    QFETCH(QString, description);

    QPushButton broken("broken");
    connect(&broken, &QPushButton::clicked, [kind] {
        if (kind == 0)
            throw std::runtime_error("кнопка сломалась");
        throw 42;
    });
    int working_clicks = 0;
    QPushButton working("working");
    connect(&working, &QPushButton::clicked, [&] { ++working_clicks; });
    broken.show();
    working.show();

    QTest::mouseClick(&broken, Qt::LeftButton);
    // A timer event that throws while the loop runs does not end the loop.
    bool after = false;
    QTimer::singleShot(0, [kind] {
        if (kind == 0)
            throw std::runtime_error("кнопка сломалась");
        throw 42;
    });
    QTimer::singleShot(20, [&] { after = true; });
    QTRY_VERIFY(after);
    QTest::mouseClick(&working, Qt::LeftButton);
    QCOMPARE(working_clicks, 1);

    QCOMPARE(boxes_.size(), 2);
    QCOMPARE(boxes_[0].title, QStringLiteral("Критическая ошибка"));
    QCOMPARE(boxes_[0].text, QStringLiteral("Произошла непредвиденная ошибка.\nЛог сохранен в:\n") + log_
                                 + QStringLiteral("\n\nПожалуйста, отправьте этот файл разработчику."));

    const QString text = read_text(log_);
    QCOMPARE(text.count("| CRITICAL | КРИТИЧЕСКАЯ ОШИБКА (CRASH)\n" + description + "\n"), 2);
    QVERIFY(text.contains("Call trace (innermost first):\n  #0 "));
}

void TestCrashHandler::failure_inside_the_crash_box_is_logged_only()
{
    // The presenter fails as a nested event handler would while the box is open.
    set_crash_box_presenter([this](const QString &title, const QString &text) {
        boxes_.append({title, text});
        global_exception_handler(std::make_exception_ptr(std::logic_error("во время окна")));
    });
    global_exception_handler(std::make_exception_ptr(std::runtime_error("первая")));
    QCOMPARE(boxes_.size(), 1);
    const QString text = read_text(log_);
    QVERIFY(text.contains("std::runtime_error: первая"));
    QVERIFY(text.contains("std::logic_error: во время окна"));
}

void TestCrashHandler::failure_off_the_gui_thread_posts_the_box()
{
    Qt::HANDLE box_thread = nullptr;
    set_crash_box_presenter([&](const QString &title, const QString &text) {
        box_thread = QThread::currentThreadId();
        boxes_.append({title, text});
    });
    std::unique_ptr<QThread> worker(QThread::create(
        [] { global_exception_handler(std::make_exception_ptr(std::runtime_error("в потоке"))); }));
    worker->start();
    QVERIFY(worker->wait(5000));
    QVERIFY(read_text(log_).contains("std::runtime_error: в потоке"));
    QTRY_COMPARE(boxes_.size(), 1);
    QCOMPARE(box_thread, QCoreApplication::instance()->thread()->currentThreadId());
}

void TestCrashHandler::dying_process_writes_the_crash_line_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("detail");
    QTest::newRow("segmentation fault") << "segv" << "Signal: SIGSEGV";
    QTest::newRow("abort") << "abort" << "Signal: SIGABRT";
    QTest::newRow("terminate") << "terminate" << "std::runtime_error: поток упал";
}

void TestCrashHandler::dying_process_writes_the_crash_line()
{
    QFETCH(QString, mode);
    QFETCH(QString, detail);
    const QString log = QDir(env_->root()).filePath("fixture.log");
    QProcess fixture;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The sanitizer's own report is not what this test reads.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0:handle_segv=0:handle_abort=0");
    fixture.setProcessEnvironment(environment);
    fixture.start(TEMPOVIA_CRASH_FIXTURE, {log, mode});
    QVERIFY(fixture.waitForFinished(20000));
    QCOMPARE(fixture.exitStatus(), QProcess::CrashExit);

    const QString text = read_text(log);
    QCOMPARE(text.count("КРИТИЧЕСКАЯ ОШИБКА (CRASH)"), 1); // terminate then abort: one line
    QVERIFY2(text.contains(QRegularExpression(
                 R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \| CRITICAL \| КРИТИЧЕСКАЯ ОШИБКА \(CRASH\)$)",
                 QRegularExpression::MultilineOption)),
             qPrintable(text));
    QVERIFY2(text.contains(detail), qPrintable(text));
}

int main(int argc, char **argv)
{
    TempoviaApplication app(argc, argv);
    TestCrashHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_crash_handler.moc"
