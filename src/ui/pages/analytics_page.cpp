#include "ui/pages/analytics_page.h"

#include "core/data_manager.h"
#include "core/storage_stats.h"
#include "core/stored_texts.h"
#include "core/tracker_services.h"
#include "ui/app_context.h"
#include "ui/chart_module.h"
#include "ui/chart_parts.h"
#include "ui/pages/card.h"
#include "ui/background_jobs.h"
#include "ui/pages/journal_corrections.h"
#include "ui/page_freshness.h"
#include "ui/shell_actions.h"
#include "ui/theme.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/numeric_table_widget_item.h"
#include "ui/widgets/punch_card_widget.h"
#include "utils/app_mapper.h"
#include "utils/local_time.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

const QString AnalyticsPage::ALL_CATEGORIES = QStringLiteral("📂 Все категории");
const QString AnalyticsPage::DOUBT_MARK = QStringLiteral("❓ ");

namespace {

constexpr double kDoubtBelow = 0.5;

// The first `count` characters (code points, never half of a pair).
QString first_chars(const QString &text, int count)
{
    int units = 0;
    for (int chars = 0; units < text.size() && chars < count; ++chars)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return units >= text.size() ? text : text.left(units);
}

// Plain code-point order (QString's own compares UTF-16 units, which puts
// characters beyond the first plane before U+E000..U+FFFF).
bool code_point_less(const QString &a, const QString &b)
{
    return a.toUcs4() < b.toUcs4();
}

// The stored confidence as a number; missing or not a number counts as 1.0.
double confidence_of(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 1.0;
}

// The journal asks for room for about a dozen rows; it never gets less than
// its minimum height.
class JournalTable final : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;
    QSize sizeHint() const override { return {QTableWidget::sizeHint().width(), 440}; }
};

QString dim_label_style(const ColorTable &colors)
{
    return QStringLiteral("color:") + colors.text_dim + QStringLiteral(";font-weight:600;");
}
QString dash_style(const ColorTable &colors)
{
    return QStringLiteral("color:") + colors.text_dim + QStringLiteral(";");
}
QString timesheet_style(const ColorTable &colors)
{
    return QStringLiteral("color:#ffffff;font-weight:600;background-color:") + colors.success
           + QStringLiteral(";border:none;");
}
QString ics_style(const ColorTable &colors)
{
    return QStringLiteral("color:") + colors.accent + QStringLiteral(";font-weight:600;border:1px solid ")
           + colors.accent + QStringLiteral(";background:transparent;");
}
QString count_style(const ColorTable &colors)
{
    return QStringLiteral("color:") + colors.text_dim + QStringLiteral(";font-size:11px;");
}
QString unavailable_style(const ColorTable &colors)
{
    return QStringLiteral("color:") + colors.text_dim + QStringLiteral(";font-size:13px;");
}

} // namespace

AnalyticsPage::AnalyticsPage(AppContext &context, QWidget *parent) : Page(context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(25, 25, 25, 25);

    layout->addWidget(build_export_card());

    auto *chart_grid = new QGridLayout();
    chart_grid->setSpacing(20);
    chart_grid->addWidget(build_chart_card(chart_pie_view, "chart_pie_view"), 0, 0);
    chart_grid->addWidget(build_chart_card(chart_bar_view, "chart_bar_view"), 0, 1);
    // The pie's legend names the categories: it gets the wider half.
    chart_grid->setColumnStretch(0, 2);
    chart_grid->setColumnStretch(1, 1);
    layout->addLayout(chart_grid);

    layout->addWidget(build_punch_card());
    layout->addWidget(build_log_card());

    // Until the first load the views show empty charts in the look, not Qt's
    // white default chart.
    show_charts(CategorySeconds{}, {});

    set_dark_charts(context.is_dark());
    connect(&context, &AppContext::themeChanged, this, &AnalyticsPage::on_theme_changed);

    // The journal shows stored sessions (with their tasks' titles) and the
    // sessions still buffered; the bars end today.
    freshness_ = new PageFreshness(context, PageFreshness::sessions | PageFreshness::tasks | PageFreshness::buffer,
                                   {}, this);
}

