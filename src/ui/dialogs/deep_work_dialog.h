#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class AppContext;
class QListWidget;
struct ColorTable;
class QPushButton;

// "Настройка Глубокой работы (Deep Work)": two lists in which the user picks
// the categories and the projects whose sessions count as deep work. It only
// collects the choice; show_deep_work_settings stores it.
//
// Both lists show their names sorted by code point; the entries whose names
// are in `chosen_categories` / `chosen_projects` (compared exactly) start
// selected, and names no longer offered are simply not shown.
class DeepWorkDialog : public QDialog
{
    Q_OBJECT
public:
    DeepWorkDialog(const QStringList &categories, const QStringList &projects,
                   const QStringList &chosen_categories, const QStringList &chosen_projects,
                   const ColorTable &colors, QWidget *parent = nullptr);

    // The selected entries, in the lists' display order.
    QStringList selected_categories() const;
    QStringList selected_projects() const;

    QListWidget *category_list = nullptr;
    QListWidget *project_list = nullptr;
    QPushButton *btn_save = nullptr; // accepts the dialog
};

// The tooltip of the dashboard's deep-work card for the stored lists.
QString deep_work_tooltip(const QStringList &categories, const QStringList &projects);

// "Настроить Deep Work": offers the rules' categories and the projects, and
// on "Сохранить" stores both lists (display order), logs it and leaves the
// tooltip to the dashboard, which follows the two settings. Closing the
// dialog otherwise stores nothing.
void show_deep_work_settings(AppContext &context);
