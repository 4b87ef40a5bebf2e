#pragma once

#include "ui/pages/page.h"

class DataManagementCard;
class LocalApiCard;
class RulesEditor;
class SettingsCard;

// The rules and settings page (page 3): a column of cards, top to bottom the
// rules table and the editor (RulesEditor), the settings card with the
// training of the learnt classifier (SettingsCard), the data-management card
// and the local API card.
class RulesPage : public Page
{
    Q_OBJECT
public:
    explicit RulesPage(AppContext &context, QWidget *parent = nullptr);

    // Opening the page from the sidebar refreshes the training line.
    void on_page_selected() override;

    RulesEditor *editor() const { return editor_; }
    SettingsCard *settings() const { return settings_; }
    DataManagementCard *data_management() const { return data_; }
    LocalApiCard *local_api() const { return api_; }

    // The exit: waits up to `wait_ms` for a running training and handles its
    // end; true when none runs.
    bool finish_training_before_exit(int wait_ms);

private:
    RulesEditor *editor_ = nullptr;
    SettingsCard *settings_ = nullptr;
    DataManagementCard *data_ = nullptr;
    LocalApiCard *api_ = nullptr;
};