struct AnalyticsPage::Loaded
{
    QString from;
    QString to;
    std::vector<JournalRow> rows;
    PeriodStats stats;
    PunchCardMatrix punch{};
    std::vector<WeeklyTrendEntry> week;
    PageFreshness::Mark mark; // what the read saw
};

AnalyticsPage::~AnalyticsPage() = default;

QWidget *AnalyticsPage::build_export_card()
{
    const ColorTable &colors = context().colors();
    QFrame *card = make_card(this);
    // The period and the actions share one line, and the actions move to a
    // second one when the window is too narrow for both.
    auto *flow = new FlowLayout(card, 12, 10);
    flow->setContentsMargins(20, 15, 20, 15);

    auto *period_group = new QWidget(card);
    auto *period_row = new QHBoxLayout(period_group);
    period_row->setContentsMargins(0, 0, 0, 0);
    lbl_period_ = new QLabel(QStringLiteral("Период:"), period_group);
    lbl_period_->setStyleSheet(dim_label_style(colors));
    period_row->addWidget(lbl_period_);

    // Only the date is read; neither field has limits, and a change loads nothing.
    const QDate today = context().clock().now().date();
    date_from = new QDateEdit(period_group);
    date_from->setObjectName(QStringLiteral("date_from"));
    date_from->setCalendarPopup(true);
    date_from->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    date_from->setDate(today.addDays(-7));
    period_row->addWidget(date_from);

    lbl_period_dash_ = new QLabel(QStringLiteral("-"), period_group);
    lbl_period_dash_->setStyleSheet(dash_style(colors));
    period_row->addWidget(lbl_period_dash_);

    date_to = new QDateEdit(period_group);
    date_to->setObjectName(QStringLiteral("date_to"));
    date_to->setCalendarPopup(true);
    date_to->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    date_to->setDate(today);
    period_row->addWidget(date_to);
    flow->addWidget(period_group);

    auto *actions_group = new QWidget(card);
    auto *actions_row = new QHBoxLayout(actions_group);
    actions_row->setContentsMargins(0, 0, 0, 0);
    const auto button = [&](const QString &text, const char *name) {
        auto *b = new QPushButton(text, actions_group);
        b->setObjectName(QString::fromLatin1(name));
        b->setCursor(Qt::PointingHandCursor);
        actions_row->addWidget(b);
        return b;
    };
    btn_load_journal = button(QStringLiteral("Загрузить журнал"), "btn_load_journal");
    btn_export_csv = button(QStringLiteral("Экспорт CSV"), "btn_export_csv");
    btn_export_timesheet = button(QStringLiteral("Таймшит (Excel)"), "btn_export_timesheet");
    btn_export_timesheet->setStyleSheet(timesheet_style(colors));
    btn_export_ics = button(QStringLiteral("Экспорт в Календарь"), "btn_export_ics");
    btn_export_ics->setStyleSheet(ics_style(colors));
    flow->addWidget(actions_group);

    connect(btn_load_journal, &QPushButton::clicked, this, &AnalyticsPage::load_journal);
    connect(btn_export_csv, &QPushButton::clicked, this, &AnalyticsPage::export_csv);
    connect(btn_export_timesheet, &QPushButton::clicked, this, &AnalyticsPage::export_timesheet);
    connect(btn_export_ics, &QPushButton::clicked, this, &AnalyticsPage::export_ics);
    return card;
}

QWidget *AnalyticsPage::build_chart_card(QChartView *&view, const char *name)
{
    QFrame *card = make_card(this);
    card->setMinimumHeight(350);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 10, 10);
    if (ChartParts *charts = ChartModule::parts()) {
        view = charts->add_view(*column, QString::fromLatin1(name), QColor(context().colors().bg_card)); // the card's
        return card;
    }
    // Without the chart module the card says so; the rest of the page works.
    auto *note = new QLabel(QStringLiteral("Графики недоступны: не удалось загрузить модуль графиков."), card);
    note->setObjectName(QStringLiteral("charts_unavailable"));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    note->setStyleSheet(unavailable_style(context().colors()));
    column->addWidget(note);
    unavailable_notes_.push_back(note);
    return card;
}

