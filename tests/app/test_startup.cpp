#include "app/startup.h"
#include "app/qt_translations.h"
#include "app/tempovia_application.h"
#include "core/data_manager.h"
#include "core/tracker.h"
#include "support/storage_support.h"
#include "support/test_files.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/tray_manager.h"
#include "platform/fake/fake_platform.h"
#include "support/temp_appdata.h"
#include "utils/config_manager.h"
#include "utils/local_time.h"
#include "utils/log_sink.h"
#include "utils/logging.h"
#include "utils/paths.h"
#include "support/storage_test_access.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <QtTest>

#include <sys/stat.h>

Q_DECLARE_METATYPE(Damage)

namespace {

// What stands in the way of the steps that start before the application object.
enum class EarlyFault {
    another_instance, // the guard is held
    damaged_file,     // neither SQLite's header nor whole pages
    looks_encrypted,  // ciphertext-like bytes, but not whole pages of it
    backups_is_a_file, // the storage's folder cannot be made
    no_password,      // encryption is on and the dialog is cancelled
};

// Records what start-up shows and answers the password dialog as told.
class RecordingUi : public StartupUi
{
public:
    void show_already_running() override { events << "already_running"; }
    std::optional<QString> ask_master_password() override
    {
        events << "password";
        return password;
    }
    void show_access_error(const QString &message) override { events << "access_error:" + message; }
    void show_database_damaged(const QString &message) override { events << "damaged:" + message; }

    std::optional<QString> password;
    QStringList events;
};

void write_config(const QString &data_dir, const char *json)
{
    QDir().mkpath(data_dir);
    QFile f(QDir(data_dir).filePath("config.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(json);
}

} // namespace

Q_DECLARE_METATYPE(EarlyFault)

class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Detach the log file of the finished case (its folder goes away).
    void cleanup() { spdlog::set_default_logger(std::make_shared<spdlog::logger>("none")); }
    void second_instance_is_refused();
    void master_password_outcomes_data();
    void master_password_outcomes();
    void storage_refusal_ends_start_up_data();
    void storage_refusal_ends_start_up();
    void retention_cleans_up_after_the_window_data();
    void retention_cleans_up_after_the_window();
    void no_log_file_ends_with_code_1();
    void start_up_copy_is_taken_after_the_window_and_awaited();
    void start_finishes_once_the_window_is_on_screen_data();
    void start_finishes_once_the_window_is_on_screen();
    void summary_drift_is_repaired_after_the_window_data();
    void summary_drift_is_repaired_after_the_window();
    void early_steps_fail_as_in_build_data();
    void early_steps_fail_as_in_build();
    void damaged_database_is_shown_once_data();
    void damaged_database_is_shown_once();
    void files_are_owner_only_in_an_open_folder_data();
    void files_are_owner_only_in_an_open_folder();
    void shows_the_window_unless_minimized_data();
    void shows_the_window_unless_minimized();
    void qt_texts_read_in_russian_under_any_locale();
};

void TestStartup::second_instance_is_refused()
{
    TempAppData env;
    auto fake = std::make_shared<platform::FakePlatform>();
    platform::install_services(fake);
    {
        // The first instance holds the guard.
        auto first = fake->acquire_single_instance(Startup::INSTANCE_GUARD_NAME, env.data_dir().toStdString());
        QCOMPARE(first->status(), platform::InstanceGuard::Status::acquired);

        RecordingUi ui;
        Startup second(*qApp, ui, QStringList{"tempovia"});
        QCOMPARE(second.build(), std::optional<int>(0));
        QCOMPARE(ui.events, QStringList{"already_running"});
        // It wrote no settings file and opened no database.
        QVERIFY(!QFile::exists(QDir(env.data_dir()).filePath("config.json")));
        QVERIFY(!QFile::exists(QDir(env.data_dir()).filePath("activity_data.db")));
        QVERIFY(!second.config());
    }
    // Once the first one has gone, start-up goes on.
    RecordingUi ui;
    Startup next(*qApp, ui, QStringList{"tempovia"});
    QVERIFY(!next.build());
    QVERIFY(ui.events.isEmpty());
    platform::install_services(nullptr);
}

void TestStartup::master_password_outcomes_data()
{
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("exit_code"); // -1: start-up goes on
    QTest::newRow("not encrypted: no dialog") << false << false << "" << -1;
    QTest::newRow("cancelled") << true << false << "" << 0;
    QTest::newRow("accepted empty") << true << true << "" << 0;
    QTest::newRow("blanks are a password") << true << true << "   " << -1;
}

void TestStartup::master_password_outcomes()
{
    QFETCH(bool, encrypted);
    QFETCH(bool, answered);
    QFETCH(QString, typed);
    QFETCH(int, exit_code);

    TempAppData env;
    if (encrypted)
        write_config(env.data_dir(), R"({"db_encryption_enabled": true})");
    RecordingUi ui;
    if (answered)
        ui.password = typed;
    Startup startup(*qApp, ui, QStringList{"tempovia", "--minimized"});
    const std::optional<int> result = startup.build();

    QCOMPARE(ui.events, encrypted ? QStringList{"password"} : QStringList{});
    QCOMPARE(result.value_or(-1), exit_code);
    if (result) {
        // Ended before the storage: no database, no backup, no window.
        QVERIFY(!QFile::exists(QDir(env.data_dir()).filePath("activity_data.db")));
        QVERIFY(!QDir(QDir(env.data_dir()).filePath("backups")).exists());
        QVERIFY(!startup.window());
    } else {
        QVERIFY(startup.window());
    }
}

void TestStartup::storage_refusal_ends_start_up_data()
{
    QTest::addColumn<QString>("stored_with");  // the database's password, empty: plain
    QTest::addColumn<bool>("asks");            // db_encryption_enabled
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");      // empty: start-up goes on
    QTest::newRow("wrong password") << "верный" << true << "неверный"
                                    << "Неверный Мастер-пароль или база повреждена!";
    // The file decides: a setting that disagrees with it is corrected.
    QTest::newRow("encrypted, setting off") << "верный" << false << "верный" << "";
    QTest::newRow("plain, setting on") << "" << true << "" << "";
    QTest::newRow("right password") << "верный" << true << "верный" << "";
    QTest::newRow("blanks as typed") << "  " << true << "  " << "";
    QTest::newRow("plain database") << "" << false << "" << "";
}

void TestStartup::storage_refusal_ends_start_up()
{
    QFETCH(QString, stored_with);
    QFETCH(bool, asks);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);

