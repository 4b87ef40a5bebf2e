// The settings card of the rules page: each control writes its key once and
// the change takes effect; building the card writes nothing.
#include "core/tracker.h"
#include "support/recording_shell.h"
#include "support/rules_page_fixture.h"
#include "support/test_files.h"
#include "ui/app_context.h"
#include "ui/focus_mode.h"
#include "ui/main_window.h"
#include "ui/pages/rules_page.h"
#include "ui/pages/settings_card.h"
#include "utils/config_manager.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

using json = nlohmann::ordered_json;

namespace {

struct Card : RulesPageWindow
{
    using RulesPageWindow::RulesPageWindow;
    SettingsCard *card() const { return page()->settings(); }
    QPushButton *focus_button() const { return header_button(QStringLiteral("btn_focus")); }
};

// The keys announced while it lives, in order.
struct Announced
{
    explicit Announced(ConfigManager &config)
        : subscription(config.change_listeners().subscribe(
              [this](const std::string &key) { keys << QString::fromStdString(key); }))
    {
    }
    QStringList keys;
    ConfigManager::ChangeListeners::Subscription subscription;
};

} // namespace

class TestSettingsCard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void control_writes_its_key_once_data();
    void control_writes_its_key_once();
    void stored_values_are_shown_in_range_data();
    void stored_values_are_shown_in_range();
    void focus_length_during_a_focus_session();
    void hotkeys_off_and_on();
    void encryption_and_deep_work_are_handed_on();
};

void TestSettingsCard::control_writes_its_key_once_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("value"); // a check box: 0 or 1
    QTest::addColumn<QString>("key");
    QTest::newRow("idle threshold") << "spin_idle" << 15 << "idle_threshold_min";
    QTest::newRow("notifications") << "chk_notif" << 0 << "notification_enabled";
    QTest::newRow("notification threshold") << "spin_notif" << 45 << "notification_minutes";
    QTest::newRow("overlay") << "chk_overlay" << 1 << "show_overlay";
    QTest::newRow("focus length") << "spin_focus" << 40 << "focus_duration_min";
    QTest::newRow("hotkeys") << "chk_hotkeys" << 0 << "hotkeys_enabled";
    QTest::newRow("urgency") << "spin_urgency" << 3 << "urgency_threshold_days";
    QTest::newRow("gamification") << "chk_gamification" << 0 << "gamification_enabled";
    QTest::newRow("autostart") << "chk_autostart" << 1 << "auto_start_enabled";
}

void TestSettingsCard::control_writes_its_key_once()
{
    QFETCH(QString, control);
    QFETCH(int, value);
    QFETCH(QString, key);
    Card c;
    QSignalSpy settings_signal(c.context.get(), &AppContext::settingChanged);
    QSignalSpy autostart(c.card(), &SettingsCard::autostart_toggled);
    Announced announced(*c.config);
    const QByteArray name = control.toLatin1();
    if (control.startsWith(QLatin1String("spin"))) {
        c.named<QSpinBox>(name.constData())->setValue(value);
    } else {
        auto *box = c.named<QCheckBox>(name.constData());
        QCOMPARE(box->isChecked(), !value); // the default is the other state
        box->click();
    }

    QCOMPARE(announced.keys, QStringList{key});
    const json stored = c.config_json()[key.toStdString()];
    QCOMPARE(stored, control.startsWith(QLatin1String("spin")) ? json(value) : json(bool(value)));
    QTRY_COMPARE(settings_signal.count(), 1);
    QCOMPARE(settings_signal.at(0).at(0).toString(), key);

    // What else the change does at once.
    RecordingShell &shell = c.shell();
    QCOMPARE(shell.overlay_visible, key == "show_overlay" ? std::vector<bool>{true} : std::vector<bool>{});
    QCOMPARE(shell.hotkey_setups, key == "hotkeys_enabled" ? 1 : 0);
    QCOMPARE(shell.log_lines.contains(QStringLiteral("Горячие клавиши отключены.")), key == "hotkeys_enabled");
    QCOMPARE(autostart.count(), key == "auto_start_enabled" ? 1 : 0);
    if (key == "idle_threshold_min")
        QCOMPARE(c.engine->idle_threshold(), 15 * 60.0);
    if (key == "focus_duration_min")
        QTRY_COMPARE(c.focus_button()->text(), QStringLiteral("🍅 Фокус 40 мин"));
    else
        QCOMPARE(c.focus_button()->text(), QStringLiteral("🍅 Фокус 25 мин"));
}

