#pragma once

#include "ui/pages/page.h"

#include <QStringList>

class QFrame;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

// The projects page (page 4): the table of the projects of the setting
// `projects` (name, keywords, budget in hours), an editor that saves a
// project under the typed name (replacing one of that name in its place) or
// deletes the project of that name, and for a clicked project its last 30
// days: time spent, use of the budget and the top applications.
//
// The engine reads `projects` afresh at each new session, so an edit is told
// to no one. The table follows the setting (settingChanged "projects"), so a
// keyword learnt in the journal shows at once; the details card changes only
// when a row is clicked or the look changes. GUI thread only.
class ProjectsPage : public Page
{
    Q_OBJECT
public:
    explicit ProjectsPage(AppContext &context, QWidget *parent = nullptr);

    // Redraws the details in the new colours (a row is current and the page
    // shows), or sets the label's base style again.
    void update_colors(const ColorTable &colors) override;

    // --- The page's widgets (object names as the members) ----------------------
    QTableWidget *projects_table = nullptr;
    QLineEdit *input_proj_name = nullptr;
    QLineEdit *input_proj_keywords = nullptr;
    QSpinBox *input_proj_budget = nullptr;
    QFrame *card_proj_stats = nullptr;
    QLabel *lbl_proj_details = nullptr;

    // The base style and the first text of the details label.
    static QString details_base_style(const ColorTable &colors);
    static const QString DETAILS_HINT;

public Q_SLOTS:
    // Refills the table from the setting, in stored order.
    void refresh_projects_table();
    // Copies the current row into the editor and shows its details.
    void on_project_selected();
    void save_project();
    void delete_project();

private:
    QFrame *build_table_card();
    QFrame *build_editor_card();
    QFrame *build_details_card();
    // The stored budget of the project shown in `row` at the last refresh.
    int stored_budget_of_row(int row) const;

    // The names the rows showed at the last refresh, by row.
    QStringList shown_names_;
};