    TempAppData env;
    {
        DataManager existing(QStringLiteral("activity_data.db"), 10,
                             stored_with.isEmpty() ? std::nullopt : std::optional<QString>(stored_with));
    }
    if (asks)
        write_config(env.data_dir(), R"({"db_encryption_enabled": true})");
    RecordingUi ui;
    ui.password = typed;
    Startup startup(*qApp, ui, QStringList{"tempovia", "--minimized"});
    const std::optional<int> result = startup.build();

    QStringList expected_events;
    // The password is asked exactly when the file is encrypted.
    if (!stored_with.isEmpty())
        expected_events << "password";
    if (!refusal.isEmpty()) {
        expected_events << "access_error:" + refusal;
        QCOMPARE(result, std::optional<int>(0)); // one attempt, then the end
        QVERIFY(!startup.tracker());
        QVERIFY(!startup.window());
    } else {
        QVERIFY(!result);
        QVERIFY(startup.data_manager());
        QCOMPARE(startup.data_manager()->is_encrypted(), !stored_with.isEmpty());
        QCOMPARE(startup.config()->db_encryption_enabled(), !stored_with.isEmpty());
        QVERIFY(startup.tracker());
        QVERIFY(!startup.tracker()->is_tracking());
        QVERIFY(startup.window());
        // The window stands on the context over the program's own services.
        QCOMPARE(&startup.window()->context(), startup.context());
        QCOMPARE(&startup.context()->engine(), startup.tracker());
        QCOMPARE(startup.context()->storage(), startup.data_manager());
        QCOMPARE(&startup.context()->config(), startup.config());
        // The engine is the program's own: over this storage and the context's classifier.
        QCOMPARE(startup.tracker()->data_manager, startup.data_manager());
        QVERIFY(startup.context()->classifier());
        QCOMPARE(startup.tracker()->classifier, startup.context()->classifier());
    }
    QCOMPARE(ui.events, expected_events);
}

