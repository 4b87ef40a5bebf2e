// The main window's floating overlay with its category menu and the global
// hotkeys with their four actions, over the fake platform backend and the
// real engine.
#include "core/classifier.h"
#include "core/tracker.h"
#include "support/log_capture.h"
#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "ui/app_context.h"
#include "ui/exit_sequence.h"
#include "ui/main_window.h"
#include "ui/widgets/floating_overlay.h"
#include "ui/widgets/focus_warning_window.h"
#include "utils/config_manager.h"
#include "utils/global_hotkey_manager.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>

#include <limits>

namespace {

constexpr unsigned MASK = hotkeys::MOD_TRACKER;

ShellWindow::Options with(std::function<void(ConfigManager &)> configure, bool classifier = false)
{
    ShellWindow::Options o;
    o.configure = std::move(configure);
    o.real_classifier = classifier;
    return o;
}

// Presses the combination on the fake backend and lets the queued press arrive.
bool press(ShellWindow &w, char key)
{
    if (!w.fakes.platform->press_hotkey(MASK, static_cast<unsigned>(key)))
        return false;
    QCoreApplication::processEvents();
    return true;
}

std::vector<int> registered_ids(ShellWindow &w)
{
    std::vector<int> ids;
    for (const auto &r : w.fakes.platform->registered_hotkeys())
        ids.push_back(r.id);
    return ids;
}

// A running session in category `category` (classified as such, with that
// productive mark), tracked by the real engine.
void run_session(ShellWindow &w, const QString &category, bool productive)
{
    w.fakes.classifier.by_app.insert(QStringLiteral("code.exe"), {category, 0.9, productive, {}, {}});
    w.fakes.show("code.exe", "main.cpp - editor", 4242);
    w.window->start_tracking();
    w.engine->check_window_change();
    QVERIFY(w.engine->current_session());
}

void right_click(FloatingOverlay &overlay, QPoint global)
{
    const QPointF local = overlay.mapFromGlobal(QPointF(global));
    QMouseEvent event(QEvent::MouseButtonPress, local, local, QPointF(global), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&overlay, &event);
}

QString dot(FloatingOverlay &overlay)
{
    const QImage img = overlay.grab().toImage();
    return img.pixelColor(18, img.height() / 2).name();
}

// A prompter whose menu runs `meanwhile` (what happens while the user looks)
// before it answers `answer`.
class SlowMenuPrompter final : public Prompter
{
public:
    SlowMenuPrompter(std::function<void()> meanwhile, int answer) : meanwhile_(std::move(meanwhile)), answer_(answer) {}
    std::optional<int> menu(QWidget *, const QPoint &, const QStringList &, int, const QString &,
                            const QList<int> &) override
    {
        meanwhile_();
        return answer_;
    }

private:
    std::function<void()> meanwhile_;
    int answer_;
};

} // namespace

class TestOverlayAndHotkeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hotkeys_follow_the_setting();
    void refused_combination_is_named_while_the_others_work();
    void tracking_and_focus_hotkeys();
    void overlay_hotkey_data();
    void overlay_hotkey();
    void window_hotkey_brings_the_window_back();
    void overlay_at_start_follows_the_setting();
    void menu_lists_the_rules_and_relabels_the_session();
    void no_menu_without_a_session();
    void session_ending_while_the_menu_is_open_changes_nothing();
    void exit_releases_the_hotkeys_and_closes_the_overlay();
};

void TestOverlayAndHotkeys::hotkeys_follow_the_setting()
{
    ShellWindow w(with([](ConfigManager &c) { c.set_hotkeys_enabled(false); }));
    MainWindow &win = *w.window;
    QVERIFY(registered_ids(w).empty());
    QVERIFY(!press(w, 'T'));

    w.config->set_hotkeys_enabled(true);
    win.setup_hotkeys();
    QCOMPARE(registered_ids(w), (std::vector<int>{1, 2, 3, 4}));
    w.config->set_hotkeys_enabled(false);
    win.setup_hotkeys();
    QVERIFY(registered_ids(w).empty());
    w.config->set_hotkeys_enabled(true);
    win.setup_hotkeys();
    win.setup_hotkeys(); // twice: still one registration and one action per press
    QCOMPARE(registered_ids(w), (std::vector<int>{1, 2, 3, 4}));

    QVERIFY(press(w, 'T'));
    QVERIFY(w.engine->is_tracking());
    QCOMPARE(w.log_lines().count(QStringLiteral("Трекинг запущен.")), 1);
    QCOMPARE(w.balloons.size(), std::size_t(1));
    // Nothing on the pane about refused keys: all four were taken.
    QVERIFY(!w.log_text().contains(QStringLiteral("Не удалось")));
}

