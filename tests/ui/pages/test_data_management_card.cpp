// The data-management card over a real window, real settings and real
// storage: autostart through the platform layer, retention with its question
// and the wheel, the deletion of a range on a worker thread, the switch of
// encryption.
#include "core/data_manager.h"
#include "core/database_file.h"
#include "core/tracker.h"
#include "platform/fake/fake_platform.h"
#include "support/scripted_prompter.h"
#include "support/query_fixture.h"
#include "support/recording_shell.h"
#include "support/shell_window.h"
#include "support/storage_support.h"
#include "support/test_files.h"
#include "ui/app_context.h"
#include "ui/background_jobs.h"
#include "ui/main_window.h"
#include "ui/pages/data_management_card.h"
#include "utils/config_manager.h"
#include "utils/paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

nlohmann::ordered_json config_file(const ShellWindow &w)
{
    return nlohmann::ordered_json::parse(read_bytes(w.config->config_path()).toStdString());
}

QString day_iso(const QDate &date, const char *time) { return date.toString("yyyy-MM-dd") + "T" + time; }

// A window over real storage with sessions today, yesterday and ten days ago.
std::unique_ptr<ShellWindow> seeded_window(std::function<void(ConfigManager &)> configure = {})
{
    ShellWindow::Options options;
    options.real_storage = true;
    options.configure = std::move(configure);
    auto w = std::make_unique<ShellWindow>(options);
    // The pages' first reads in the background have answered.
    if (!QTest::qWaitFor([&] { return w->context->jobs().running() == 0; }, 10000))
        qFatal("the pages' first reads did not answer");
    // The storage's "today" is the system's: the engine's clock goes there too.
    const QDate today = QDate::currentDate();
    w->fakes.clock.advance(double(w->fakes.clock.now().to_qdatetime().secsTo(
        LocalDateTime(today, QTime(12, 0)).to_qdatetime())));
    w->engine->get_current_stats(); // the engine starts the new day
    for (int days : {0, 1, 10}) {
        for (int i = 0; i < 3; ++i)
            w->storage->add_session_data(make_session_record(
                day_iso(today.addDays(-days), "09:0") + QString::number(i) + ":00", 600));
    }
    w->storage->flush();
    w->engine->_restore_today_history();
    return w;
}

} // namespace

class TestDataManagementCard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void autostart_follows_the_box();
    void retention_shows_the_stored_days_data();
    void retention_shows_the_stored_days();
    void retention_asks_before_a_shorter_period();
    void retention_turns_under_the_wheel_only_with_focus();
    void deletion_cancelled_touches_nothing();
    void deletion_runs_behind_a_wait_box_and_rebuilds_today();
    void deletion_of_an_empty_range_warns();
    void encryption_password_cancelled_or_mismatched();
    void encryption_on_then_off_with_the_setting_written();
    void encryption_declined_off_keeps_the_box();
    void encryption_names_the_copies_left_in_the_old_form();
    void encryption_failure_sets_the_box_back();
    void start_up_follows_the_file_data();
    void start_up_follows_the_file();
};

void TestDataManagementCard::autostart_follows_the_box()
{
    ShellWindow w;
    DataManagementCard card(*w.context);
    auto &platform = *w.fakes.platform;

    card._toggle_autostart(true);
    const auto command = platform.autostart_command("Tempovia");
    QVERIFY(command.has_value());
    QVERIFY(QString::fromStdString(*command).endsWith(QStringLiteral("\" --minimized")));
    QVERIFY(QString::fromStdString(*command).startsWith(QStringLiteral("\"")));
    card._toggle_autostart(false);
    QVERIFY(!platform.autostart_command("Tempovia").has_value());
    // Off again with no entry: nothing to tell.
    card._toggle_autostart(false);
    QCOMPARE(w.log_lines(), (QStringList{"Автозапуск ВКЛЮЧЕН", "Автозапуск ВЫКЛЮЧЕН"}));

    platform.fail_autostart("access denied");
    card._toggle_autostart(true);
    QVERIFY(w.log_lines().last().startsWith(QStringLiteral("Ошибка настройки автозапуска: ")));
    QVERIFY(w.log_lines().last().contains(QStringLiteral("access denied")));
    QVERIFY(!platform.autostart_command("Tempovia").has_value());
}

