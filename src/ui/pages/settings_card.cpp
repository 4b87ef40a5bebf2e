#include "ui/pages/settings_card.h"

#include "ui/app_context.h"
#include "ui/pages/card.h"
#include "ui/pages/ml_training.h"
#include "ui/shell_actions.h"
#include "utils/config_manager.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int SPIN_WIDTH = 100;

// A spin box with its range first, then its stored value: the range clamps
// what is shown, and no handler is connected yet, so nothing is written.
QSpinBox *spin(QWidget *parent, const char *name, int minimum, int maximum, int value)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setFixedWidth(SPIN_WIDTH);
    return box;
}

QCheckBox *check(QWidget *parent, const char *name, const QString &text, bool checked)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    return box;
}

} // namespace

SettingsCard::SettingsCard(AppContext &context, QWidget *parent) : QFrame(parent), context_(context)
{
    style_as_card(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 20);
    layout->setSpacing(15);
    layout->addWidget(make_card_title(QStringLiteral("НАСТРОЙКИ"), this));
    _build_grid();
    _build_button_row();
}

void SettingsCard::_build_grid()
{
    ConfigManager &config = context_.config();
    auto *grid = new QGridLayout();
    grid->setSpacing(15);
    static_cast<QVBoxLayout *>(layout())->addLayout(grid);

    // Row 0: the threshold beside its label, over the first two columns
    // (which the check boxes below make wide).
    auto *idle_row = new QHBoxLayout();
    idle_row->setSpacing(15);
    idle_row->addWidget(new QLabel(QStringLiteral("Порог простоя (мин):"), this));
    spin_idle = spin(this, "spin_idle", 1, 120, config.idle_threshold_min());
    idle_row->addWidget(spin_idle);
    idle_row->addStretch();
    grid->addLayout(idle_row, 0, 0, 1, 2);
    connect(spin_idle, &QSpinBox::valueChanged, this, &SettingsCard::_on_idle_threshold_changed);

    // Row 1.
    chk_notif = check(this, "chk_notif", QStringLiteral("Уведомлять о непродуктивности"), config.notification_enabled());
    grid->addWidget(chk_notif, 1, 0, 1, 2);
    connect(chk_notif, &QCheckBox::toggled, this,
            [this](bool checked) { context_.config().set_notification_enabled(checked); });
    grid->addWidget(new QLabel(QStringLiteral("Порог (мин подряд):"), this), 1, 2);
    spin_notif = spin(this, "spin_notif", 5, 180, config.notification_minutes());
    grid->addWidget(spin_notif, 1, 3);
    connect(spin_notif, &QSpinBox::valueChanged, this,
            [this](int minutes) { context_.config().set_notification_minutes(minutes); });

    // Row 2.
    chk_overlay = check(this, "chk_overlay", QStringLiteral("Показывать плавающий виджет"), config.show_overlay());
    grid->addWidget(chk_overlay, 2, 0, 1, 2);
    connect(chk_overlay, &QCheckBox::toggled, this, &SettingsCard::_toggle_overlay);
    grid->addWidget(new QLabel(QStringLiteral("Время фокуса (мин):"), this), 2, 2);
    spin_focus = spin(this, "spin_focus", 5, 120, config.focus_duration_min());
    grid->addWidget(spin_focus, 2, 3);
    connect(spin_focus, &QSpinBox::valueChanged, this, &SettingsCard::_on_focus_duration_changed);

    // Row 3.
    chk_hotkeys = check(this, "chk_hotkeys", QStringLiteral("Глобальные горячие клавиши (Ctrl+Alt+Shift + T/F/O/W)"),
                        config.hotkeys_enabled());
    grid->addWidget(chk_hotkeys, 3, 0, 1, 2);
    connect(chk_hotkeys, &QCheckBox::toggled, this, &SettingsCard::_on_hotkeys_toggled);
    auto *lbl_urgency = new QLabel(QStringLiteral("Считать задачу 'Срочной' за (дней):"), this);
    lbl_urgency->setObjectName(QStringLiteral("lbl_urgency"));
    lbl_urgency->setToolTip(QStringLiteral("0 = только в день дедлайна\n"
                                           "1 = за день до дедлайна (сегодня и завтра)\n"
                                           "Используется в Матрице Эйзенхауэра."));
    grid->addWidget(lbl_urgency, 3, 2);
    spin_urgency = spin(this, "spin_urgency", 0, 30, config.urgency_threshold_days());
    grid->addWidget(spin_urgency, 3, 3);
    connect(spin_urgency, &QSpinBox::valueChanged, this,
            [this](int days) { context_.config().set_urgency_threshold_days(days); });

    // Row 4.
    chk_gamification = check(this, "chk_gamification", QStringLiteral("Геймификация (Ачивки и Стрики)"),
                             config.gamification_enabled());
    grid->addWidget(chk_gamification, 4, 0, 1, 2);
    connect(chk_gamification, &QCheckBox::toggled, this, &SettingsCard::_toggle_gamification);
    chk_autostart = check(this, "chk_autostart", QStringLiteral("Запускать вместе с Windows"), config.auto_start_enabled());
    grid->addWidget(chk_autostart, 4, 2, 1, 2);
    connect(chk_autostart, &QCheckBox::toggled, this, &SettingsCard::_toggle_autostart);

    // Row 5.
    chk_encrypt = check(this, "chk_encrypt", QStringLiteral("Шифрование базы данных (AES-256)"),
                        config.db_encryption_enabled());
    grid->addWidget(chk_encrypt, 5, 0, 1, 2);
    // The user's click, not a change of the state: the handler may set the
    // box back without being called again.
    connect(chk_encrypt, &QCheckBox::clicked, this, &SettingsCard::encryption_clicked);

    // Packed to the left: the room beyond the last column stays empty.
    grid->setColumnStretch(4, 1);
}

