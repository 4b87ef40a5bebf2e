// The dashboard's widget tree. It is built once, with the colours of the look
// in force, and filled by the live pass (dashboard_live.cpp), the heat map
// (dashboard_heatmap.cpp), the period view and the badge strip.
#include "ui/pages/dashboard_page.h"

#include "ui/achievements.h"
#include "ui/app_context.h"
#include "ui/dialogs/deep_work_dialog.h"
#include "ui/pages/card.h"
#include "ui/theme.h"
#include "ui/widgets/activity_timeline.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/heatmap_cell.h"
#include "ui/widgets/project_timeline_widget.h"
#include "ui/widgets/task_timeline_widget.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"

#include <QButtonGroup>
#include <QFileIconProvider>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel *new_stat_value(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("stat_value"));
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

QString suggest_button_style(const ColorTable &colors)
{
    return QStringLiteral("background-color: transparent; color: ") + colors.accent
           + QStringLiteral("; font-weight: bold; border: 1px solid ") + colors.accent
           + QStringLiteral("; border-radius: 6px; padding: 2px 8px; font-size: 11px;");
}

// A style sheet written with the colours of `from`, in those of `to`: the
// text, state and border colours and the page background. (No colour of one
// table is a colour of the other here, so the replacements never chain.)
QString in_look(QString sheet, const ColorTable &from, const ColorTable &to)
{
    for (QString ColorTable::*field : {&ColorTable::text_main, &ColorTable::text_dim, &ColorTable::accent,
                                       &ColorTable::success, &ColorTable::warning, &ColorTable::error,
                                       &ColorTable::border, &ColorTable::bg_app})
        sheet.replace(from.*field, to.*field, Qt::CaseInsensitive);
    return sheet;
}

QFrame *new_vline(const ColorTable &colors, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setStyleSheet(QStringLiteral("color:") + colors.border + QStringLiteral(";"));
    return line;
}

} // namespace

DashboardPage::DashboardPage(AppContext &context, QWidget *parent) : Page(context, parent)
{
    _setup_dashboard_content();
    // The figures kept from storage go when what they are made of changes.
    connect(&context, &AppContext::sessionsChanged, this, [this] { _forget_stored(true, false, false); });
    connect(&context, &AppContext::tasksChanged, this, [this] { _forget_stored(false, true, false); });
    connect(&context, &AppContext::settingChanged, this, [this](const QString &key) {
        if (key == QLatin1String("deep_work_categories") || key == QLatin1String("deep_work_projects")) {
            update_deep_work_tooltip();
            _forget_stored(false, false, true);
        }
        // New goals (the goals page writes all seven at each change): the
        // selected period shows them at once.
        if (key == QLatin1String("daily_goals"))
            _on_period_changed(period_group->checkedId());
    });
}

void DashboardPage::forget_stored_figures()
{
    today_fresh_ = false;
    ++today_generation_;
    for (auto &period : period_stored_)
        period.reset();
    heat_days_.reset();
}

void DashboardPage::_forget_stored(bool sessions, bool tasks, bool deep_work)
{
    // Today's figures hold the day's metrics (sessions, deep-work settings)
    // and the planning figures (tasks and the time spent on them); the
    // periods hold sessions and deep-work metrics; the heat map sessions.
    if (sessions || tasks || deep_work) {
        today_fresh_ = false;
        ++today_generation_;
        // New deep-work settings make the kept metrics wrong, not just old.
        if (deep_work)
            today_stored_.reset();
    }
    if (sessions || deep_work)
        for (auto &period : period_stored_)
            period.reset();
    if (sessions)
        heat_days_.reset();
    // Off screen the catch-up shows them; on screen Today's figures and the
    // heat map are redrawn once, after the changes of this turn of the event
    // loop. (The week and the month are read again when chosen.)
    if (!is_on_screen()) {
        page_stale_ = true;
        return;
    }
    if (refresh_queued_)
        return;
    refresh_queued_ = true;
    QTimer::singleShot(0, this, [this] {
        refresh_queued_ = false;
        if (!is_on_screen()) {
            page_stale_ = true;
            return;
        }
        // Before the first record nothing of the pass has been drawn; during
        // a pause nothing of it changes (the next running pass reads).
        if (!last_stats || last_stats->is_paused)
            return;
        update_heatmap();
        if (period_group->checkedId() == 0)
            _update_today_figures(*last_stats);
    });
}

