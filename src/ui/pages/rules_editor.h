#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class AppContext;
struct ColorTable;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QTextEdit;

// The first two cards of the rules page: the table of the classifier's rules
// ("ПРАВИЛА") and the editor under it ("РЕДАКТОР"), with the export and the
// import of the whole rule table. Rules change only through the classifier's
// operations, which write rules.json; a rename also renames the category in
// the history and the settings (core/category_rename.h).
//
// The editor either makes a new rule or edits the rule whose row was last
// clicked (`current_editing_rule`); a completed save or delete, "Очистить"
// and a successful import return it to a new rule. GUI thread only.
class RulesEditor : public QWidget
{
    Q_OBJECT
public:
    explicit RulesEditor(AppContext &context, QWidget *parent = nullptr);

    // The rule the next save replaces (and renames, when the name changed).
    const std::optional<QString> &current_editing_rule() const { return _current_editing_rule; }

    // Refills the table from the rules in force.
    void refresh_rules_table();
    // Loads the clicked row into the editor (a click only, not the keyboard).
    void on_rule_selected();
    void save_rule_from_ui();
    void delete_rule_from_ui();
    void clear_rule_inputs();
    // The whole rule table to a JSON file and back.
    void export_rules();
    void import_rules();

private:
    QWidget *_build_table_card();
    QWidget *_build_editor_card();
    void _on_example_chosen(int index);
    QWidget *_dialog_parent() const;
    // The marks of the table in the look `colors`.
    void _colour_marks(const ColorTable &colors);

    AppContext &context_;
    std::optional<QString> _current_editing_rule;

    QTableWidget *rules_table = nullptr;
    QLineEdit *input_cat_name = nullptr;
    QLineEdit *input_keywords = nullptr;
    QLineEdit *input_apps = nullptr;
    QCheckBox *chk_productive = nullptr;
    QTextEdit *input_regex = nullptr;
    QComboBox *combo_regex_examples = nullptr;
};
