#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class Prompter;
class QCheckBox;
class QDialogButtonBox;
class QPushButton;
class QVBoxLayout;

// The choice of projects for the timesheet export: one check box per project,
// all checked at the start, with "select all" and "clear all". It only
// collects the answer; OK with nothing checked is refused with a warning
// (through `prompter`, parented to the dialog) and the dialog stays open.
class ProjectExportDialog : public QDialog
{
    Q_OBJECT
public:
    ProjectExportDialog(const QStringList &projects, Prompter &prompter, QWidget *parent = nullptr);

    // Empty until the dialog is accepted; then the checked projects in the
    // given order (never empty).
    QStringList selected_projects;

    QList<QCheckBox *> checkboxes; // one per project, in the given order
    QVBoxLayout *scroll_layout = nullptr;
    QPushButton *btn_select_all = nullptr;
    QPushButton *btn_clear_all = nullptr;
    QDialogButtonBox *button_box = nullptr;

public Q_SLOTS:
    // The OK button.
    void accept_selection();

private:
    void set_all_checked(bool checked);

    const QStringList projects_;
    Prompter &prompter_;
};