void DashboardPage::update_deep_work_tooltip()
{
    if (!deep_work_frame)
        return;
    const ConfigManager &config = context().config();
    deep_work_frame->setToolTip(
        deep_work_tooltip(config_values::to_text_list(config.deep_work_categories()),
                          config_values::to_text_list(config.deep_work_projects())));
}

DashboardPage::~DashboardPage() = default;

void DashboardPage::_setup_dashboard_content()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(25, 25, 25, 25);

    layout->addWidget(_build_live_card());
    layout->addWidget(_build_period_bar());
    layout->addWidget(_build_stats_card());
    layout->addWidget(_build_focus_row());
    layout->addLayout(_build_bottom_grid());
    layout->addStretch();
}

QFrame *DashboardPage::_build_live_card()
{
    const ColorTable &c = context().colors();
    live_card = make_card(this);
    live_card->setFixedHeight(90);
    auto *row = new QHBoxLayout(live_card);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(20);

    lbl_icon = new QLabel(live_card);
    lbl_icon->setObjectName(QStringLiteral("lbl_icon"));
    lbl_icon->setFixedSize(48, 48);
    lbl_icon->setStyleSheet(QStringLiteral("background-color:") + c.bg_app + QStringLiteral(";border-radius:8px;"));
    lbl_icon->setAlignment(Qt::AlignCenter);
    row->addWidget(lbl_icon);

    auto *names = new QVBoxLayout();
    names->setSpacing(2);
    names->setAlignment(Qt::AlignVCenter);
    // Both lines elide to the room the row leaves (the whole text in the
    // tooltip): a long title never widens the page.
    lbl_app_name = new ElidedLabel(QStringLiteral("Нет активности"), live_card);
    lbl_app_name->setObjectName(QStringLiteral("lbl_app_name"));
    lbl_app_name->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;color:") + c.text_main
                                + QStringLiteral(";"));
    lbl_window_title = new ElidedLabel(QStringLiteral("Ожидание..."), live_card);
    lbl_window_title->setObjectName(QStringLiteral("lbl_window_title"));
    lbl_window_title->setStyleSheet(QStringLiteral("font-size:12px;color:") + c.text_dim + QStringLiteral(";"));
    lbl_window_title->setMaximumWidth(400);
    names->addWidget(lbl_app_name);
    names->addWidget(lbl_window_title);
    // The names take the room the row has, up to what they need.
    row->addLayout(names, 1);

    lbl_category = new QLabel(QStringLiteral("IDLE"), live_card);
    lbl_category->setObjectName(QStringLiteral("lbl_category"));
    lbl_category->setStyleSheet(QStringLiteral("color:") + c.text_dim
                                + QStringLiteral(";font-weight:700;font-size:11px;padding-right:15px;"));
    row->addWidget(lbl_category);

    lbl_timer = new QLabel(QStringLiteral("00:00:00"), live_card);
    lbl_timer->setObjectName(QStringLiteral("lbl_timer"));
    lbl_timer->setStyleSheet(QStringLiteral("font-family:'Segoe UI',monospace;font-size:24px;font-weight:700;color:")
                             + c.text_main + QStringLiteral(";"));
    row->addWidget(lbl_timer);

    btn_correct = new QPushButton(QStringLiteral("Изменить"), live_card);
    btn_correct->setObjectName(QStringLiteral("btn_correct"));
    btn_correct->setCursor(Qt::PointingHandCursor);
    btn_correct->setFixedHeight(28);
    connect(btn_correct, &QPushButton::clicked, this, &DashboardPage::correct_category);
    row->addWidget(btn_correct);

    // Window titles, application, task, project and category names come from
    // outside: a title that looks like markup is shown as it is.
    for (QLabel *label : {lbl_app_name, lbl_window_title, lbl_category, lbl_timer})
        label->setTextFormat(Qt::PlainText);
    return live_card;
}