QWidget *AnalyticsPage::build_punch_card()
{
    QFrame *card = make_card(this);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 15, 20, 20);
    column->addWidget(make_card_title(QStringLiteral("АКТИВНОСТЬ ПО ЧАСАМ (ПРОДУКТИВНОСТЬ)"), card));
    punch_card = new PunchCardWidget();
    punch_card->setObjectName(QStringLiteral("punch_card"));
    column->addWidget(punch_card);
    return card;
}

// The journal's title, its search field, category filter and "without a
// task" box, and its row count.
QHBoxLayout *AnalyticsPage::build_log_header(QFrame *card)
{
    const ColorTable &colors = context().colors();
    auto *header = new QHBoxLayout();
    header->addWidget(make_card_title(QStringLiteral("ЖУРНАЛ"), card));

    search_journal_input = new QLineEdit(card);
    search_journal_input->setObjectName(QStringLiteral("search_journal_input"));
    search_journal_input->setFixedWidth(250);
    search_journal_input->setPlaceholderText(QStringLiteral("🔍 Поиск по приложению или окну..."));
    search_journal_input->setClearButtonEnabled(true);
    header->addWidget(search_journal_input);

    filter_cat_combo = new QComboBox(card);
    filter_cat_combo->setObjectName(QStringLiteral("filter_cat_combo"));
    filter_cat_combo->setFixedWidth(180);
    filter_cat_combo->addItem(ALL_CATEGORIES);
    header->addWidget(filter_cat_combo);

    chk_orphaned = new QCheckBox(QStringLiteral("⚠️ Без привязки к задаче"), card);
    chk_orphaned->setObjectName(QStringLiteral("chk_orphaned"));
    chk_orphaned->setToolTip(QStringLiteral("Показать только те записи, которые не привязаны ни к одной задаче"));
    header->addWidget(chk_orphaned);
    header->addStretch();

    lbl_log_count = new QLabel(card);
    lbl_log_count->setObjectName(QStringLiteral("lbl_log_count"));
    lbl_log_count->setStyleSheet(count_style(colors));
    header->addWidget(lbl_log_count);
    return header;
}

// The journal's table: nine columns, newest days first until the user sorts
// by another, changed through its context menu only.
QTableWidget *AnalyticsPage::build_log_table(QFrame *card)
{
    log_table = new JournalTable(card);
    log_table->setObjectName(QStringLiteral("log_table"));
    // Set before the columns exist: the stretched last column never gets
    // narrower than the default section size, and Qt's minimum is the font's
    // widest glyph; both would keep it wider than the default window leaves.
    log_table->horizontalHeader()->setMinimumSectionSize(40);
    log_table->horizontalHeader()->setDefaultSectionSize(70);
    log_table->setColumnCount(COLUMN_COUNT);
    log_table->setHorizontalHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Время"),
                                          QStringLiteral("Приложение"), QStringLiteral("Заголовок"),
                                          QStringLiteral("Длит.(с)"), QStringLiteral("Категория"),
                                          QStringLiteral("Проект"), QStringLiteral("Задача"),
                                          QStringLiteral("Продукт.")});
    log_table->horizontalHeader()->setStretchLastSection(true);
    // Starting widths that fit the default window; each can be dragged.
    static constexpr int kWidths[COLUMN_COUNT - 1] = {86, 70, 108, 156, 72, 112, 78, 86};
    for (int c = 0; c < COLUMN_COUNT - 1; ++c)
        log_table->setColumnWidth(c, kWidths[c]);
    log_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    log_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The journal shows what is stored; it is changed through its context menu only.
    log_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    log_table->setWordWrap(false);
    log_table->verticalHeader()->setVisible(false);
    log_table->setMinimumHeight(250);
    log_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // Until the user picks another column: newest days first.
    log_table->horizontalHeader()->setSortIndicator(COL_DATE, Qt::DescendingOrder);
    log_table->setSortingEnabled(true);
    return log_table;
}