void TestStartup::shows_the_window_unless_minimized_data()
{
    // Started minimised the window stays hidden, and a balloon says the
    // tracker runs in the background.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("shown");
    QTest::newRow("plain") << QStringList{"tempovia"} << true;
    QTest::newRow("minimized") << QStringList{"tempovia", "--minimized"} << false;
    QTest::newRow("minimized later") << QStringList{"tempovia", "-x", "--minimized"} << false;
    QTest::newRow("not exactly the switch") << QStringList{"tempovia", "--minimized=1"} << true;
}

void TestStartup::shows_the_window_unless_minimized()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, shown);

    TempAppData env;
    const QString log = get_config_path("app.log");
    init_file_logging(log.toStdString());
    RecordingUi ui;
    Startup startup(*qApp, ui, arguments);
    QVERIFY(!startup.build());
    QVERIFY(!read_text(log).contains("✅ Приложение запущено"));
    QStringList balloons;
    QObject::connect(startup.window()->findChild<TrayManager *>(), &TrayManager::message_shown,
                     [&](const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon, int msecs) {
                         balloons << QStringLiteral("%1|%2|%3|%4").arg(title, text).arg(int(icon)).arg(msecs);
                     });

    bool visible_in_loop = false;
    bool logged_before_loop = false;
    QTimer::singleShot(0, [&] {
        visible_in_loop = startup.window()->isVisible();
        logged_before_loop = read_text(log).contains("| INFO | ✅ Приложение запущено");
        QCoreApplication::exit(7);
    });
    QCOMPARE(startup.run(), 7); // the loop's result is the exit code
    QCOMPARE(visible_in_loop, shown);
    QCOMPARE(balloons, shown ? QStringList()
                             : QStringList{QStringLiteral("Tempovia|Трекер запущен в фоновом режиме|%1|3000")
                                               .arg(int(QSystemTrayIcon::Information))});
    QVERIFY(logged_before_loop);
    QVERIFY(QFile::exists(QDir(env.data_dir()).filePath("config.json")));
}

void TestStartup::retention_cleans_up_after_the_window_data()
{
    // The settings, the sessions left and the deep-work seconds archived.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<qint64>("rows_left");
    QTest::addColumn<qint64>("archived");
    QTest::newRow("0 keeps everything") << R"({"data_retention_days": 0, "deep_work_categories": ["разработка"]})"
                                        << qint64(2) << qint64(0);
    QTest::newRow("30 days") << R"({"data_retention_days": 30})" << qint64(1) << qint64(0);
    QTest::newRow("30 days, deep work archived")
        << R"({"data_retention_days": 30, "deep_work_categories": ["разработка"]})" << qint64(1) << qint64(3600);
}