void TestDataManagementCard::retention_shows_the_stored_days_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("30") << 30 << "30 дней";
    QTest::newRow("90") << 90 << "90 дней";
    QTest::newRow("180") << 180 << "180 дней";
    QTest::newRow("365") << 365 << "365 дней";
    QTest::newRow("forever") << 0 << "Хранить вечно";
    QTest::newRow("outside the table") << 60 << "90 дней";
}

void TestDataManagementCard::retention_shows_the_stored_days()
{
    QFETCH(int, stored);
    QFETCH(QString, shown);
    ShellWindow w;
    w.config->set_data_retention_days(stored);
    DataManagementCard card(*w.context);
    QCOMPARE(card.combo_retention->currentText(), shown);
    // Building the card writes nothing.
    QCOMPARE(config_file(w)["data_retention_days"].get<int>(), stored);
    QVERIFY(w.log_lines().isEmpty());
}

void TestDataManagementCard::retention_asks_before_a_shorter_period()
{
    ShellWindow w;
    w.config->set_data_retention_days(60); // shown as "90 дней"
    DataManagementCard card(*w.context);
    ScriptedPrompter &script = w.script();

    // Longer than stored: no question.
    card.combo_retention->setCurrentIndex(2);
    QVERIFY(script.asked.empty());
    QCOMPARE(config_file(w)["data_retention_days"].get<int>(), 180);
    QCOMPARE(w.log_lines(), QStringList{"Настройка хранения данных изменена: 180 дней"});

    // Shorter: No puts the choice back and stores nothing.
    script.answer_button(QMessageBox::No);
    card.combo_retention->setCurrentIndex(0);
    QCOMPARE(script.asked_of("question").size(), std::size_t(1));
    QVERIFY(script.asked_of("question")[0].text.contains(QStringLiteral("30")));
    QCOMPARE(card.combo_retention->currentText(), QStringLiteral("180 дней"));
    QCOMPARE(config_file(w)["data_retention_days"].get<int>(), 180);
    QCOMPARE(w.log_lines().size(), 1);

    // Yes stores it.
    script.answer_button(QMessageBox::Yes);
    card.combo_retention->setCurrentIndex(0);
    QCOMPARE(config_file(w)["data_retention_days"].get<int>(), 30);
    QCOMPARE(w.log_lines().last(), QStringLiteral("Настройка хранения данных изменена: 30 дней"));

    // Keeping everything is the longest: no question, 0 stored.
    card.combo_retention->setCurrentIndex(4);
    QCOMPARE(script.asked.size(), std::size_t(2));
    QCOMPARE(config_file(w)["data_retention_days"].get<int>(), 0);
    // Nothing is deleted now.
    QVERIFY(script.unanswered.isEmpty());
}

void TestDataManagementCard::retention_turns_under_the_wheel_only_with_focus()
{
    ShellWindow w;
    w.config->set_data_retention_days(30);
    QWidget holder;
    auto *card = new DataManagementCard(*w.context, &holder);
    holder.resize(900, 300);
    holder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&holder));
    QComboBox *combo = card->combo_retention;
    const auto wheel = [combo] {
        const QPointF at(combo->width() / 2.0, combo->height() / 2.0);
        QWheelEvent event(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(combo, &event);
    };
    card->btn_manual_del->setFocus();
    wheel();
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(w.config->data_retention_days(), 30);
    holder.activateWindow();
    combo->setFocus();
    QTRY_VERIFY(combo->hasFocus());
    wheel();
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(w.config->data_retention_days(), 90);
}

void TestDataManagementCard::deletion_cancelled_touches_nothing()
{
    auto w = seeded_window();
    DataManagementCard card(*w->context);
    w->script().answer_button(QMessageBox::Cancel);
    card._on_manual_delete_clicked();
    const auto warnings = w->script().asked_of("warning");
    QCOMPARE(warnings.size(), std::size_t(1));
    QCOMPARE(warnings[0].title, QStringLiteral("Внимание! Безвозвратное удаление"));
    // Its markup is meant: the box shows it as rich text.
    QVERIFY(warnings[0].rich);
    QVERIFY(warnings[0].text.contains(QStringLiteral("<b>") + card.date_del_to->date().toString("yyyy-MM-dd")));
    QVERIFY(!card.busy());
    QCOMPARE(rows_of(*w->storage, "activities"), std::int64_t(9));
    QCOMPARE(w->context->jobs().running(), 0);
}