void TestOverlayAndHotkeys::refused_combination_is_named_while_the_others_work()
{
    LogCapture log;
    ShellWindow w(with([](ConfigManager &) {}));
    // Another program takes O; the settings box is ticked again.
    w.fakes.platform->hold_hotkey_elsewhere(MASK, 'O');
    log.clear();
    w.window->setup_hotkeys();
    QCOMPARE(registered_ids(w), (std::vector<int>{1, 2, 4}));
    QCOMPARE(log.matching(QStringLiteral("Hotkey ID")),
             QStringList{QStringLiteral("WARNING | Не удалось зарегистрировать Hotkey ID: 3")});
    // The pane tells which one is missing.
    QCOMPARE(w.log_lines().last(),
             QStringLiteral("⚠️ Не удалось зарегистрировать горячие клавиши: Ctrl+Alt+Shift+O (заняты другой "
                            "программой или недоступны)"));

    QVERIFY(!press(w, 'O'));
    QVERIFY(!w.overlay()->isVisible());
    QVERIFY(press(w, 'T'));
    QVERIFY(w.engine->is_tracking());
    QVERIFY(press(w, 'F'));
    QVERIFY(w.engine->is_focus_mode());
    w.window->hide();
    QVERIFY(press(w, 'W'));
    QVERIFY(w.window->isVisible());
}

void TestOverlayAndHotkeys::tracking_and_focus_hotkeys()
{
    ShellWindow w;
    QPushButton *focus = w.header_button("btn_focus");

    QVERIFY(press(w, 'T'));
    QVERIFY(w.engine->is_tracking());
    QVERIFY(!w.header_button("btn_primary")->isEnabled());
    QVERIFY(press(w, 'T'));
    QVERIFY(!w.engine->is_tracking());
    QCOMPARE(w.balloons.size(), std::size_t(2));
    QCOMPARE(w.balloons[0].title, QStringLiteral("Трекер"));
    QCOMPARE(w.balloons[0].text, QStringLiteral("Запущен (Горячая клавиша)"));
    QCOMPARE(w.balloons[1].text, QStringLiteral("Остановлен (Горячая клавиша)"));
    for (const auto &b : w.balloons) {
        QCOMPARE(b.icon, QSystemTrayIcon::Information);
        QCOMPARE(b.msecs, 2000);
    }

    // F as the focus button: tracking first, then the session; again ends it.
    QVERIFY(press(w, 'F'));
    QVERIFY(w.engine->is_focus_mode());
    QVERIFY(w.engine->is_tracking());
    QCOMPARE(focus->text(), QStringLiteral("Остановить фокус"));
    QVERIFY(press(w, 'F'));
    QVERIFY(!w.engine->is_focus_mode());
    QCOMPARE(focus->text(), QStringLiteral("🍅 Фокус 25 мин"));
    QCOMPARE(w.log_lines().last(), QStringLiteral("Фокус-сессия прервана пользователем."));

    // T during a focus session: the session ends before tracking stops.
    QVERIFY(press(w, 'F'));
    QVERIFY(press(w, 'T'));
    QVERIFY(!w.engine->is_focus_mode());
    QVERIFY(!w.engine->is_tracking());
    QCOMPARE(w.balloons.back().text, QStringLiteral("Остановлен (Горячая клавиша)"));
}

void TestOverlayAndHotkeys::overlay_hotkey_data()
{
    QTest::addColumn<bool>("settings_box");
    QTest::newRow("through the settings box") << true;
    QTest::newRow("without the box") << false;
}