QFrame *DashboardPage::_build_period_bar()
{
    const ColorTable &c = context().colors();
    auto *bar = make_card(this);
    bar->setFixedHeight(52);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 8, 20, 8);

    auto *caption = new QLabel(QStringLiteral("Период:"), bar);
    caption->setStyleSheet(QStringLiteral("color:") + c.text_dim + QStringLiteral(";font-weight:600;"));
    row->addWidget(caption);

    period_group = new QButtonGroup(this);
    period_group->setObjectName(QStringLiteral("period_group"));
    period_group->setExclusive(true);
    const QString texts[] = {QStringLiteral("Сегодня"), QStringLiteral("Неделя"), QStringLiteral("Месяц")};
    for (int id = 0; id < 3; ++id) {
        auto *button = new QPushButton(texts[id], bar);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(32);
        if (id == 0)
            button->setChecked(true);
        period_group->addButton(button, id);
        row->addWidget(button);
    }
    connect(period_group, &QButtonGroup::idClicked, this, &DashboardPage::_on_period_changed);
    row->addStretch();

    achievements_container = new QWidget(bar);
    achievements_container->setObjectName(QStringLiteral("achievements_container"));
    achievements_layout = new QHBoxLayout(achievements_container);
    achievements_layout->setContentsMargins(0, 0, 0, 0);
    achievements_layout->setSpacing(10);
    row->addWidget(achievements_container);
    return bar;
}

QFrame *DashboardPage::_build_stats_card()
{
    const ColorTable &c = context().colors();
    auto *card = make_card(this);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(30);

    auto *times = new QVBoxLayout();
    times->setSpacing(10);
    times->addWidget(make_card_title(QStringLiteral("ПРОДУКТИВНО"), card));
    lbl_prod_time = new_stat_value(QStringLiteral("0ч 0м"),
                                   QStringLiteral("color:") + c.success + QStringLiteral(";font-size:28px;"), card);
    times->addWidget(lbl_prod_time);
    lbl_prod_trend = new QLabel(QString(), card);
    lbl_prod_trend->setObjectName(QStringLiteral("lbl_prod_trend"));
    times->addWidget(lbl_prod_trend);
    times->addWidget(make_card_title(QStringLiteral("ОТВЛЕЧЕНИЯ"), card));
    lbl_unprod_time = new_stat_value(QStringLiteral("0ч 0м"),
                                     QStringLiteral("color:") + c.error + QStringLiteral(";font-size:28px;"), card);
    times->addWidget(lbl_unprod_time);
    row->addLayout(times);

    row->addWidget(new_vline(c, card));

    auto *goal = new QVBoxLayout();
    goal->setSpacing(10);
    goal->addWidget(make_card_title(QStringLiteral("ГЛАВНЫЙ ПРОЕКТ"), card));
    lbl_top_project = new_stat_value(QStringLiteral("Нет данных"),
                                     QStringLiteral("color:") + c.accent + QStringLiteral(";font-size:20px;"), card);
    // A project name is the user's own text.
    lbl_top_project->setTextFormat(Qt::PlainText);
    goal->addWidget(lbl_top_project);
    goal->addStretch();
    goal->addWidget(make_card_title(QStringLiteral("ДО ЦЕЛИ ОСТАЛОСЬ"), card));
    lbl_time_to_goal = new_stat_value(QStringLiteral("0ч 0м"),
                                      QStringLiteral("color:") + c.text_main + QStringLiteral(";font-size:20px;"), card);
    goal->addWidget(lbl_time_to_goal);
    row->addLayout(goal);

    row->addWidget(new_vline(c, card));

    circular_progress = new CircularProgress(QStringLiteral("ЭФФЕКТИВНОСТЬ"), card);
    circular_progress->setObjectName(QStringLiteral("circular_progress"));
    row->addWidget(circular_progress);
    goal_progress_circle = new CircularProgress(QStringLiteral("ЦЕЛЬ ДНЯ"), card);
    goal_progress_circle->setObjectName(QStringLiteral("goal_progress_circle"));
    row->addWidget(goal_progress_circle);
    return card;
}

