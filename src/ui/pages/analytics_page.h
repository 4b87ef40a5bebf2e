#pragma once

#include "ui/page_freshness.h"
#include "ui/pages/page.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class JournalCorrections;
class PunchCardWidget;
class QChartView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;
class DataManager;
struct CategorySeconds;
struct JournalRow;
struct WeeklyTrendEntry;

// The analytics page (page 1): a period of whole days, the journal of the
// sessions stored for it with search and filters, the period's category pie,
// the last seven days' bars and the weekday-by-hour punch card, the three
// exports of the period (analytics_exports.cpp), and at the bottom the log
// pane into which MainWindow::log_msg writes.
//
// The page reloads when it is selected and when its button is pressed, not
// on every stored change. It follows the look on its own (themeChanged): it
// restyles, and redraws its charts in the new colours (through a reload of
// the journal when it is the page shown, else from today's statistics).
//
// The journal's rows are addressed by record id: the item of column 0 of
// every row holds the stored session's `id` under Qt::UserRole.
class AnalyticsPage : public Page
{
    Q_OBJECT
public:
    explicit AnalyticsPage(AppContext &context, QWidget *parent = nullptr);
    ~AnalyticsPage() override;

    // The journal's columns, in their fixed order.
    enum Column {
        COL_DATE = 0,
        COL_TIME,
        COL_APP,
        COL_TITLE,
        COL_DURATION,
        COL_CATEGORY,
        COL_PROJECT,
        COL_TASK,
        COL_PRODUCTIVE,
        COLUMN_COUNT
    };

    // At most this many rows per load (the newest of the period by save time);
    // the charts and the punch card cover the whole period.
    static constexpr int JOURNAL_LIMIT = 2000;
    // Shown names and titles are cut to this many characters.
    static constexpr int APP_NAME_CHARS = 30;
    static constexpr int TITLE_CHARS = 50;
    // The category filter's first entry: every category passes.
    static const QString ALL_CATEGORIES;
    // Put before the category of a row the learnt classifier was unsure of.
    static const QString DOUBT_MARK;

    // Shows the journal again without reading when nothing it shows changed
    // since the last load and the period is the same (the load's log line is
    // written again); else reads in the background, the old content shown
    // until the answer arrives.
    void on_page_selected() override;
    // The punch card's palette.
    void set_dark_charts(bool is_dark) override;
    // The inline styles that the page takes from the colour table.
    void update_colors(const ColorTable &colors) override;

    // A category without the doubt mark (the text of a category cell as the
    // filter and the corrections read it).
    static QString category_of_cell(const QString &cell_text);

    // Appends one finished line (already stamped and escaped) to the log pane,
    // as rich text.
    void append_log_line(const QString &html_line);

    // --- The page's widgets (object names as the members) --------------------
    QDateEdit *date_from = nullptr; // the period's first day (today - 7 days when built)
    QDateEdit *date_to = nullptr;   // its last day (today when built)
    // The two chart views (the chart module's); both null without it, their
    // cards then say that the charts are not available (charts_unavailable).
    QChartView *chart_pie_view = nullptr;
    QChartView *chart_bar_view = nullptr;
    PunchCardWidget *punch_card = nullptr;
    QLineEdit *search_journal_input = nullptr;
    QComboBox *filter_cat_combo = nullptr;
    QCheckBox *chk_orphaned = nullptr;
    QLabel *lbl_log_count = nullptr;
    QTableWidget *log_table = nullptr;
    QTextEdit *log_text = nullptr;
    QPushButton *btn_load_journal = nullptr;
    QPushButton *btn_export_csv = nullptr;
    QPushButton *btn_export_timesheet = nullptr;
    QPushButton *btn_export_ics = nullptr;

public Q_SLOTS:
    // Writes the buffered sessions, lists the period's newest sessions (at
    // most JOURNAL_LIMIT) sorted by the header's choice, rebuilds the category
    // filter, filters, logs the load, and redraws the charts and the punch
    // card for the whole period. Does nothing without storage.
    void load_journal();
    // The same load with the reading off the GUI thread (through the
    // context's jobs); the answer is shown when it arrives, unless a later
    // load was started meanwhile.
    void load_journal_in_background();
    // Shows the rows that match the search, the category and the orphan
    // filter, hides the others, and counts them in lbl_log_count.
    void filter_journal_table();
    // Draws the pie of `stats` and the bars of the last seven days (read from
    // storage) anew; the charts shown before go. Nothing without the chart
    // module.
    void update_charts(const CategorySeconds &stats);

    // The exports of the period (analytics_exports.cpp).
    void export_csv();
    void export_timesheet();
    void export_ics();

    // The journal's right-click (a point in the table's viewport): the
    // corrections of the clicked row or of the selection.
    void show_journal_context_menu(const QPoint &pos);

Q_SIGNALS:
    // A slice of the pie was clicked: the journal filtered to `category` is
    // wanted (the window's category drill-down). Once per click.
    void category_drilldown_requested(const QString &category);

private:
    QWidget *build_export_card();
    QWidget *build_chart_card(QChartView *&view, const char *name);
    QWidget *build_punch_card();
    QWidget *build_log_card();
    QHBoxLayout *build_log_header(QFrame *card);
    QTableWidget *build_log_table(QFrame *card);
    // Fills the table from `rows` (sorting off, then on once) and answers the
    // distinct categories of the rows, sorted by code point.
    QStringList fill_table(const std::vector<JournalRow> &rows);
    // One load's reading, and what shows it.
    struct Loaded;
    static std::shared_ptr<const Loaded> read_period(DataManager &storage, const QString &from, const QString &to,
                                                     const AppContext &context, PageFreshness::Mark mark);
    void show_loaded(const std::shared_ptr<const Loaded> &loaded);
    void rebuild_category_filter(const QStringList &categories);
    // The pie of `stats` and the bars of `week` in the look in force (the
    // charts shown before go); nothing without the chart module.
    void show_charts(const CategorySeconds &stats, const std::vector<WeeklyTrendEntry> &week);
    void on_theme_changed();
    // "yyyy-MM-dd" of the two date fields.
    std::pair<QString, QString> period() const;
    // The window that the exports' questions belong to.
    QWidget *dialog_parent();

    QLabel *lbl_period_ = nullptr;
    QLabel *lbl_period_dash_ = nullptr;
    std::vector<QLabel *> unavailable_notes_; // the chart cards' notes without the chart module
    std::unique_ptr<JournalCorrections> corrections_;
    PageFreshness *freshness_ = nullptr;
    std::shared_ptr<const Loaded> shown_; // the last load shown
    bool redraw_in_look_ = false; // the look changed since shown_ was drawn
    quint64 load_serial_ = 0;             // of the newest load started
};
