#include "ui/pages/rules_page.h"

#include "ui/pages/ml_training.h"
#include "ui/pages/rules_editor.h"
#include "ui/pages/settings_card.h"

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

    // Place of the data-management card ("УПРАВЛЕНИЕ ДАННЫМИ": retention,
    // manual deletion; it also handles SettingsCard::autostart_toggled and
    // SettingsCard::encryption_clicked), then of the local API card
    // ("LOCALHOST API"); the deep-work dialog answers
    // SettingsCard::deep_work_requested.

    layout->addStretch();

    editor_->refresh_rules_table();
    settings_->training()->update_ml_info();
}

void RulesPage::on_page_selected()
{
    settings_->training()->update_ml_info();
}

bool RulesPage::finish_training_before_exit(int wait_ms)
{
    return settings_->training()->finish_before_exit(wait_ms);
}