void TestStartup::retention_cleans_up_after_the_window()
{
    QFETCH(QString, settings);
    QFETCH(qint64, rows_left);
    QFETCH(qint64, archived);

    TempAppData env;
    {
        DataManager existing;
        for (const QString &date : {QStringLiteral("2020-01-01"), today_str()}) {
            SessionRecord r;
            r.timestamp = date + "T10:00:00";
            r.date_str = date;
            r.time_str = "10:00:00";
            r.start_time = date + "T09:00:00";
            r.end_time = date + "T10:00:00";
            r.duration = 3600;
            r.app_name = "code";
            r.window_title = "main.cpp";
            r.category = "разработка";
            r.productive = "Да";
            r.confidence = "1.000";
            r.classifier_type = "Правила";
            r.session_id = "s-" + date;
            r.window_id = "w";
            existing.add_session_data(r);
        }
        existing.flush();
    }
    write_config(env.data_dir(), qPrintable(settings));
    RecordingUi ui;
    Startup startup(*qApp, ui, QStringList{"tempovia", "--minimized"});
    QVERIFY(!startup.build());
    const auto rows = [&] { return *raw_connection(*startup.data_manager()).query_int("SELECT COUNT(*) FROM activities"); };
    // Nothing is removed before the window.
    QCOMPARE(rows(), 2);
    QSignalSpy refreshed(startup.context(), &AppContext::sessionsChanged);
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCOMPARE(startup.run(), 0); // comes back once retention and the copy are done
    QCoreApplication::processEvents();
    QCOMPARE(rows(), rows_left);
    QCOMPARE(*raw_connection(*startup.data_manager()).query_int("SELECT total_deep_work_sec FROM archived_stats"),
             archived);
    // The views were told once of the removal; the copy holds what is left.
    QCOMPARE(refreshed.count(), rows_left < 2 ? 1 : 0);
    const QDir backups(get_config_path("backups"));
    const QStringList copies = backups.entryList(QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(count_rows(backups.filePath(copies[0]), "activities"), rows_left);
    QVERIFY(ui.events.isEmpty());
}

void TestStartup::no_log_file_ends_with_code_1()
{
    // The data folder cannot be made (APPDATA below a plain file): the program
    // ends before it has a log, without a message.
    QTemporaryDir dir;
    QFile blocker(dir.filePath("not_a_folder"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("APPDATA", blocker.fileName());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(TEMPOVIA_BINARY, {"--minimized"});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
}

void TestStartup::start_up_copy_is_taken_after_the_window_and_awaited()
{
    TempAppData env;
    {
        DataManager dm;
        add_sessions(dm, 2000);
    }
    RecordingUi ui;
    Startup startup(*qApp, ui, QStringList{"tempovia"});
    QVERIFY(!startup.build());
    const QDir backups(get_config_path("backups"));
    QCOMPARE(backups.entryList(QDir::Files), QStringList()); // not before the window
    bool shown_first = false;
    QTimer::singleShot(0, [&] {
        shown_first = startup.window()->isVisible();
        QCoreApplication::exit(0); // the loop ends while the copy may still run
    });
    QCOMPARE(startup.run(), 0);
    QVERIFY(shown_first);
    // run() came back only once the copy was whole.
    const QStringList copies = backups.entryList(QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(count_rows(backups.filePath(copies[0]), "activities"), 2000);
    QVERIFY(ui.events.isEmpty());
}

void TestStartup::start_finishes_once_the_window_is_on_screen_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown") << QStringList{"tempovia"} << true;
    QTest::newRow("started into the tray") << QStringList{"tempovia", "--minimized"} << false;
}

// What waits for the window (the analytics page, the start-up copy) runs
// once it is on screen, or at once when it starts hidden; once.
void TestStartup::start_finishes_once_the_window_is_on_screen()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, shown);
    TempAppData env;
    {
        DataManager dm;
        add_sessions(dm, 20);
    }
    RecordingUi ui;
    Startup startup(*qApp, ui, arguments);
    QVERIFY(!startup.build());
    MainWindow *window = startup.window();
    QVERIFY(!window->built_page(MainWindow::PAGE_ANALYTICS));
    const QDir backups(get_config_path("backups"));
    int finished = 0;
    bool on_screen = false;
    int copies_before = -1;
    QObject::connect(window, &MainWindow::start_finished, window, [&] {
        ++finished;
        on_screen = window->windowHandle() && window->windowHandle()->isExposed();
        copies_before = int(backups.entryList(QDir::Files).size());
    });
    QTimer::singleShot(0, [&] {
        auto *poll = new QTimer(qApp);
        auto waited = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, [&, poll, waited] {
            *waited += 20;
            if ((finished && backups.entryList(QDir::Files).size() == 1) || *waited >= 20000) {
                poll->deleteLater();
                QCoreApplication::exit(0);
            }
        });
        poll->start(20);
    });
    QCOMPARE(startup.run(), 0);
    QCOMPARE(finished, 1);
    QCOMPARE(on_screen, shown);
    QCOMPARE(copies_before, 0); // the copy follows
    QVERIFY(window->built_page(MainWindow::PAGE_ANALYTICS));
    QCOMPARE(backups.entryList(QDir::Files).size(), 1);
    QVERIFY(ui.events.isEmpty());
}

void TestStartup::summary_drift_is_repaired_after_the_window_data()
{
    // What another program did to the file while Tempovia was closed, to the
    // sessions of a day long before the newest week.
    QTest::addColumn<QString>("write");
    QTest::addColumn<int>("refreshes");
    QTest::newRow("an old day's seconds changed in a summary")
        << "UPDATE stats_day_category SET total_sec = total_sec + 500 WHERE date_str = '2020-01-01'" << 1;
    QTest::newRow("an old session replaced past the triggers")
        << "INSERT OR REPLACE INTO activities (id, date_str, start_time, duration, category, productive) "
           "SELECT id, date_str, start_time, duration + 900, category, productive FROM activities "
           "WHERE date_str = '2020-01-01'"
        << 1;
    QTest::newRow("no drift: no refresh") << "SELECT 1" << 0;
}