QWidget *AnalyticsPage::build_log_card()
{
    QFrame *card = make_card(this);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 15, 20, 20);

    column->addLayout(build_log_header(card));

    column->addWidget(build_log_table(card));

    log_text = new QTextEdit(card);
    log_text->setObjectName(QStringLiteral("log_text"));
    log_text->setReadOnly(true);
    log_text->setFixedHeight(80);
    log_text->setStyleSheet(QStringLiteral("border:none;font-family:Consolas;font-size:11px;"));
    column->addWidget(log_text);

    // Whatever the signals carry is ignored: the filter reads the three fields.
    connect(search_journal_input, &QLineEdit::textChanged, this, [this] { filter_journal_table(); });
    connect(filter_cat_combo, &QComboBox::currentTextChanged, this, [this] { filter_journal_table(); });
    connect(chk_orphaned, &QCheckBox::stateChanged, this, [this] { filter_journal_table(); });
    corrections_ = std::make_unique<JournalCorrections>(
        context(), *log_table,
        JournalColumns{COL_DATE, COL_DATE, COL_TITLE, COL_CATEGORY, COL_PROJECT, COL_TASK, COL_PRODUCTIVE},
        DOUBT_MARK);
    connect(log_table, &QTableWidget::customContextMenuRequested, this, &AnalyticsPage::show_journal_context_menu);
    return card;
}