void TestOverlayAndHotkeys::overlay_hotkey()
{
    QFETCH(bool, settings_box);
    ShellWindow w;
    QCheckBox *box = nullptr;
    int box_toggles = 0;
    if (settings_box) {
        // As the settings card wires it: the box stores the setting and shows the overlay.
        box = new QCheckBox(QStringLiteral("Показывать плавающий виджет"), w.window.get());
        box->setObjectName(QStringLiteral("chk_overlay"));
        box->setChecked(w.config->show_overlay());
        QObject::connect(box, &QCheckBox::toggled, w.window.get(), [&](bool checked) {
            ++box_toggles;
            w.config->set_show_overlay(checked);
            w.context->shell().set_overlay_visible(checked);
        });
    }
    FloatingOverlay *overlay = w.overlay();
    QVERIFY(!overlay->isVisible());

    QVERIFY(press(w, 'O'));
    QVERIFY(overlay->isVisible());
    QVERIFY(w.config->show_overlay());
    if (box) {
        QVERIFY(box->isChecked());
        QCOMPARE(box_toggles, 1);
    }
    // Stored in the file, as the box would store it.
    ConfigManager reread;
    QVERIFY(reread.show_overlay());

    QVERIFY(press(w, 'O'));
    QVERIFY(!overlay->isVisible());
    QVERIFY(!w.config->show_overlay());
    if (box) {
        QVERIFY(!box->isChecked());
        QCOMPARE(box_toggles, 2);
    }
}

void TestOverlayAndHotkeys::window_hotkey_brings_the_window_back()
{
    ShellWindow w;
    MainWindow &win = *w.window;
    win.hide();
    QVERIFY(press(w, 'W'));
    QVERIFY(win.isVisible());
    QCOMPARE(win.windowState(), Qt::WindowNoState);

    win.showMaximized();
    QVERIFY(win.isMaximized());
    QVERIFY(press(w, 'W'));
    QVERIFY(!win.isMaximized());
    QVERIFY(win.isVisible());

    win.showMinimized();
    QVERIFY(press(w, 'W'));
    QVERIFY(!win.isMinimized());
}

void TestOverlayAndHotkeys::overlay_at_start_follows_the_setting()
{
    {
        ShellWindow w(with([](ConfigManager &c) { c.set_show_overlay(true); }));
        FloatingOverlay *overlay = w.overlay();
        QVERIFY(overlay);
        QVERIFY(overlay->isVisible());
        // A window of its own, not a child of the main window.
        QVERIFY(overlay->isWindow());
        QVERIFY(!overlay->parentWidget());
        QCOMPARE(overlay->size(), QSize(130, 40));
        // The banner exists hidden until focus mode wants it.
        QVERIFY(w.focus_warning());
        QVERIFY(!w.focus_warning()->isVisible());
        QVERIFY(!w.focus_warning()->parentWidget());
    }
    ShellWindow w;
    QVERIFY(!w.overlay()->isVisible());
}

void TestOverlayAndHotkeys::menu_lists_the_rules_and_relabels_the_session()
{
    ShellWindow w(with([](ConfigManager &c) { c.set_show_overlay(true); }, true));
    ScriptedPrompter &script = w.script();
    FloatingOverlay *overlay = w.overlay();
    run_session(w, QStringLiteral("разработка"), true);
    overlay->update_data(true, QStringLiteral("12:34"), QStringLiteral("РАЗРАБОТКА"), 900,
                         QStringLiteral("Квартальный отчёт"));
    QCOMPARE(dot(*overlay), QStringLiteral("#10b981"));

    // A rule added since the last click shows at once, in table order.
    QVERIFY(w.classifier->add_custom_rule(QStringLiteral("ютуб"), QStringLiteral("youtube"), QString(), false));
    const QStringList names = w.classifier->category_patterns()->names();
    QCOMPARE(names.last(), QStringLiteral("ютуб"));

    script.answer_menu(static_cast<int>(names.indexOf(QStringLiteral("видео_развлечения"))));
    right_click(*overlay, {640, 410});
    const auto menus = script.asked_of(QStringLiteral("menu"));
    QCOMPARE(menus.size(), std::size_t(1));
    QCOMPARE(menus[0].choices, names);
    QCOMPARE(menus[0].current, static_cast<int>(names.indexOf(QStringLiteral("разработка"))));
    QCOMPARE(menus[0].parent, w.window.get());

    // The real session is relabelled, the pill recoloured at once; the timer,
    // the focus and the task stay.
    const auto session = w.engine->current_session();
    QVERIFY(session);
    QCOMPARE(session->category, QStringLiteral("видео_развлечения"));
    QVERIFY(!session->productive);
    QCOMPARE(session->classifier, QStringLiteral("Ручная коррекция"));
    QCOMPARE(w.log_lines().last(), QStringLiteral("Категория изменена через виджет на: видео_развлечения"));
    QCOMPARE(dot(*overlay), QStringLiteral("#ef4444"));
    QCOMPARE(overlay->timer_text(), QStringLiteral("12:34"));
    QCOMPARE(overlay->current_focus_sec(), 900.0);
    QCOMPARE(overlay->task_title(), QStringLiteral("Квартальный отчёт"));
    QVERIFY(overlay->toolTip().contains(QStringLiteral("Категория: ВИДЕО_РАЗВЛЕЧЕНИЯ")));

    // The new rule has no productive mark set: the session turns unproductive;
    // the bold entry follows the session's category.
    script.answer_menu(static_cast<int>(names.size() - 1));
    right_click(*overlay, {640, 410});
    QCOMPARE(script.asked_of(QStringLiteral("menu"))[1].current,
             static_cast<int>(names.indexOf(QStringLiteral("видео_развлечения"))));
    QCOMPARE(w.engine->current_session()->category, QStringLiteral("ютуб"));

    // Back to a productive rule: green again. Closing the menu changes nothing.
    script.answer_menu(static_cast<int>(names.indexOf(QStringLiteral("чтение"))));
    right_click(*overlay, {640, 410});
    QVERIFY(w.engine->current_session()->productive);
    QCOMPARE(dot(*overlay), QStringLiteral("#10b981"));
    const QStringList lines = w.log_lines();
    script.answer_menu(std::nullopt);
    right_click(*overlay, {640, 410});
    QCOMPARE(w.engine->current_session()->category, QStringLiteral("чтение"));
    QCOMPARE(w.log_lines(), lines);
    QVERIFY(script.unanswered.isEmpty());
}