void TestStartup::summary_drift_is_repaired_after_the_window()
{
    QFETCH(QString, write);
    QFETCH(int, refreshes);
    // How far the summaries' seconds are from the sessions'.
    const std::string drift = "SELECT (SELECT SUM(total_sec) FROM stats_day_category) - "
                              "(SELECT SUM(duration) FROM activities)";
    TempAppData env;
    {
        DataManager existing;
        for (const QString &date : {QStringLiteral("2020-01-01"), today_str()}) {
            SessionRecord r = make_session_record(date + "T10:00:00", 3600, QStringLiteral("разработка"),
                                                  QStringLiteral("s-") + date);
            existing.add_session_data(r);
        }
        existing.flush();
        db::Connection conn = raw_connection(existing);
        conn.exec(write.toStdString());
    }
    RecordingUi ui;
    Startup startup(*qApp, ui, QStringList{"tempovia"});
    QVERIFY(!startup.build());
    // The start did not compare the whole history before the window.
    const std::int64_t before = *raw_connection(*startup.data_manager()).query_int(drift);
    QCOMPARE(before != 0, refreshes > 0);

    QSignalSpy refreshed(startup.context(), &AppContext::sessionsChanged);
    QTimer::singleShot(0, [&] {
        // Past the comparison (its thread) and its announcement's turn of
        // the event loop, or 20 s.
        auto *poll = new QTimer(qApp);
        auto waited = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, [&, poll, waited] {
            *waited += 20;
            const bool compared = !startup.data_manager() || QDir(get_config_path("backups")).entryList(QDir::Files).size() == 1;
            if ((compared && *waited >= 300) || *waited >= 20000) {
                poll->deleteLater();
                QCoreApplication::exit(0);
            }
        });
        poll->start(20);
    });
    QCOMPARE(startup.run(), 0);
    QCOMPARE(*raw_connection(*startup.data_manager()).query_int(drift), 0);
    // The views that show the figures were told once.
    QCOMPARE(refreshed.count(), refreshes);
    QVERIFY(ui.events.isEmpty());
}

void TestStartup::early_steps_fail_as_in_build_data()
{
    // The program begins the guard, the settings and a plain database before
    // its application object; what fails there is answered by build() as if
    // the step had run inside it.
    QTest::addColumn<EarlyFault>("fault");
    QTest::addColumn<bool>("begun_early");
    QTest::addColumn<int>("exit_code"); // -1: build() throws
    QTest::addColumn<QString>("shown");
    for (const bool early : {true, false}) {
        const char *when = early ? "begun early" : "begun by build";
        QTest::addRow("another instance, %s", when) << EarlyFault::another_instance << early << 0 << "already_running";
        QTest::addRow("damaged file, %s", when) << EarlyFault::damaged_file << early << 1 << "damaged:";
        QTest::addRow("refused without a password, %s", when)
            << EarlyFault::looks_encrypted << early << 0 << "access_error:";
        QTest::addRow("no folder for the copies, %s", when) << EarlyFault::backups_is_a_file << early << -1 << "";
        QTest::addRow("encrypted, no password, %s", when) << EarlyFault::no_password << early << 0 << "password";
    }
}