void TestDataManagementCard::deletion_runs_behind_a_wait_box_and_rebuilds_today()
{
    auto w = seeded_window();
    DataManagementCard card(*w->context);
    const QDate today = w->fakes.clock.now().date();
    QCOMPARE(w->engine->get_current_stats().total_time, 1800.0);
    card.date_del_from->setDate(today.addDays(-1));
    card.date_del_to->setDate(today);
    w->script().answer_button(QMessageBox::Yes);
    w->script().answer_button(QMessageBox::Ok);
    const RecordingShell &frame = w->shell();
    QSignalSpy finished(&card, &DataManagementCard::deletion_finished);
    card._on_manual_delete_clicked();
    // The work runs on a worker thread behind a modal box.
    QVERIFY(card.busy());
    auto *box = w->window->findChild<QProgressDialog *>("wait_box");
    QVERIFY(box);
    QVERIFY(box->isModal() || box->windowModality() != Qt::NonModal);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(!card.busy());
    QCOMPARE(rows_of(*w->storage, "activities"), std::int64_t(3));
    const auto infos = w->script().asked_of("information");
    QCOMPARE(infos.size(), std::size_t(1));
    QCOMPARE(infos[0].title, QStringLiteral("Успех"));
    QCOMPARE(w->log_lines().last(), QStringLiteral("Ручная очистка БД: ") + infos[0].text);
    // Today's figures no longer count the deleted sessions; the rank and the
    // dashboard's period view are computed again, once.
    QCOMPARE(w->engine->get_current_stats().total_time, 0.0);
    QCOMPARE(frame.history_refreshes, 1);
    // The dates stay.
    QCOMPARE(card.date_del_to->date(), today);
}

void TestDataManagementCard::deletion_of_an_empty_range_warns()
{
    auto w = seeded_window();
    DataManagementCard card(*w->context);
    const QDate today = w->fakes.clock.now().date();
    card.date_del_from->setDate(today);
    card.date_del_to->setDate(today.addDays(-3));
    w->script().answer_button(QMessageBox::Yes);
    w->script().answer_button(QMessageBox::Ok);
    const RecordingShell &frame = w->shell();
    QSignalSpy finished(&card, &DataManagementCard::deletion_finished);
    card._on_manual_delete_clicked();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    const auto warnings = w->script().asked_of("warning");
    QCOMPARE(warnings.size(), std::size_t(2));
    QCOMPARE(warnings[1].title, QStringLiteral("Ошибка"));
    QVERIFY(!warnings[1].text.isEmpty());
    QCOMPARE(rows_of(*w->storage, "activities"), std::int64_t(9));
    QCOMPARE(w->engine->get_current_stats().total_time, 1800.0);
    QVERIFY(!w->log_text().contains(QStringLiteral("Ручная очистка БД")));
    QCOMPARE(frame.history_refreshes, 0);
}

void TestDataManagementCard::encryption_password_cancelled_or_mismatched()
{
    auto w = seeded_window();
    DataManagementCard card(*w->context);
    QCheckBox box;
    ScriptedPrompter &script = w->script();

    // Cancelled at the first entry, an empty first entry, cancelled at the second.
    script.answer_text(std::nullopt);
    script.answer_text(QString());
    script.answer_text(QStringLiteral("secret"));
    script.answer_text(std::nullopt);
    for (int i = 0; i < 3; ++i) {
        box.setChecked(true);
        card._toggle_encryption(&box);
        QVERIFY(!box.isChecked());
    }
    // A mismatch says so and changes nothing.
    script.answer_text(QStringLiteral("secret"));
    script.answer_text(QStringLiteral("secrte"));
    script.answer_button(QMessageBox::Ok);
    box.setChecked(true);
    card._toggle_encryption(&box);
    QVERIFY(!box.isChecked());
    const auto warnings = script.asked_of("warning");
    QCOMPARE(warnings.size(), std::size_t(1));
    QVERIFY(warnings[0].text.contains(QStringLiteral("не совпадают")));
    QVERIFY(!card.busy());
    QVERIFY(has_plain_header(database_file()));
    QCOMPARE(config_file(*w)["db_encryption_enabled"].get<bool>(), false);
    const auto asked = script.asked_of("text");
    QCOMPARE(asked.size(), std::size_t(6));
    QCOMPARE(asked[0].title, QStringLiteral("Шифрование"));
    QCOMPARE(asked[0].text, QStringLiteral("Придумайте Мастер-пароль:\n(Если забудете, данные не восстановить!)"));
}

