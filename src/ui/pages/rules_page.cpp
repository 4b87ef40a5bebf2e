#include "ui/pages/rules_page.h"

#include "ui/dialogs/deep_work_dialog.h"

#include "ui/pages/data_management_card.h"
#include "ui/pages/local_api_card.h"
#include "ui/pages/ml_training.h"
#include "ui/pages/rules_editor.h"
#include "ui/pages/settings_card.h"

#include <QCheckBox>
#include <QVBoxLayout>

RulesPage::RulesPage(AppContext &context, QWidget *parent) : Page(context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(25, 25, 25, 25);

    // The rules table card and the editor card.
    editor_ = new RulesEditor(context, this);
    layout->addWidget(editor_);

    // The settings card; its last row holds the training, the rules export
    // and import and the deep-work button.
    settings_ = new SettingsCard(context, this);
    connect(settings_, &SettingsCard::export_rules_requested, editor_, &RulesEditor::export_rules);
    connect(settings_, &SettingsCard::import_rules_requested, editor_, &RulesEditor::import_rules);
    layout->addWidget(settings_);

    // The data-management card: retention and manual deletion, and the
    // effects of the settings card's autostart and encryption boxes.
    data_ = new DataManagementCard(context, this);
    connect(settings_, &SettingsCard::autostart_toggled, data_, &DataManagementCard::_toggle_autostart);
    if (auto *chk_encrypt = settings_->findChild<QCheckBox *>(QStringLiteral("chk_encrypt")))
        connect(settings_, &SettingsCard::encryption_clicked, data_,
                [this, chk_encrypt] { data_->_toggle_encryption(chk_encrypt); });
    layout->addWidget(data_);

    // The local API card.
    api_ = new LocalApiCard(context, this);
    layout->addWidget(api_);

    // "Настроить Deep Work" opens the deep-work dialog.
    connect(settings_, &SettingsCard::deep_work_requested, this, [this] { show_deep_work_settings(this->context()); });

    layout->addStretch();

    editor_->refresh_rules_table();
    settings_->training()->refresh_ml_info();
}

void RulesPage::on_page_selected()
{
    settings_->training()->refresh_ml_info();
}

bool RulesPage::finish_training_before_exit(int wait_ms)
{
    return settings_->training()->finish_before_exit(wait_ms);
}