void TestSettingsCard::stored_values_are_shown_in_range_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("shown");
    QTest::newRow("idle 0") << "idle_threshold_min" << 0 << "spin_idle" << 1;
    QTest::newRow("idle at the top") << "idle_threshold_min" << 120 << "spin_idle" << 120;
    QTest::newRow("idle 500") << "idle_threshold_min" << 500 << "spin_idle" << 120;
    QTest::newRow("notifications 2") << "notification_minutes" << 2 << "spin_notif" << 5;
    QTest::newRow("notifications at the top") << "notification_minutes" << 180 << "spin_notif" << 180;
    QTest::newRow("focus 1") << "focus_duration_min" << 1 << "spin_focus" << 5;
    QTest::newRow("focus at the top") << "focus_duration_min" << 120 << "spin_focus" << 120;
    QTest::newRow("urgency 45") << "urgency_threshold_days" << 45 << "spin_urgency" << 30;
    QTest::newRow("urgency 0") << "urgency_threshold_days" << 0 << "spin_urgency" << 0;
}

void TestSettingsCard::stored_values_are_shown_in_range()
{
    QFETCH(QString, key);
    QFETCH(int, stored);
    QFETCH(QString, control);
    QFETCH(int, shown);
    QByteArray before;
    Card c([&](ConfigManager &config) {
        config.set(key.toStdString(), stored);
        config.set_show_overlay(true);
        config.set_hotkeys_enabled(false);
        before = read_bytes(config.config_path());
    });
    QCOMPARE(c.named<QSpinBox>(control.toLatin1().constData())->value(), shown);
    QVERIFY(c.named<QCheckBox>("chk_overlay")->isChecked());
    QVERIFY(!c.named<QCheckBox>("chk_hotkeys")->isChecked());
    // Shown clamped, stored as it was: building the page wrote nothing.
    QCOMPARE(read_bytes(c.config->config_path()), before);
    QCOMPARE(c.config->get(key.toStdString()), json(stored));
}

void TestSettingsCard::focus_length_during_a_focus_session()
{
    Card c;
    c.window->toggle_focus_mode();
    QVERIFY(c.engine->is_focus_mode());
    const qint64 end = c.focus_mode()->focus_end_time->usecs();
    QSignalSpy settings_signal(c.context.get(), &AppContext::settingChanged);
    c.named<QSpinBox>("spin_focus")->setValue(40);
    // Focus mode keeps the user's notification level in the settings as its
    // switch completes in the background: only the focus length counts here.
    const auto focus_length_changes = [&] {
        int n = 0;
        for (const QList<QVariant> &args : settings_signal)
            n += args.at(0).toString() == QStringLiteral("focus_duration_min");
        return n;
    };
    QTRY_COMPARE(focus_length_changes(), 1);
    QTest::qWait(100);
    QCOMPARE(focus_length_changes(), 1);
    // The running session keeps its button and its end.
    QCOMPARE(c.focus_button()->text(), QStringLiteral("Остановить фокус"));
    QCOMPARE(c.focus_mode()->focus_end_time->usecs(), end);

    // Once it ends, the button shows the new length, and the next session has it.
    c.window->toggle_focus_mode();
    QCOMPARE(c.focus_button()->text(), QStringLiteral("🍅 Фокус 40 мин"));
    c.window->toggle_focus_mode();
    QVERIFY(qAbs(LocalDateTime::now().secs_to(*c.focus_mode()->focus_end_time) - 40 * 60) < 5);
}

void TestSettingsCard::hotkeys_off_and_on()
{
    Card c;
    auto *box = c.named<QCheckBox>("chk_hotkeys");
    box->click();
    box->click();
    QCOMPARE(c.shell().hotkey_setups, 2);
    QCOMPARE(c.shell().log_lines, (QStringList{"Горячие клавиши отключены.", "Горячие клавиши включены."}));
    QCOMPARE(c.config_json()["hotkeys_enabled"], json(true));
}

void TestSettingsCard::encryption_and_deep_work_are_handed_on()
{
    Card c;
    QSignalSpy encryption(c.card(), &SettingsCard::encryption_clicked);
    QSignalSpy deep_work(c.card(), &SettingsCard::deep_work_requested);
    Announced announced(*c.config);
    c.named<QCheckBox>("chk_encrypt")->click();
    c.named<QPushButton>("btn_deep_work")->click();
    QCOMPARE(encryption.count(), 1);
    QCOMPARE(encryption.at(0).at(0).toBool(), true);
    QCOMPARE(deep_work.count(), 1);
    // Their handlers write what they decide; the card writes nothing.
    QVERIFY(announced.keys.isEmpty());
    QCOMPARE(c.named<QLabel>("lbl_urgency")->toolTip(),
             QStringLiteral("0 = только в день дедлайна\n1 = за день до дедлайна (сегодня и завтра)\n"
                            "Используется в Матрице Эйзенхауэра."));
}

QTEST_MAIN(TestSettingsCard)
#include "test_settings_card.moc"