void AnalyticsPage::append_log_line(const QString &html_line)
{
    // Inserted as rich text whatever it looks like: QTextEdit::append guesses
    // the format, and an escaped line without a tag would show "&amp;".
    QScrollBar *bar = log_text->verticalScrollBar();
    const bool at_end = bar->value() >= bar->maximum();
    QTextCursor cursor(log_text->document());
    cursor.movePosition(QTextCursor::End);
    if (!log_text->document()->isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertHtml(html_line);
    if (at_end)
        bar->setValue(bar->maximum());
}

QString AnalyticsPage::category_of_cell(const QString &cell_text)
{
    return cell_text.startsWith(DOUBT_MARK) ? cell_text.mid(DOUBT_MARK.size()) : cell_text;
}

std::pair<QString, QString> AnalyticsPage::period() const
{
    return {date_from->date().toString(kDateFormat), date_to->date().toString(kDateFormat)};
}

void AnalyticsPage::load_journal()
{
    DataManager *storage = context().storage();
    if (!storage)
        return;
    ++load_serial_; // an answer of a background load still running is dropped
    const auto [from, to] = period();
    show_loaded(read_period(*storage, from, to, context(), freshness_->mark()));
}

void AnalyticsPage::load_journal_in_background()
{
    DataManager *storage = context().storage();
    if (!storage)
        return;
    const quint64 serial = ++load_serial_;
    const auto [from, to] = period();
    context().jobs().run(
        [storage, from = from, to = to, context = &context(), mark = freshness_->mark()](const JobControl &) {
            return read_period(*storage, from, to, *context, mark);
        },
        [this, serial](const std::shared_ptr<const Loaded> &loaded) {
            if (serial == load_serial_)
                show_loaded(loaded);
        },
        this);
}

void AnalyticsPage::on_page_selected()
{
    const auto [from, to] = period();
    if (!shown_ || freshness_->stale() || shown_->from != from || shown_->to != to) {
        load_journal_in_background();
        return;
    }
    // Nothing changed: what the page shows is what a load would show, once
    // drawn again in a look that changed while the page was not shown.
    if (redraw_in_look_) {
        show_loaded(shown_);
        return;
    }
    context().shell().log_msg(QStringLiteral("Журнал загружен: ") + QString::number(shown_->rows.size())
                              + QStringLiteral(" записей за ") + from + QStringLiteral(" — ") + to);
}

std::shared_ptr<const AnalyticsPage::Loaded> AnalyticsPage::read_period(DataManager &storage, const QString &from,
                                                                         const QString &to, const AppContext &context,
                                                                         PageFreshness::Mark mark)
{
    auto loaded = std::make_shared<Loaded>();
    // Sessions that ended but still wait in the buffer belong to the journal;
    // what storage announced up to here is what the read sees.
    storage.flush();
    PageFreshness::take_serials(mark, context);
    loaded->mark = mark;
    loaded->from = from;
    loaded->to = to;
    loaded->rows = storage.get_log_for_period(from, to, JOURNAL_LIMIT);
    loaded->stats = storage.get_period_stats(from, to);
    loaded->punch = storage.get_punch_card_data(from, to);
    loaded->week = storage.get_weekly_trend();
    return loaded;
}

void AnalyticsPage::show_loaded(const std::shared_ptr<const Loaded> &loaded)
{
    shown_ = loaded;
    redraw_in_look_ = false;
    freshness_->mark_read(loaded->mark);
    rebuild_category_filter(fill_table(loaded->rows));
    filter_journal_table();
    context().shell().log_msg(QStringLiteral("Журнал загружен: ") + QString::number(loaded->rows.size())
                              + QStringLiteral(" записей за ") + loaded->from + QStringLiteral(" — ") + loaded->to);

    show_charts(CategorySeconds::of(loaded->stats), loaded->week);
    punch_card->set_data(loaded->punch);
}

QStringList AnalyticsPage::fill_table(const std::vector<JournalRow> &rows)
{
    const ColorTable &colors = context().colors();
    const QColor warning(colors.warning);
    const QColor success(colors.success);
    const QColor error(colors.error);

    // No row moves while the table fills, and nobody hears of each cell.
    const QSignalBlocker blocker(log_table);
    log_table->setSortingEnabled(false);
    log_table->setUpdatesEnabled(false);
    log_table->setRowCount(static_cast<int>(rows.size()));

    QSet<QString> unique_categories;
    QHash<QString, QString> shown_names; // process name -> the cut readable name
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const JournalRow &row = rows[std::size_t(r)];
        if (!row.category.isEmpty())
            unique_categories.insert(row.category);

        auto name = shown_names.constFind(row.app_name);
        if (name == shown_names.cend())
            name = shown_names.insert(row.app_name, first_chars(get_friendly_app_name(row.app_name), APP_NAME_CHARS));

        auto *date = new QTableWidgetItem(row.date_str);
        date->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(row.id));
        auto *category = new QTableWidgetItem(row.category);
        const double confidence = confidence_of(row.confidence);
        if (row.classifier_type == stored_text::kByModel && confidence < kDoubtBelow) {
            category->setText(DOUBT_MARK + row.category);
            category->setForeground(warning);
            category->setToolTip(QStringLiteral("Нейросеть сомневается (уверенность ")
                                 + QString::number(static_cast<long long>(confidence * 100))
                                 + QStringLiteral("%).\nКликните ПКМ -> 'Изменить категорию', чтобы помочь ей "
                                                  "выучить эту программу."));
        }
        auto *productive = new QTableWidgetItem(row.productive);
        productive->setForeground(row.productive == stored_text::kYes ? success : error);

        log_table->setItem(r, COL_DATE, date);
        log_table->setItem(r, COL_TIME, new QTableWidgetItem(row.time_str));
        log_table->setItem(r, COL_APP, new QTableWidgetItem(*name));
        log_table->setItem(r, COL_TITLE, new QTableWidgetItem(first_chars(row.window_title, TITLE_CHARS)));
        log_table->setItem(r, COL_DURATION, new NumericTableWidgetItem(QString::number(row.duration)));
        log_table->setItem(r, COL_CATEGORY, category);
        log_table->setItem(r, COL_PROJECT, new QTableWidgetItem(row.project.value_or(QString())));
        log_table->setItem(r, COL_TASK, new QTableWidgetItem(row.task_title.value_or(QString())));
        log_table->setItem(r, COL_PRODUCTIVE, productive);
    }

    log_table->setUpdatesEnabled(true);
    // One sort, by the header's indicator: the user's last choice, else the
    // date descending. The sort is stable, so within a day the newest stored
    // session stays first.
    log_table->setSortingEnabled(true);

    QStringList categories(unique_categories.cbegin(), unique_categories.cend());
    std::sort(categories.begin(), categories.end(), code_point_less);
    return categories;
}

void AnalyticsPage::rebuild_category_filter(const QStringList &categories)
{
    const QString current_filter = filter_cat_combo->currentText();
    // The filter runs once per load, after the rebuild.
    const QSignalBlocker blocker(filter_cat_combo);
    filter_cat_combo->clear();
    filter_cat_combo->addItem(ALL_CATEGORIES);
    filter_cat_combo->addItems(categories);
    const int keep = filter_cat_combo->findText(current_filter, Qt::MatchExactly | Qt::MatchCaseSensitive);
    filter_cat_combo->setCurrentIndex(keep > 0 ? keep : 0);
}