void TestDataManagementCard::encryption_on_then_off_with_the_setting_written()
{
    if (!DataManager::cipher_available())
        QSKIP("built without SQLCipher");
    auto w = seeded_window();
    DataManagementCard card(*w->context);
    QCheckBox box;
    ScriptedPrompter &script = w->script();
    script.answer_text(QStringLiteral("пароль 1"));
    script.answer_text(QStringLiteral("пароль 1"));
    script.answer_button(QMessageBox::Ok);
    QSignalSpy finished(&card, &DataManagementCard::encryption_finished);
    box.setChecked(true);
    card._toggle_encryption(&box);
    QVERIFY(card.busy());
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(box.isChecked());
    QVERIFY(!has_plain_header(database_file()));
    QCOMPARE(count_rows(database_file(), "activities", QStringLiteral("пароль 1")), std::int64_t(9));
    QCOMPARE(config_file(*w)["db_encryption_enabled"].get<bool>(), true);
    const auto infos = script.asked_of("information");
    QCOMPARE(infos.size(), std::size_t(1));
    QCOMPARE(infos[0].text, QStringLiteral("База данных успешно зашифрована!\nПожалуйста, перезапустите приложение."));
    // Then the program ends: the tracker thread is gone.
    QVERIFY(w->tracker_thread()->isFinished());

    // Off again (the storage still holds the key).
    script.answer_button(QMessageBox::Yes);
    script.answer_button(QMessageBox::Ok);
    box.setChecked(false);
    card._toggle_encryption(&box);
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.at(1).at(0).toBool(), true);
    QVERIFY(has_plain_header(database_file()));
    QCOMPARE(count_rows(database_file(), "activities"), std::int64_t(9));
    QCOMPARE(config_file(*w)["db_encryption_enabled"].get<bool>(), false);
    QCOMPARE(script.asked_of("information").back().text,
             QStringLiteral("Шифрование отключено.\nПожалуйста, перезапустите приложение."));
}

void TestDataManagementCard::encryption_declined_off_keeps_the_box()
{
    auto w = seeded_window();
    DataManagementCard card(*w->context);
    QCheckBox box;
    w->script().answer_button(QMessageBox::No);
    box.setChecked(false);
    card._toggle_encryption(&box);
    QVERIFY(box.isChecked());
    const auto questions = w->script().asked_of("question");
    QCOMPARE(questions.size(), std::size_t(1));
    QCOMPARE(questions[0].title, QStringLiteral("Отключение"));
    QVERIFY(!card.busy());
}