void TestOverlayAndHotkeys::no_menu_without_a_session()
{
    ShellWindow w(with([](ConfigManager &c) { c.set_show_overlay(true); }, true));
    ScriptedPrompter &script = w.script();
    right_click(*w.overlay(), {100, 100});
    // Tracking while the probe finds no window record: still no session,
    // whenever the tracker thread's passes run (one is run here).
    w.fakes.platform->fail_next_reads(std::numeric_limits<int>::max());
    w.window->start_tracking();
    w.engine->check_window_change();
    QVERIFY(!w.engine->current_session());
    right_click(*w.overlay(), {100, 100});
    QVERIFY(script.asked.empty());
}

void TestOverlayAndHotkeys::session_ending_while_the_menu_is_open_changes_nothing()
{
    ShellWindow w(with([](ConfigManager &c) { c.set_show_overlay(true); }, true));
    run_session(w, QStringLiteral("разработка"), true);
    FloatingOverlay *overlay = w.overlay();
    overlay->update_data(true, QStringLiteral("00:42"), QStringLiteral("РАЗРАБОТКА"));
    const QString tooltip = overlay->toolTip();
    const QStringList names = w.classifier->category_patterns()->names();
    // While the menu is open tracking stops (the REST API, a screen lock, ...).
    w.context->set_prompter(std::make_unique<SlowMenuPrompter>(
        [&] { w.window->stop_tracking(); }, static_cast<int>(names.indexOf(QStringLiteral("игры")))));
    const QStringList before = w.log_lines();

    right_click(*overlay, {300, 300});
    QVERIFY(!w.engine->current_session());
    // Only the stop is logged; the pill keeps its colour and tooltip.
    QCOMPARE(w.log_lines(), before + QStringList{QStringLiteral("Трекинг остановлен.")});
    QCOMPARE(dot(*overlay), QStringLiteral("#10b981"));
    QCOMPARE(overlay->toolTip(), tooltip);
    QVERIFY(overlay->is_productive());
}

void TestOverlayAndHotkeys::exit_releases_the_hotkeys_and_closes_the_overlay()
{
    ShellWindow w(with([](ConfigManager &c) { c.set_show_overlay(true); }));
    QCOMPARE(registered_ids(w).size(), std::size_t(4));
    QVERIFY(w.overlay()->isVisible());
    w.window->on_tray_exit();
    QVERIFY(registered_ids(w).empty());
    QVERIFY(!w.overlay()->isVisible());
    // The overlay's setting is the user's: the exit leaves it.
    QVERIFY(w.config->show_overlay());
}

QTEST_MAIN(TestOverlayAndHotkeys)
#include "test_overlay_and_hotkeys.moc"
