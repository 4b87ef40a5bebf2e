// Whatever ends the event loop, the program's own start-up runs the exit
// sequence: the running session and the write buffer reach the database.
#include "app/startup.h"
#include "core/tracker.h"
#include "platform/fake/fake_platform.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"
#include "support/test_files.h"
#include "ui/exit_sequence.h"
#include "ui/main_window.h"
#include "utils/log_sink.h"
#include "utils/logging.h"
#include "utils/paths.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <csignal>

namespace {

class SilentUi : public StartupUi
{
public:
    void show_already_running() override {}
    std::optional<QString> ask_master_password() override { return std::nullopt; }
    void show_access_error(const QString &) override {}
};

} // namespace

class TestExitPaths : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { spdlog::set_default_logger(std::make_shared<spdlog::logger>("none")); }
    void every_end_of_the_loop_writes_the_session_data();
    void every_end_of_the_loop_writes_the_session();
};

void TestExitPaths::every_end_of_the_loop_writes_the_session_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("SIGINT") << "SIGINT";
    QTest::newRow("SIGTERM") << "SIGTERM";
    QTest::newRow("quit from elsewhere") << "quit";
    QTest::newRow("tray exit") << "tray";
}

void TestExitPaths::every_end_of_the_loop_writes_the_session()
{
    QFETCH(QString, how);
    TempAppData env;
    QDir().mkpath(env.data_dir());
    {
        QFile f(QDir(env.data_dir()).filePath("config.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"auto_start_enabled\": true}");
    }
    const QString log = get_config_path("app.log");
    init_file_logging(log.toStdString());

    auto fake = std::make_shared<platform::FakePlatform>();
    fake->set_foreground({77, 4242, "main.cpp - editor", "code.exe", "/usr/bin/code.exe", false});
    platform::install_services(fake);

    SilentUi ui;
    {
        Startup startup(*qApp, ui, QStringList{"tempovia", "--minimized"});
        QVERIFY(!startup.build());
        QVERIFY(startup.tracker()->is_tracking());

        // Once the tracker thread has opened the session, end the loop.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const auto session = startup.tracker()->current_session();
            if (!session || session->window_info.window_title != "main.cpp - editor")
                return;
            poll.stop();
            QTimer::singleShot(1200, [&] {
                if (how == "SIGINT")
                    std::raise(SIGINT);
                else if (how == "SIGTERM")
                    std::raise(SIGTERM);
                else if (how == "quit")
                    QCoreApplication::quit();
                else
                    startup.window()->on_tray_exit();
            });
        });
        poll.start(50);
        QTimer::singleShot(20000, [] { QCoreApplication::exit(99); }); // a safety net only
        QCOMPARE(startup.run(), 0);
        QVERIFY(startup.window()->findChild<ExitSequence *>()->running());
        QVERIFY(!startup.tracker()->is_tracking());
        QVERIFY(startup.window()->findChild<QThread *>(QStringLiteral("tracker_thread"))->isFinished());
    }
    platform::install_services(nullptr);

    const QString text = read_text(log);
    QVERIFY(text.contains("👋 Выход из приложения"));
    if (how.startsWith("SIG"))
        QVERIFY(text.contains("Получен сигнал " + how));
    db::Connection conn = open_database(QDir(env.data_dir()).filePath("activity_data.db"));
    db::Statement st = conn.prepare("SELECT app_name, window_title, duration FROM activities");
    QVERIFY2(st.step(), "no session stored");
    QCOMPARE(st.text(0), QStringLiteral("code.exe"));
    QCOMPARE(st.text(1), QStringLiteral("main.cpp - editor"));
    QVERIFY(st.int64(2) >= 1);
    QVERIFY(!st.step());
}

QTEST_MAIN(TestExitPaths)
#include "test_exit_paths.moc"