QWidget *DashboardPage::_build_focus_row()
{
    const ColorTable &c = context().colors();
    auto *holder = new QWidget(this);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);

    deep_work_frame = make_card(holder);
    auto *deep = new QHBoxLayout(deep_work_frame);
    deep->setContentsMargins(20, 15, 20, 15);
    deep->setSpacing(30);
    auto *avg = new QVBoxLayout();
    avg->setSpacing(5);
    avg->addWidget(make_card_title(QStringLiteral("СРЕДНИЙ ФОКУС"), deep_work_frame));
    lbl_avg_focus = new_stat_value(QStringLiteral("0 мин"), QString(), deep_work_frame);
    avg->addWidget(lbl_avg_focus);
    deep->addLayout(avg);
    deep->addWidget(new_vline(c, deep_work_frame));
    auto *longest = new QVBoxLayout();
    longest->setSpacing(5);
    longest->addWidget(make_card_title(QStringLiteral("ГЛУБОКАЯ РАБОТА"), deep_work_frame));
    lbl_longest_focus = new_stat_value(QStringLiteral("0ч 0м"), QString(), deep_work_frame);
    longest->addWidget(lbl_longest_focus);
    deep->addLayout(longest);
    deep->addStretch();
    row->addWidget(deep_work_frame, 1);

    insights_frame = make_card(holder);
    auto *insights = new QVBoxLayout(insights_frame);
    insights->setContentsMargins(20, 15, 20, 15);
    auto *header = new QHBoxLayout();
    lbl_insights_title = make_card_title(QStringLiteral("💡 ИНСАЙТЫ ДНЯ"), insights_frame);
    header->addWidget(lbl_insights_title);
    header->addStretch();
    btn_ai_suggest = new QPushButton(QStringLiteral("✨ Что поделать?"), insights_frame);
    btn_ai_suggest->setObjectName(QStringLiteral("btn_ai_suggest"));
    btn_ai_suggest->setStyleSheet(suggest_button_style(c));
    btn_ai_suggest->setCursor(Qt::PointingHandCursor);
    connect(btn_ai_suggest, &QPushButton::clicked, this, &DashboardPage::_on_ai_suggest_clicked);
    header->addWidget(btn_ai_suggest);
    insights->addLayout(header);
    lbl_insights = new QLabel(QStringLiteral("Анализируем данные..."), insights_frame);
    lbl_insights->setObjectName(QStringLiteral("lbl_insights"));
    lbl_insights->setWordWrap(true);
    lbl_insights->setStyleSheet(QStringLiteral("font-size: 13px; line-height: 1.5;"));
    lbl_insights->setAlignment(Qt::AlignTop);
    // The insights are written as HTML by their fillers, which escape what
    // they insert.
    lbl_insights->setTextFormat(Qt::RichText);
    insights->addWidget(lbl_insights);
    row->addWidget(insights_frame, 1);
    return holder;
}

QGridLayout *DashboardPage::_build_bottom_grid()
{
    const ColorTable &c = context().colors();
    auto *grid = new QGridLayout();
    grid->setSpacing(20);

    auto *strip_card = make_card(this);
    auto *strip = new QVBoxLayout(strip_card);
    strip->setContentsMargins(20, 15, 20, 20);
    strip->addWidget(make_card_title(QStringLiteral("ХРОНОЛОГИЯ"), strip_card));
    timeline = new ActivityTimeline(strip_card);
    timeline->setObjectName(QStringLiteral("timeline"));
    strip->addWidget(timeline);
    grid->addWidget(strip_card, 0, 0, 1, 2);

    auto *heat_card = make_card(this);
    auto *heat = new QVBoxLayout(heat_card);
    heat->setContentsMargins(20, 15, 20, 20);
    heat->addWidget(make_card_title(QStringLiteral("ДИНАМИКА (14 ДНЕЙ)"), heat_card));
    heatmap_grid = new QHBoxLayout();
    heatmap_grid->setSpacing(6);
    const QString plain = QStringLiteral("background-color:") + c.bg_app
                          + QStringLiteral(";border-radius:4px;border:1px solid ") + c.border + QStringLiteral(";");
    for (int i = 0; i < 14; ++i) {
        auto *cell = new HeatmapCell(heat_card);
        cell->setObjectName(QStringLiteral("heatmap_day_%1").arg(i));
        cell->setFixedSize(24, 24);
        cell->setStyleSheet(plain);
        connect(cell, &HeatmapCell::day_pressed, this, &DashboardPage::_drilldown_day);
        heatmap_grid->addWidget(cell);
        day_widgets.append(cell);
    }
    heatmap_grid->addStretch();
    heat->addLayout(heatmap_grid);
    // The row stays under its caption when the tabs beside it are taller.
    heat->addStretch();
    grid->addWidget(heat_card, 1, 0);

    auto *tabs_card = make_card(this);
    auto *tabs = new QVBoxLayout(tabs_card);
    tabs->setContentsMargins(20, 15, 20, 20);
    timeline_tabs = new QTabWidget(tabs_card);
    timeline_tabs->setObjectName(QStringLiteral("timeline_tabs"));
    timeline_tabs->setStyleSheet(QStringLiteral("QTabWidget::pane { border: none; }"));
    auto *projects_tab = new QWidget();
    auto *projects_layout = new QVBoxLayout(projects_tab);
    projects_layout->setContentsMargins(0, 10, 0, 0);
    project_timeline = new ProjectTimelineWidget();
    project_timeline->setObjectName(QStringLiteral("project_timeline"));
    projects_layout->addWidget(project_timeline);
    timeline_tabs->addTab(projects_tab, QStringLiteral("Проекты"));
    auto *tasks_tab = new QWidget();
    auto *tasks_layout = new QVBoxLayout(tasks_tab);
    tasks_layout->setContentsMargins(0, 10, 0, 0);
    task_timeline = new TaskTimelineWidget();
    task_timeline->setObjectName(QStringLiteral("task_timeline"));
    tasks_layout->addWidget(task_timeline);
    timeline_tabs->addTab(tasks_tab, QStringLiteral("Задачи"));
    tabs->addWidget(timeline_tabs);
    grid->addWidget(tabs_card, 1, 1);
    return grid;
}

