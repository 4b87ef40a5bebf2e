#pragma once

#include "core/task_record.h"
#include "utils/local_time.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;

// What a task form returns: every editable field of a task, as the forms
// hand it to storage. The three JSON texts are in their stored, spaced form
// ("[]" when empty); the dates are "yyyy-MM-dd HH:mm".
struct TaskFormData
{
    // Which form made it: the two list their keys in different orders.
    enum class Form
    {
        creation, // ... description, tags, checklist, start_date ...
        editing,  // ... description, checklist, tags, start_date ...
    };

    QString title;       // without surrounding white space; may be empty
    QString project;     // "" for no project
    QString keyword;     // without surrounding white space
    std::int64_t estimate_sec = 0; // whole hours, 0 .. 3 600 000
    QString description; // plain text, without surrounding white space
    QString tags;        // the checked tag keys, in the tags' fixed order
    QString checklist;   // [{"text": ..., "checked": ...}], non-ASCII as itself
    QString start_date;
    QString end_date;
    QString depends_on;  // the predecessors' ids, in the list's order
    QString priority;    // "high", "medium", "low"
    Form form = Form::creation;

    // The eleven keys, in the order of the form that made it.
    QStringList keys() const;
    // The value under a key (the estimate as a 64-bit integer); invalid for
    // any other key.
    QVariant value(const QString &key) const;
};

// "Новая задача": the form in which a task is entered (tabs "Основное" and
// "Чек-лист"), with "Отмена" and "Создать". It only collects: the caller
// runs it (through the prompter), reads get_data() and stores the task.
//
// The start and end editors open at the start of the current hour of `now`
// and one day later; a caller may set them (set_period) and the window
// title before running it. `projects` are offered after "[Без проекта]",
// `tasks` (their ids and titles) as predecessors, both in the given order.
//
// Object names of its parts are the names of their members below:
// "tabs", "inp_title", "combo_project", "inp_keyword", "spin_estimate",
// "combo_priority", "inp_desc", "chk_tag_<key>" (urgent ... routine),
// "date_start", "date_end", "combo_all_tasks", "list_active_deps",
// "inp_new_check", "list_check"; the buttons "btn_add_dependency",
// "btn_del_dependency", "btn_add_check", "btn_del_check", "btn_cancel" and
// "btn_accept" ("Создать").
class TaskDialog : public QDialog
{
    Q_OBJECT
public:
    TaskDialog(const QStringList &projects, const std::vector<TaskRecord> &tasks, const LocalDateTime &now,
               QWidget *parent = nullptr);

    // The form's contents now; validates nothing.
    TaskFormData get_data() const;

    // Sets both editors (their seconds dropped).
    void set_period(const LocalDateTime &start, const LocalDateTime &end);
    // The editors' moments, to the minute.
    LocalDateTime start() const;
    LocalDateTime end() const;

    // The predecessor and checklist buttons.
    void _add_dependency();
    void _del_dependency();
    void _add_checklist_item();
    void _del_checklist_item();
    // Appends one checklist entry, checked or not.
    void _create_list_item(const QString &text, bool is_checked);

protected:
    // The form alone, without its dates: `excluded` (the task being edited)
    // is never offered as a predecessor.
    TaskDialog(const QStringList &projects, const std::vector<TaskRecord> &tasks,
               std::optional<std::int64_t> excluded, TaskFormData::Form form, QWidget *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // An empty page for a tab of `tabs`.
    QWidget *_new_tab_page();
    // Appends a predecessor entry "🔗 <title>" carrying the id.
    void _append_dependency(std::int64_t id, const QString &title);

    TaskFormData::Form form_;
    // Every task offered as a predecessor: id -> title.
    std::map<std::int64_t, QString> task_map;

    QTabWidget *tabs = nullptr;
    QLineEdit *inp_title = nullptr;
    QComboBox *combo_project = nullptr;
    QLineEdit *inp_keyword = nullptr;
    QSpinBox *spin_estimate = nullptr;
    QComboBox *combo_priority = nullptr;
    QPlainTextEdit *inp_desc = nullptr;
    std::vector<QCheckBox *> tag_boxes; // in the tags' fixed order
    QDateTimeEdit *date_start = nullptr;
    QDateTimeEdit *date_end = nullptr;
    QComboBox *combo_all_tasks = nullptr;
    QListWidget *list_active_deps = nullptr;
    QLineEdit *inp_new_check = nullptr;
    QListWidget *list_check = nullptr;
    QPushButton *btn_cancel = nullptr;
    QPushButton *btn_accept = nullptr;

private:
    void _build(const QStringList &projects, const std::vector<TaskRecord> &tasks,
                std::optional<std::int64_t> excluded);
    QWidget *_build_main_tab(const QStringList &projects, const std::vector<TaskRecord> &tasks,
                             std::optional<std::int64_t> excluded);
    void _add_estimate_and_priority(QVBoxLayout *column, QWidget *content);
    void _add_tag_boxes(QVBoxLayout *column, QWidget *content);
    void _add_dependency_fields(QVBoxLayout *column, QWidget *content, const std::vector<TaskRecord> &tasks,
                                std::optional<std::int64_t> excluded);
    QWidget *_build_checklist_tab();
};