void TestDataManagementCard::encryption_names_the_copies_left_in_the_old_form()
{
    if (!DataManager::cipher_available())
        QSKIP("built without SQLCipher");
    auto w = seeded_window();
    DataManagementCard card(*w->context);
    // A plain copy the switch can rewrite and one that no form opens.
    const QDir backups(get_config_path("backups"));
    exec_sql(backups.filePath("activity_data_20240101_120000.db"),
             "CREATE TABLE archived_stats (id INTEGER); INSERT INTO archived_stats VALUES (1)");
    const QByteArray junk = QByteArray("not a database ").repeated(300);
    const QString damaged = QStringLiteral("activity_data_20220101_120000.db");
    QVERIFY(write_bytes(backups.filePath(damaged), junk));

    QCheckBox box;
    ScriptedPrompter &script = w->script();
    script.answer_text(QStringLiteral("пароль"));
    script.answer_text(QStringLiteral("пароль"));
    script.answer_button(QMessageBox::Ok);
    QSignalSpy finished(&card, &DataManagementCard::encryption_finished);
    box.setChecked(true);
    card._toggle_encryption(&box);
    QVERIFY(finished.wait(20000));

    // The switch itself succeeded and is stored.
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(box.isChecked());
    QVERIFY(!has_plain_header(database_file()));
    QCOMPARE(count_rows(database_file(), "activities", QStringLiteral("пароль")), std::int64_t(9));
    QCOMPARE(config_file(*w)["db_encryption_enabled"].get<bool>(), true);
    QCOMPARE(count_rows(backups.filePath("activity_data_20240101_120000.db"), "archived_stats",
                        QStringLiteral("пароль")),
             std::int64_t(1));
    QCOMPARE(read_bytes(backups.filePath(damaged)), junk);

    // The success box names the copy that kept its old form, and only that one.
    const auto infos = script.asked_of("information");
    QCOMPARE(infos.size(), std::size_t(1));
    QCOMPARE(infos[0].title, QStringLiteral("Успех"));
    QVERIFY2(infos[0].text.startsWith(
                 QStringLiteral("База данных успешно зашифрована!\nПожалуйста, перезапустите приложение.")),
             qPrintable(infos[0].text));
    QVERIFY2(infos[0].text.contains(damaged), qPrintable(infos[0].text));
    QVERIFY2(!infos[0].text.contains("activity_data_20240101_120000.db"), qPrintable(infos[0].text));
    QVERIFY(w->log_text().contains(QStringLiteral("Резервные копии не переведены в новое шифрование: ") + damaged));
}

void TestDataManagementCard::encryption_failure_sets_the_box_back()
{
    if (!DataManager::cipher_available())
        QSKIP("built without SQLCipher");
    auto w = seeded_window();
    DataManagementCard card(*w->context);
    // The export's file cannot be made: a folder holds its name.
    QVERIFY(QDir().mkpath(database_file() + ".tmp"));
    QCheckBox box;
    ScriptedPrompter &script = w->script();
    script.answer_text(QStringLiteral("пароль"));
    script.answer_text(QStringLiteral("пароль"));
    script.answer_button(QMessageBox::Ok);
    const RecordingShell &frame = w->shell();
    QSignalSpy finished(&card, &DataManagementCard::encryption_finished);
    box.setChecked(true);
    card._toggle_encryption(&box);
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!box.isChecked());
    QVERIFY(!card.busy());
    const auto errors = script.asked_of("critical");
    QCOMPARE(errors.size(), std::size_t(1));
    QCOMPARE(errors[0].title, QStringLiteral("Ошибка"));
    QCOMPARE(errors[0].text, QStringLiteral("Не удалось зашифровать базу данных. Проверьте логи."));
    QVERIFY(script.asked_of("information").empty());
    // Nothing changed, and the program goes on.
    QVERIFY(has_plain_header(database_file()));
    QVERIFY(!w->storage->is_encrypted());
    QCOMPARE(rows_of(*w->storage, "activities"), std::int64_t(9));
    QCOMPARE(config_file(*w)["db_encryption_enabled"].get<bool>(), false);
    QCOMPARE(frame.exits, 0);
    QVERIFY(!w->tracker_thread()->isFinished());
}

void TestDataManagementCard::start_up_follows_the_file_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("form");
    QTest::newRow("plain") << QByteArray("SQLite format 3\0", 16) << 4096 << int(DatabaseFileForm::plain);
    QTest::newRow("encrypted pages") << QByteArray(16, '\x5a') << 4096 << int(DatabaseFileForm::encrypted);
    QTest::newRow("no whole pages") << QByteArray(16, '\x5a') << 1000 << int(DatabaseFileForm::absent);
    QTest::newRow("empty") << QByteArray() << 0 << int(DatabaseFileForm::absent);
}

void TestDataManagementCard::start_up_follows_the_file()
{
    QFETCH(QByteArray, head);
    QFETCH(int, size);
    QFETCH(int, form);
    TempAppData env;
    const QString path = env.root() + QStringLiteral("/probe.db");
    QByteArray bytes = head;
    if (size > bytes.size())
        bytes += QByteArray(size - bytes.size(), '\x01');
    QVERIFY(write_bytes(path, bytes));
    QCOMPARE(int(database_file_form(path)), form);
    QCOMPARE(int(database_file_form(env.root() + QStringLiteral("/none.db"))), int(DatabaseFileForm::absent));
}

QTEST_MAIN(TestDataManagementCard)
#include "test_data_management_card.moc"