void SettingsCard::_build_button_row()
{
    auto *row = new QHBoxLayout();
    static_cast<QVBoxLayout *>(layout())->addLayout(row);

    training_ = new MLTrainingControls(context_, this);
    row->addWidget(training_->button());
    row->addWidget(training_->info_label());
    row->addWidget(training_->progress_bar());

    auto *btn_export_rules = new QPushButton(QStringLiteral("Экспорт правил"), this);
    btn_export_rules->setCursor(Qt::PointingHandCursor);
    connect(btn_export_rules, &QPushButton::clicked, this, &SettingsCard::export_rules_requested);
    auto *btn_import_rules = new QPushButton(QStringLiteral("Импорт правил"), this);
    btn_import_rules->setCursor(Qt::PointingHandCursor);
    connect(btn_import_rules, &QPushButton::clicked, this, &SettingsCard::import_rules_requested);
    auto *btn_deep_work = new QPushButton(QStringLiteral("Настроить Deep Work"), this);
    btn_deep_work->setObjectName(QStringLiteral("btn_deep_work"));
    btn_deep_work->setCursor(Qt::PointingHandCursor);
    connect(btn_deep_work, &QPushButton::clicked, this, &SettingsCard::deep_work_requested);
    row->addWidget(btn_export_rules);
    row->addWidget(btn_import_rules);
    row->addWidget(btn_deep_work);
    row->addStretch();
}

void SettingsCard::_on_idle_threshold_changed(int minutes)
{
    // The engine follows the setting from the moment it is written.
    context_.config().set_idle_threshold_min(minutes);
}

void SettingsCard::_toggle_overlay(bool checked)
{
    context_.config().set_show_overlay(checked);
    context_.shell().set_overlay_visible(checked);
}

void SettingsCard::_on_focus_duration_changed(int minutes)
{
    // The focus button shows the new length unless a session runs (FocusMode
    // follows the setting); a running session keeps its end.
    context_.config().set_focus_duration_min(minutes);
}

void SettingsCard::_on_hotkeys_toggled(bool checked)
{
    context_.config().set_hotkeys_enabled(checked);
    context_.shell().setup_hotkeys();
    context_.shell().log_msg(checked ? QStringLiteral("Горячие клавиши включены.")
                                     : QStringLiteral("Горячие клавиши отключены."));
}

void SettingsCard::_toggle_gamification(bool checked)
{
    // The badges and the rank follow the setting.
    context_.config().set_gamification_enabled(checked);
}

void SettingsCard::_toggle_autostart(bool checked)
{
    context_.config().set_auto_start_enabled(checked);
    Q_EMIT autostart_toggled(checked);
}