void DashboardPage::set_dark_charts(bool is_dark)
{
    circular_progress->update_colors(is_dark);
    goal_progress_circle->update_colors(is_dark);
    timeline->update_colors(is_dark);
    project_timeline->update_colors(is_dark);
    task_timeline->update_colors(is_dark);
}

void DashboardPage::set_gamification(Achievements *achievements, CategoryLimitAlerts *limit_alerts)
{
    achievements_ = achievements;
    limit_alerts_ = limit_alerts;
}

void DashboardPage::update_user_rank()
{
    // The window's calls (its build, a deletion of history) read the
    // all-time deep work afresh; the look and the game switch reuse it.
    if (achievements_) {
        achievements_->forget_deep_work();
        achievements_->_update_user_rank();
    }
}

void DashboardPage::update_achievements_ui()
{
    if (achievements_)
        achievements_->_update_achievements_ui();
}

QString recolour_insights(const QString &html, const ColorTable &colors)
{
    // Coloured parts come as spans or as bold parts with a style of their
    // own: every span goes and every inline colour is dropped, bold and line
    // breaks stay; the whole text takes the new main colour.
    static const QRegularExpression span_open(QStringLiteral("<span[^>]*>"));
    static const QRegularExpression colour_style(
        QStringLiteral("\\s+style\\s*=\\s*(['\"])[^'\">]*color[^'\">]*\\1"),
        QRegularExpression::CaseInsensitiveOption);
    QString clean = html;
    clean.remove(span_open);
    clean.remove(QStringLiteral("</span>"));
    clean.remove(colour_style);
    return QStringLiteral("<span style='color:") + colors.text_main + QStringLiteral(";'>") + clean
           + QStringLiteral("</span>");
}

void DashboardPage::update_colors(const ColorTable &colors)
{
    // The labels and lines built, or last styled by a pass, in the other
    // look: the day's figures, the captions, the separators and the icon's
    // box would keep its colours (a near-white figure on a white card) until
    // the next pass.
    const ColorTable &other = colors.bg_app == ThemeColors::DARK.bg_app ? ThemeColors::LIGHT : ThemeColors::DARK;
    for (QFrame *frame : findChildren<QFrame *>()) {
        if (!qobject_cast<QLabel *>(frame) && frame->frameShape() != QFrame::VLine)
            continue;
        const QString sheet = frame->styleSheet();
        if (sheet.isEmpty())
            continue;
        const QString recoloured = in_look(sheet, other, colors);
        if (recoloured != sheet)
            frame->setStyleSheet(recoloured);
    }
    btn_ai_suggest->setStyleSheet(suggest_button_style(colors));
    // The live card's labels and the insights, in the new look.
    lbl_timer->setStyleSheet(QStringLiteral("font-family:'Segoe UI',monospace;font-size:24px;font-weight:700;color:")
                             + colors.text_main + QStringLiteral(";"));
    lbl_app_name->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;color:") + colors.text_main
                                + QStringLiteral(";"));
    lbl_window_title->setStyleSheet(QStringLiteral("font-size:12px;color:") + colors.text_dim + QStringLiteral(";"));
    lbl_category->setStyleSheet(QStringLiteral("color:") + colors.text_dim
                                + QStringLiteral(";font-weight:700;font-size:11px;padding-right:15px;"));
    lbl_insights->setStyleSheet(QStringLiteral("color:") + colors.text_main
                                + QStringLiteral("; font-size: 13px; line-height: 1.5;"));
    lbl_insights->setText(recolour_insights(lbl_insights->text(), colors));
}
