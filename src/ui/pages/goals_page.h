#pragma once

#include "ui/pages/page.h"

#include <QList>

class CategoryLimitAlerts;
class QCheckBox;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QSpinBox;
class QTableWidget;
class QTimeEdit;

// The goals page (page 2): the daily goal of productive hours per weekday and
// the time limits per category.
//
// The goals card writes `daily_goals` (all seven values) at every change of a
// day box or an hours box; the dashboard follows the setting and redraws its
// selected period, so its goal ring follows at once. Building the page writes
// nothing. The limits
// card lists `category_limits` in stored order and edits one record at a
// time: saving replaces the category's record in place (or appends it) and
// lets today's alerts of that category come again; deleting removes the
// record of the editor's category. Records are written with their keys in the
// order limit_min, days, all_day, start_time, end_time.
//
// A hand-edited config.json is shown as far as it is readable (missing goals
// as no goal, weekdays outside 0..6 skipped, unreadable times as the
// defaults); nothing is written until the user changes something.
// GUI thread only.
class GoalsPage : public Page
{
    Q_OBJECT
public:
    explicit GoalsPage(AppContext &context, QWidget *parent = nullptr);

    // The alerts that a saved limit re-arms (owned by the window; may be null).
    void set_limit_alerts(CategoryLimitAlerts *alerts) { limit_alerts_ = alerts; }

    // --- The page's widgets (object names as the members) ----------------------
    QList<QCheckBox *> goal_day_chks;  // Monday first
    QList<QSpinBox *> goal_day_spins;  // Monday first
    QTableWidget *limits_table = nullptr;
    QComboBox *combo_limit_cat = nullptr;
    QSpinBox *spin_limit_min = nullptr;
    QList<QCheckBox *> day_checkboxes; // Monday first
    QCheckBox *chk_all_day = nullptr;
    QTimeEdit *time_start = nullptr;
    QTimeEdit *time_end = nullptr;

    // The short weekday names, Monday first.
    static const QStringList DAY_NAMES;

public Q_SLOTS:
    // Stores the seven goals (the dashboard's period view follows them).
    void _save_daily_goals();
    // Refills the limits table from the setting, in stored order. The page
    // runs it at each change of `category_limits` (its own saves and
    // deletions, a category renamed in the rules editor).
    void refresh_limits_table();
    // Loads the current row's limit into the editor.
    void on_limit_selected();
    void save_limit();
    void delete_limit();

private:
    QFrame *_build_goals_card();
    QFrame *_build_limits_card();
    QHBoxLayout *_build_limit_days_row(QFrame *card);
    QHBoxLayout *_build_limit_time_row(QFrame *card);
    // Puts `category` into the combo (adding it when missing) and selects it.
    void _select_category(const QString &category);

    CategoryLimitAlerts *limit_alerts_ = nullptr;
};
