// The main window's floating overlay with its category menu, the focus
// warning banner and the global hotkeys with their four actions.
#include "ui/main_window.h"

#include "core/tracker.h"
#include "core/tracker_services.h"
#include "ui/app_context.h"
#include "ui/exit_sequence.h"
#include "ui/focus_mode.h"
#include "ui/prompter.h"
#include "ui/session_relabel.h"
#include "ui/theme.h"
#include "ui/widgets/floating_overlay.h"
#include "ui/widgets/focus_warning_window.h"
#include "utils/config_manager.h"
#include "utils/global_hotkey_manager.h"

#include <QCheckBox>
#include <QStringList>

void MainWindow::_setup_hotkey_manager()
{
    hotkey_manager_ = std::make_unique<GlobalHotkeyManager>();
    // Once for the window's life, whatever the registrations achieve: one
    // press runs its action once however often the hotkeys are set up.
    connect(hotkey_manager_.get(), &GlobalHotkeyManager::sig_toggle_tracking, this,
            &MainWindow::_hotkey_toggle_tracking);
    connect(hotkey_manager_.get(), &GlobalHotkeyManager::sig_toggle_focus, this, &MainWindow::toggle_focus_mode);
    connect(hotkey_manager_.get(), &GlobalHotkeyManager::sig_toggle_overlay, this,
            &MainWindow::_hotkey_toggle_overlay);
    connect(hotkey_manager_.get(), &GlobalHotkeyManager::sig_show_window, this, &MainWindow::showNormal);
}

void MainWindow::setup_hotkeys()
{
    hotkey_manager_->unregister_all();
    if (!config->hotkeys_enabled())
        return;
    QStringList refused;
    for (const GlobalHotkeyManager::Binding &b : GlobalHotkeyManager::tracker_hotkeys())
        if (!hotkey_manager_->register_hotkey(b.id, hotkeys::MOD_TRACKER, b.vk_code, b.signal))
            refused << QStringLiteral("Ctrl+Alt+Shift+") + QLatin1Char(b.key);
    // The settings box says "enabled" afterwards: the pane names what is missing.
    if (!refused.isEmpty())
        log_msg(QStringLiteral("⚠️ Не удалось зарегистрировать горячие клавиши: ") + refused.join(QStringLiteral(", "))
                + QStringLiteral(" (заняты другой программой или недоступны)"));
}

void MainWindow::_hotkey_toggle_tracking()
{
    if (tracker->is_tracking()) {
        stop_tracking();
        show_tray_message(QStringLiteral("Трекер"), QStringLiteral("Остановлен (Горячая клавиша)"),
                          QSystemTrayIcon::Information, 2000);
    } else {
        start_tracking();
        show_tray_message(QStringLiteral("Трекер"), QStringLiteral("Запущен (Горячая клавиша)"),
                          QSystemTrayIcon::Information, 2000);
    }
}

void MainWindow::_hotkey_toggle_overlay()
{
    const bool visible = !config->show_overlay();
    // Through the settings box when it is there, so that the hotkey, the box
    // and the setting agree; the box's handler stores the setting and shows
    // or hides the overlay.
    auto *box = findChild<QCheckBox *>(QStringLiteral("chk_overlay"));
    if (box && box->isChecked() != visible) {
        box->setChecked(visible);
        return;
    }
    // No box (or one that already shows the new state): the same two steps.
    config->set_show_overlay(visible);
    set_overlay_visible(visible);
}

void MainWindow::set_overlay_visible(bool visible)
{
    if (overlay_)
        overlay_->setVisible(visible);
}

void MainWindow::_setup_overlay()
{
    overlay_ = std::make_unique<FloatingOverlay>();
    overlay_->setWindowIcon(app_icon);
    // The pulse of the focus ring follows the one clock of the program.
    overlay_->set_time_source([this] { return context_.clock().epoch_seconds(); });
    connect(overlay_.get(), &FloatingOverlay::change_requested, this, &MainWindow::show_overlay_context_menu);
    exit_sequence->close_overlay = [this] {
        if (overlay_)
            overlay_->close();
    };
    if (config->show_overlay())
        overlay_->show();
}

void MainWindow::show_overlay_context_menu(const QPoint &pos)
{
    const std::optional<session_relabel::Choices> choices = session_relabel::choices(context_);
    if (!choices)
        return;
    // Built afresh on every click from the rules in force, in table order.
    const QStringList &categories = choices->names;
    const ColorTable &c = context_.colors();
    const QString style = QStringLiteral("QMenu { background-color: %1; color: %2; border: 1px solid %3; "
                                         "border-radius: 6px; padding: 4px; } "
                                         "QMenu::item:selected { background-color: %4; color: white; "
                                         "border-radius: 4px; }")
                              .arg(c.bg_card, c.text_main, c.border, c.accent);
    const std::optional<int> chosen =
        context_.prompter().menu(this, pos, categories, static_cast<int>(categories.indexOf(choices->current)), style);
    if (!chosen || *chosen < 0 || *chosen >= categories.size())
        return;

    const QString category = categories.at(*chosen);
    // The session may have ended while the menu was open: then nothing changed.
    const std::optional<bool> productive = session_relabel::relabel(context_, *choices, category);
    if (!productive)
        return;
    log_msg(QStringLiteral("Категория изменена через виджет на: ") + category);
    overlay_->update_data(*productive, overlay_->timer_text(), category.toUpper(), overlay_->current_focus_sec(),
                          overlay_->task_title());
}

void MainWindow::_setup_focus_warning()
{
    focus_warning_ = std::make_unique<FocusWarningWindow>();
    focus_mode->set_warning_banner(focus_warning_.get());
}