void TestStartup::early_steps_fail_as_in_build()
{
    QFETCH(EarlyFault, fault);
    QFETCH(bool, begun_early);
    QFETCH(int, exit_code);
    QFETCH(QString, shown);

    TempAppData env;
    auto fake = std::make_shared<platform::FakePlatform>();
    platform::install_services(fake);
    const auto real_services = qScopeGuard([] { platform::install_services(nullptr); });
    std::unique_ptr<platform::InstanceGuard> first;
    QByteArray database_before;
    switch (fault) {
    case EarlyFault::another_instance:
        first = fake->acquire_single_instance(Startup::INSTANCE_GUARD_NAME, env.data_dir().toStdString());
        break;
    case EarlyFault::damaged_file:
        database_before = QByteArray("no database here\n").repeated(100);
        QVERIFY(write_bytes(database_file(), database_before));
        break;
    case EarlyFault::looks_encrypted:
        {
            QRandomGenerator random(7);
            for (int i = 0; i < 1536; ++i)
                database_before += char(random.bounded(256));
        }
        QVERIFY(write_bytes(database_file(), database_before));
        break;
    case EarlyFault::backups_is_a_file:
        QVERIFY(QDir().mkpath(env.data_dir()));
        QVERIFY(write_bytes(QDir(env.data_dir()).filePath("backups"), "not a folder"));
        break;
    case EarlyFault::no_password:
        write_config(env.data_dir(), R"({"db_encryption_enabled": true})");
        break;
    }

    RecordingUi ui; // the password dialog is cancelled
    std::unique_ptr<EarlyStart> early = begun_early ? std::make_unique<EarlyStart>() : nullptr;
    Startup startup(*qApp, ui, QStringList{"tempovia", "--minimized"}, std::move(early));
    if (exit_code < 0) {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, startup.build());
        QVERIFY(ui.events.isEmpty());
    } else {
        QCOMPARE(startup.build(), std::optional<int>(exit_code));
        QCOMPARE(ui.events.size(), 1);
        QVERIFY2(ui.events[0].startsWith(shown), qPrintable(ui.events[0]));
    }
    QVERIFY(!startup.tracker());
    QVERIFY(!startup.window());

    const QDir data(env.data_dir());
    switch (fault) {
    case EarlyFault::another_instance:
        // Neither the settings nor the database were touched.
        QVERIFY(!startup.config());
        QVERIFY(!data.exists("config.json"));
        QVERIFY(!data.exists("activity_data.db"));
        break;
    case EarlyFault::damaged_file:
    case EarlyFault::looks_encrypted:
        // The settings were read and the file stays as it was.
        QVERIFY(startup.config());
        QVERIFY(!startup.data_manager());
        QCOMPARE(read_bytes(database_file()), database_before);
        break;
    case EarlyFault::backups_is_a_file:
        QVERIFY(startup.config());
        QVERIFY(!startup.data_manager());
        break;
    case EarlyFault::no_password:
        // The storage waits for the password: no file, no folders.
        QVERIFY(startup.config()->db_encryption_enabled());
        QVERIFY(!data.exists("activity_data.db"));
        QVERIFY(!data.exists("backups"));
        QVERIFY(!data.exists("rules.json"));
        break;
    }
}

void TestStartup::damaged_database_is_shown_once_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::newRow("interior pages") << Damage::InteriorPages;
    QTest::newRow("a leaf page") << Damage::LeafPage;
    QTest::newRow("0 bytes") << Damage::Empty;
}

void TestStartup::damaged_database_is_shown_once()
{
    QFETCH(Damage, damage);
    TempAppData env;
    {
        DataManager dm;
        add_sessions(dm, 600);
    }
    const QString copy = get_config_path("backups/activity_data_20240101_090000.db");
    QVERIFY(write_bytes(copy, read_bytes(database_file())));
    QVERIFY(damage_database(database_file(), damage));

    RecordingUi ui;
    Startup startup(*qApp, ui, QStringList{"tempovia", "--minimized"});
    if (const std::optional<int> result = startup.build()) {
        QCOMPARE(*result, 1); // cannot run on it: told, then the end
    } else {
        // Found at start or by the check beside the start-up copy: shown on
        // this thread once the loop runs; a write that meets the damage later
        // shows nothing more.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!ui.events.isEmpty())
                QCoreApplication::exit(0);
        });
        poll.start(20);
        QTimer::singleShot(20000, [] { QCoreApplication::exit(1); });
        QCOMPARE(startup.run(), 0);
        add_sessions(*startup.data_manager(), 20);
        QCoreApplication::processEvents();
    }
    QCOMPARE(ui.events.size(), 1);
    QVERIFY2(ui.events[0].startsWith("damaged:"), qPrintable(ui.events[0]));
    QVERIFY(ui.events[0].contains(QDir::toNativeSeparators(copy)));
    QCOMPARE(QDir(get_config_path("backups")).entryList(QDir::Files), QStringList{QFileInfo(copy).fileName()});
}

void TestStartup::files_are_owner_only_in_an_open_folder_data()
{
    QTest::addColumn<bool>("older_files"); // files of an earlier run, readable by everyone
    QTest::newRow("new files") << false;
    QTest::newRow("older files") << true;
}