void AnalyticsPage::filter_journal_table()
{
    const QString search = search_journal_input->text().toLower();
    const QString chosen = filter_cat_combo->currentText();
    const bool every_category = chosen == ALL_CATEGORIES;
    const bool orphans_only = chk_orphaned->isChecked();

    int visible = 0;
    const int row_count = log_table->rowCount();
    for (int r = 0; r < row_count; ++r) {
        const QTableWidgetItem *app = log_table->item(r, COL_APP);
        const QTableWidgetItem *title = log_table->item(r, COL_TITLE);
        const QTableWidgetItem *category = log_table->item(r, COL_CATEGORY);
        // A row without these cells keeps its state and is not counted.
        if (!app || !title || !category)
            continue;

        const bool text_match = search.isEmpty() || app->text().toLower().contains(search)
                                || title->text().toLower().contains(search);
        const bool category_match = every_category || category_of_cell(category->text()) == chosen;
        bool task_match = true;
        if (orphans_only) {
            const QTableWidgetItem *task = log_table->item(r, COL_TASK);
            task_match = !task || task->text().isEmpty();
        }

        const bool show = text_match && category_match && task_match;
        if (log_table->isRowHidden(r) == show)
            log_table->setRowHidden(r, !show);
        if (show)
            ++visible;
    }
    lbl_log_count->setText(QStringLiteral("Показано: ") + QString::number(visible) + QStringLiteral(" из ")
                           + QString::number(row_count));
}

void AnalyticsPage::update_charts(const CategorySeconds &stats)
{
    if (!ChartModule::parts())
        return;
    std::vector<WeeklyTrendEntry> week;
    if (DataManager *storage = context().storage())
        week = storage->get_weekly_trend();
    show_charts(stats, week);
}

void AnalyticsPage::show_charts(const CategorySeconds &stats, const std::vector<WeeklyTrendEntry> &week)
{
    ChartParts *charts = ChartModule::parts();
    if (!charts || !chart_pie_view || !chart_bar_view)
        return;
    const ChartLook look{context().colors(), context().is_dark()};
    charts->show_category_pie(*chart_pie_view, stats, look, [this](const QString &category) {
        Q_EMIT category_drilldown_requested(category);
    });
    charts->show_week_bars(*chart_bar_view, week, look);
}

void AnalyticsPage::show_journal_context_menu(const QPoint &pos)
{
    corrections_->show_context_menu(pos);
}

void AnalyticsPage::set_dark_charts(bool is_dark)
{
    punch_card->update_colors(is_dark);
}

void AnalyticsPage::update_colors(const ColorTable &colors)
{
    lbl_period_->setStyleSheet(dim_label_style(colors));
    lbl_period_dash_->setStyleSheet(dash_style(colors));
    btn_export_timesheet->setStyleSheet(timesheet_style(colors));
    btn_export_ics->setStyleSheet(ics_style(colors));
    lbl_log_count->setStyleSheet(count_style(colors));
    if (ChartParts *charts = ChartModule::parts()) {
        for (QChartView *view : {chart_pie_view, chart_bar_view})
            if (view)
                charts->set_ground(*view, QColor(colors.bg_card));
    }
    for (QLabel *note : unavailable_notes_)
        note->setStyleSheet(unavailable_style(colors));
}

void AnalyticsPage::on_theme_changed()
{
    update_colors(context().colors());
    set_dark_charts(context().is_dark());
    // The charts are drawn in the new colours: with the journal when this
    // page is the one shown, else from today's statistics (and not at all
    // before the first of them).
    if (isVisibleTo(window())) {
        // The rows and charts shown take the new colours without a read
        // when nothing changed since they were read.
        const auto [from, to] = period();
        if (shown_ && !freshness_->stale() && shown_->from == from && shown_->to == to)
            show_loaded(shown_);
        else
            load_journal_in_background();
    } else {
        // The rows' colours and the journal's charts follow when the page is
        // chosen again.
        redraw_in_look_ = true;
        if (const auto &stats = context().last_stats())
            update_charts(CategorySeconds::of(*stats));
    }
}

QWidget *AnalyticsPage::dialog_parent()
{
    if (QWidget *w = context().shell().window_widget())
        return w;
    return window();
}
