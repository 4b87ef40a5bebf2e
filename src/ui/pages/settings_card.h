#pragma once

#include <QFrame>

class AppContext;
class MLTrainingControls;
class QCheckBox;
class QSpinBox;

// The card "НАСТРОЙКИ" of the rules page: one control per general setting,
// each showing its stored value (clamped to its range) and writing it back
// once at each change; building the card writes nothing. What a setting
// changes elsewhere follows from the setting itself: the engine takes up the
// idle threshold, the focus button the focus length (FocusMode), the
// achievements the gamification switch, each through the settings' change
// signal. The overlay and the hotkeys are the window's (ShellActions).
//
// Its last row: the training controls (MLTrainingControls), the rules export
// and import, the deep-work button. GUI thread only.
class SettingsCard : public QFrame
{
    Q_OBJECT
public:
    explicit SettingsCard(AppContext &context, QWidget *parent = nullptr);

    MLTrainingControls *training() const { return training_; }

    // The handlers of the controls.
    void _on_idle_threshold_changed(int minutes);
    void _toggle_overlay(bool checked);
    void _on_focus_duration_changed(int minutes);
    void _on_hotkeys_toggled(bool checked);
    void _toggle_gamification(bool checked);
    void _toggle_autostart(bool checked);

Q_SIGNALS:
    void export_rules_requested();
    void import_rules_requested();
    // "Настроить Deep Work".
    void deep_work_requested();
    // After `auto_start_enabled` was written: the start with the system
    // itself (the Run entry on Windows) is the data-management card's.
    void autostart_toggled(bool checked);
    // The user clicked the encryption box (it already shows the new state);
    // the data-management card carries the change out or sets it back.
    void encryption_clicked(bool checked);

private:
    void _build_grid();
    void _build_button_row();

    AppContext &context_;
    MLTrainingControls *training_ = nullptr;

    QSpinBox *spin_idle = nullptr;
    QCheckBox *chk_notif = nullptr;
    QSpinBox *spin_notif = nullptr;
    QCheckBox *chk_overlay = nullptr;
    QSpinBox *spin_focus = nullptr;
    QCheckBox *chk_hotkeys = nullptr;
    QSpinBox *spin_urgency = nullptr;
    QCheckBox *chk_gamification = nullptr;
    QCheckBox *chk_autostart = nullptr;
    QCheckBox *chk_encrypt = nullptr;
};