void TestStartup::files_are_owner_only_in_an_open_folder()
{
    QFETCH(bool, older_files);
    TempAppData env;
    const QString data = env.data_dir();
    QVERIFY(QDir().mkpath(data));
    QVERIFY(::chmod(QFile::encodeName(data).constData(), 0755) == 0);
    if (older_files) {
        {
            DataManager dm;
            add_sessions(dm, 20);
        }
        QVERIFY(write_bytes(QDir(data).filePath("ml_model.pkl"), "not a model"));
        QVERIFY(write_bytes(QDir(data).filePath("config.json"), "{}"));
        QVERIFY(write_bytes(QDir(data).filePath("backups/activity_data_20240101_090000.db"),
                            read_bytes(database_file())));
        for (const QString &name : QDir(data).entryList(QDir::Files))
            QVERIFY(::chmod(QFile::encodeName(QDir(data).filePath(name)).constData(), 0644) == 0);
        QVERIFY(::chmod(QFile::encodeName(QDir(data).filePath("backups")).constData(), 0755) == 0);
    }

    QProcess program;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("APPDATA", env.root());
    e.insert("QT_QPA_PLATFORM", "offscreen");
    e.insert("ASAN_OPTIONS", "detect_leaks=0");
    program.setProcessEnvironment(e);
    program.start(TEMPOVIA_BINARY, {"--minimized"});
    QVERIFY(program.waitForStarted());
    const QString log = QDir(data).filePath("app.log");
    const auto copies = [&] { return QDir(QDir(data).filePath("backups")).entryList({"activity_data_2*"}, QDir::Files); };
    QTRY_VERIFY_WITH_TIMEOUT(read_text(log).contains("✅ Приложение запущено"), 30000);
    if (older_files)
        QTRY_COMPARE_WITH_TIMEOUT(copies().size(), 2, 30000); // the start-up copy is there too

    const auto mode = [](const QString &path) {
        struct stat st{};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    QCOMPARE(mode(data), 0700);
    QCOMPARE(mode(QDir(data).filePath("backups")), 0700);
    QCOMPARE(mode(QDir(data).filePath("exports")), 0700);
    QStringList files;
    for (const QString &name : QDir(data).entryList(QDir::Files | QDir::Hidden))
        files << name;
    for (const QString &name : QDir(QDir(data).filePath("backups")).entryList(QDir::Files | QDir::Hidden))
        files << "backups/" + name;
    // The database with its -wal and -shm while the program runs, the log,
    // the settings, the rules, and the copies.
    for (const char *name : {"activity_data.db", "activity_data.db-wal", "activity_data.db-shm", "app.log",
                             "config.json", "rules.json"})
        QVERIFY2(files.contains(name), name);
    for (const QString &name : files)
        QVERIFY2(mode(QDir(data).filePath(name)) == 0600, qPrintable(name + " " + QString::number(mode(QDir(data).filePath(name)), 8)));

    const QString text = read_text(log);
    QVERIFY(text.contains("| WARNING | 🔒 Доступ сужен до владельца (755 → 700): " + data));
    if (older_files) {
        for (const char *name : {"activity_data.db", "config.json", "ml_model.pkl"})
            QVERIFY2(text.contains("(644 → 600): " + QDir(data).filePath(name)), name);
        // The model file that was refused, with its reason.
        QVERIFY(text.contains(QRegularExpression("\\| WARNING \\| ⚠️ Ошибка загрузки: .+ \\(используются правила\\)")));
    }
    program.terminate();
    QVERIFY(program.waitForFinished(30000));
}

// The standard buttons and the file dialog's own texts come from Qt's Russian
// translation, whatever the system's locale says.
void TestStartup::qt_texts_read_in_russian_under_any_locale()
{
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    QVERIFY(install_qt_translations(*qApp));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Tempovia"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QStringList buttons;
    for (const auto b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        buttons << box.button(b)->text().remove(QLatin1Char('&'));
    QCOMPARE(buttons, (QStringList{"Да", "Нет", "Отмена"}));
    QFileDialog dialog(nullptr, QStringLiteral("Экспорт"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto *accept = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save);
    QVERIFY(accept);
    QCOMPARE(accept->text().remove(QLatin1Char('&')), QStringLiteral("Сохранить"));
    for (QTranslator *t : qApp->findChildren<QTranslator *>())
        QCoreApplication::removeTranslator(t);
    QLocale::setDefault(before);
}

int main(int argc, char **argv)
{
    TempoviaApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_startup.moc"
