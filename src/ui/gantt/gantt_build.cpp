// The chart's build: every stored task laid out anew, grouped by project,
// over a date range fitted to the tasks.
#include "ui/gantt/gantt_widget.h"

#include "core/storage/task_store.h"
#include "core/tracker_services.h"
#include "ui/app_context.h"
#include "ui/background_jobs.h"
#include "ui/boards/task_fields.h"
#include "ui/gantt/gantt_dependency_arrow.h"
#include "ui/gantt/gantt_signals.h"
#include "ui/gantt/gantt_task_bar.h"
#include "ui/gantt/gantt_titles.h"
#include "ui/page_freshness.h"
#include "ui/theme.h"
#include "utils/pymath.h"

#include <QColor>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHash>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double DAY_SECS = 86400.0;
// The least drawn length of a task that is not a milestone, and the length
// given to one whose end comes before its start.
constexpr double HOUR_SECS = 3600.0;

const QString &no_project()
{
    static const QString name = QStringLiteral("Без проекта");
    return name;
}

// The table's and the tooltip's status text; empty for an unknown status.
QString status_text(const QString &status)
{
    if (status == QLatin1String("todo"))
        return QStringLiteral("Сделать");
    if (status == QLatin1String("in_progress"))
        return QStringLiteral("В работе");
    if (status == QLatin1String("done"))
        return QStringLiteral("Готово");
    return QString();
}

// A bar's colour: done first, then the tags in this order of precedence (not
// the order of the tag table), then in progress, else dimmed.
QString bar_colour(const TaskRecord &task, const QStringList &tags, const ColorTable &colors)
{
    if (task.status == QLatin1String("done"))
        return colors.success;
    static const char *const precedence[] = {"urgent", "blocked", "bug", "research", "idea", "routine"};
    for (const char *key : precedence) {
        const QString tag = QLatin1String(key);
        if (tags.contains(tag))
            return task_fields::find_tag(tag)->colour;
    }
    if (task.status == QLatin1String("in_progress"))
        return colors.accent;
    return colors.text_dim;
}

bool same_minute(const LocalDateTime &a, const LocalDateTime &b)
{
    return a.date() == b.date() && a.time().hour() == b.time().hour() && a.time().minute() == b.time().minute();
}

// Whether a stored task date is missing, empty or unreadable.
bool unreadable_date(const std::optional<QString> &text)
{
    return !text || text->isEmpty() || !task_fields::read_task_date(*text);
}

// A stored task date, or `fallback` when it is missing, empty or unreadable.
LocalDateTime read_date_or(const std::optional<QString> &text, const LocalDateTime &fallback)
{
    if (!text || text->isEmpty())
        return fallback;
    const std::optional<task_fields::TaskDate> date = task_fields::read_task_date(*text);
    return date ? date->value : fallback;
}

// The day a stored date names by its first ten characters, for the range.
std::optional<QDate> day_of(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const std::optional<task_fields::TaskDate> date = task_fields::read_task_date(text->left(10));
    if (!date)
        return std::nullopt;
    return date->value.date();
}

// "2 дн. 6 ч.", "3 дн.", "5 ч." (a milestone: "0 ч.").
QString duration_text(double secs)
{
    const auto whole = static_cast<std::int64_t>(std::floor(secs));
    const std::int64_t days = pymath::floor_div(whole, 86400);
    const std::int64_t hours = pymath::floor_div(pymath::floor_mod(whole, 86400), 3600);
    if (days > 0 && hours > 0)
        return QStringLiteral("%1 дн. %2 ч.").arg(days).arg(hours);
    if (days > 0)
        return QStringLiteral("%1 дн.").arg(days);
    return QStringLiteral("%1 ч.").arg(hours);
}

QString time_text(std::int64_t spent, std::int64_t estimate)
{
    const std::int64_t spent_h = pymath::floor_div(spent, 3600);
    const std::int64_t spent_m = pymath::floor_div(pymath::floor_mod(spent, 3600), 60);
    const QString spent_text = spent_h > 0 ? QStringLiteral("%1ч %2м").arg(spent_h).arg(spent_m)
                                           : QStringLiteral("%1м").arg(spent_m);
    if (estimate > 0) {
        const std::int64_t estimate_h = pymath::floor_div(estimate, 3600);
        const std::int64_t percent =
            std::min<std::int64_t>(100, pymath::trunc(static_cast<double>(spent) / static_cast<double>(estimate) * 100));
        return QStringLiteral("⏱️ Прогресс: <b>") + spent_text + QStringLiteral(" / ") + QString::number(estimate_h)
               + QStringLiteral("ч (") + QString::number(percent) + QStringLiteral("%)</b>");
    }
    return QStringLiteral("⏱️ Потрачено: <b>") + spent_text + QStringLiteral("</b> (без оценки)");
}

// The tooltip's HTML. Every text from the task is escaped: a title such as
// "<b>x</b>" shows as written.
QString tooltip(const TaskRecord &task, const QStringList &tags, bool milestone, const LocalDateTime &t_start,
                const LocalDateTime &t_end, const ColorTable &colors)
{
    const QString status = status_text(task.status);
    const QString date_form = QStringLiteral("dd.MM.yyyy HH:mm");
    QString html = QStringLiteral("<div style='white-space: nowrap;'><b>");
    html += task_fields::priority_icon(task.priority);
    html += QLatin1Char(' ');
    html += task.title.toHtmlEscaped();
    html += QStringLiteral("</b> (");
    html += milestone ? QStringLiteral("Веха") : QStringLiteral("Задача");
    html += QStringLiteral(")<br><span style='color: ");
    html += colors.text_dim;
    html += QStringLiteral(";'>📁 ");
    html += task.project.isEmpty() ? no_project() : task.project.toHtmlEscaped();
    html += QStringLiteral(" | 📌 ");
    html += status.isEmpty() ? QStringLiteral("Неизвестно") : status;
    html += QStringLiteral("</span><br><hr>📅 ");
    html += t_start.format(date_form);
    html += QStringLiteral(" ➔ ");
    html += t_end.format(date_form);
    html += QStringLiteral(" (");
    html += duration_text(t_start.secs_to(t_end));
    html += QStringLiteral(")<br>");
    html += time_text(task.spent_sec, task.estimate_sec);
    if (!tags.isEmpty()) {
        QStringList labels;
        labels.reserve(tags.size());
        for (const QString &key : tags) {
            const task_fields::Tag *tag = task_fields::find_tag(key);
            labels << (tag ? tag->label : key.toHtmlEscaped());
        }
        html += QStringLiteral("<br>🏷️ Теги: ") + labels.join(QStringLiteral(", "));
    }
    html += QStringLiteral("</div>");
    return html;
}

// A button's text shows "&" as itself, not as a shortcut mark.
QString button_text(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

struct Group
{
    QString name;
    std::vector<const TaskRecord *> tasks;
};

} // namespace

void GanttWidget::reload_data()
{
    if (_reload_scheduled)
        return;
    _reload_scheduled = true;
    QTimer::singleShot(0, this, &GanttWidget::_do_reload_data);
}

void GanttWidget::_on_tasks_changed()
{
    // Off screen the chart waits: the next showing rebuilds it.
    if (isVisible())
        reload_data();
    else
        stale_ = true;
}

void GanttWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown after a change of the tasks: read again (once with the page's
    // own request as it is opened). Shown in a look that came while it was
    // hidden: drawn again in it, from what it shows when nothing else changed.
    if (_reload_scheduled || reading_)
        return;
    if (stale_ || (redraw_owed_ && freshness_->stale()))
        _reload_in_background();
    else if (redraw_owed_)
        build_from(shown_tasks_);
}

void GanttWidget::show_again()
{
    // The view is centred on the current time on every showing; a rebuild
    // that follows centres it again.
    _centre_on_now();
    if (_reload_scheduled || reading_)
        return; // a rebuild of this pass, or a read under way, brings the news
    if (stale_ || freshness_->stale()) {
        _reload_in_background();
        return;
    }
    // Nothing read changed. A bar without a readable start stands at the
    // build's time: built again once the clock is in another minute (its
    // tooltip names the minute; within one it moves less than a pixel).
    if (redraw_owed_ || (uses_now_ && !same_minute(built_at_, context_.clock().now())))
        build_from(shown_tasks_);
}

void GanttWidget::_reload_in_background()
{
    stale_ = false;
    TaskStore *store = context_.tasks();
    if (!store) {
        reload_data();
        return;
    }
    const quint64 serial = ++load_serial_;
    reading_ = true;
    const PageFreshness::Mark mark = freshness_->mark();
    context_.jobs().run([store](const JobControl &) { return store->get_all_tasks_with_time(); },
                        [this, serial, mark](const std::vector<TaskRecord> &tasks) {
                            if (serial != load_serial_)
                                return; // a later read or rebuild holds newer tasks
                            reading_ = false;
                            freshness_->mark_read(mark);
                            const LocalDateTime now = context_.clock().now();
                            if (!redraw_owed_ && tasks == shown_tasks_ && built_at_.date() == now.date()
                                && (!uses_now_ || same_minute(built_at_, now)))
                                return;
                            build_from(tasks);
                        },
                        this);
}

void GanttWidget::_centre_on_now()
{
    update_current_time_line();
    safe_scroll_to_today();
}

void GanttWidget::toggle_project(const QString &proj_name)
{
    if (collapsed_projects.contains(proj_name))
        collapsed_projects.remove(proj_name);
    else
        collapsed_projects.insert(proj_name);
    reload_data();
}

void GanttWidget::_do_reload_data()
{
    // A request from here on schedules one more rebuild.
    _reload_scheduled = false;
    stale_ = false;
    ++load_serial_; // the answer of a background read still running is older
    reading_ = false;
    const PageFreshness::Mark mark = freshness_->mark();
    std::vector<TaskRecord> tasks;
    if (TaskStore *store = context_.tasks())
        tasks = store->get_all_tasks_with_time();
    freshness_->mark_read(mark);
    build_from(tasks);
}

void GanttWidget::build_from(const std::vector<TaskRecord> &tasks)
{
    // The scroll link stays quiet while the rows change.
    QScrollBar *table_scroll = table->verticalScrollBar();
    QScrollBar *view_scroll = view->verticalScrollBar();
    table_scroll->blockSignals(true);
    view_scroll->blockSignals(true);

    table->setRowCount(0);
    table->clearContents();

    // The range: from three days before the earliest start (today at the
    // latest) to a week after the latest end (a week from today at the
    // earliest). Every task counts, in a folded group too.
    const LocalDateTime now = context_.clock().now();
    const QDate today = now.date();
    built_at_ = now;
    redraw_owed_ = false;
    if (&tasks != &shown_tasks_)
        shown_tasks_ = tasks;
    uses_now_ = std::any_of(tasks.begin(), tasks.end(),
                            [](const TaskRecord &task) { return unreadable_date(task.start_date); });
    QDate earliest = today;
    QDate latest = today.addDays(7);
    for (const TaskRecord &task : tasks) {
        if (const std::optional<QDate> day = day_of(task.start_date); day && *day < earliest)
            earliest = *day;
        if (const std::optional<QDate> day = day_of(task.end_date); day && *day > latest)
            latest = *day;
    }
    start_date = earliest.addDays(-3);
    const qint64 span_days = start_date.daysTo(latest) + 7;
    const int days_count = static_cast<int>(std::min<qint64>(span_days, std::numeric_limits<int>::max()));

    // Groups in the order of their first tasks, each in storage order.
    std::vector<Group> groups;
    QHash<QString, std::size_t> group_of;
    for (const TaskRecord &task : tasks) {
        const QString name = task.project.isEmpty() ? no_project() : task.project;
        auto it = group_of.find(name);
        if (it == group_of.end()) {
            it = group_of.insert(name, groups.size());
            groups.push_back({name, {}});
        }
        groups[it.value()].tasks.push_back(&task);
    }
    int total = 0;
    for (const Group &group : groups)
        total += 1 + (collapsed_projects.contains(group.name) ? 0 : static_cast<int>(group.tasks.size()));
    table->setRowCount(total);

    // The grid empties the scene (the bars not kept, the links and the
    // placements go too).
    _keep_bars_at_rest();
    draw_grid(days_count, std::max(10, total + 1));

    titles_->begin_build();
    const LocalDateTime origin(start_date, QTime(0, 0), 0);
    int row = 0;
    for (const Group &group : groups) {
        const bool collapsed = collapsed_projects.contains(group.name);
        _add_group_row(row++, group.name, collapsed);
        if (collapsed)
            continue;
        for (const TaskRecord *task : group.tasks)
            _add_task_row(row++, *task, now, origin);
    }
    kept_bars_.clear(); // the bars no row kept, before their titles may go
    titles_->end_build();
    _add_links(tasks);

    if (today_line)
        QTimer::singleShot(50, this, &GanttWidget::safe_scroll_to_today);

    table_scroll->blockSignals(false);
    view_scroll->blockSignals(false);
    // Values that moved silently (fewer rows, a shorter range) are passed on
    // now, and the grid follows the view where it ended up.
    if (table_scroll->value() != view_scroll->value())
        table_scroll->setValue(view_scroll->value());
    draw_grid_window(false);
}

void GanttWidget::_keep_bars_at_rest()
{
    // The bars at rest are taken off the scene first: the rows keep those
    // whose task, place and look did not change (making a bar, its title and
    // its wiring is the build's dearest part).
    kept_bars_.clear();
    for (const auto &[id, bar] : task_bars) {
        bar->forget_arrows();
        const auto key = bar_keys_.find(id);
        if (!bar->at_rest() || key == bar_keys_.end())
            continue;
        scene->removeItem(bar);
        kept_bars_[id] = {std::unique_ptr<GanttTaskBar>(bar), key->second};
    }
    bar_keys_.clear();
}

void GanttWidget::_add_group_row(int row, const QString &name, bool collapsed)
{
    const ColorTable &colors = *colors_;
    const QString shown = (collapsed ? QStringLiteral("▶ ") : QStringLiteral("▼ ")) + name;
    // Styled by the table's sheet (update_colors): one sheet for every group.
    auto *button = new QPushButton(button_text(shown));
    button->setObjectName(QStringLiteral("gantt_group"));
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [this, name] { toggle_project(name); });
    table->setCellWidget(row, 0, button);
    // A table offers its cells, not the widgets on them, to screen readers:
    // the cell under the button carries the group's name for them.
    auto *header = new QTableWidgetItem;
    header->setData(Qt::AccessibleTextRole, shown);
    header->setFlags(Qt::NoItemFlags);
    table->setItem(row, 0, header);
    auto *band = new QTableWidgetItem;
    band->setBackground(QColor(colors.bg_hover));
    band->setFlags(Qt::NoItemFlags);
    table->setItem(row, 1, band);
}

void GanttWidget::_add_task_row(int row, const TaskRecord &task, const LocalDateTime &now,
                                const LocalDateTime &origin)
{
    const ColorTable &colors = *colors_;
    // The table shows; editing a cell would store nothing.
    constexpr Qt::ItemFlags shown = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    auto *title = new QTableWidgetItem(QStringLiteral("   ") + task.title);
    title->setFlags(shown);
    table->setItem(row, 0, title);
    auto *status = new QTableWidgetItem(status_text(task.status));
    status->setFlags(shown);
    table->setItem(row, 1, status);

    // A missing or unreadable start is now; a missing or unreadable end is
    // the start (a milestone). An end before the start becomes an hour.
    const LocalDateTime t_start = read_date_or(task.start_date, now);
    LocalDateTime t_end = read_date_or(task.end_date, t_start);
    const double stored_span = t_start.secs_to(t_end);
    const bool milestone = t_start == t_end;
    if (t_end < t_start)
        t_end = t_start.add_secs(HOUR_SECS);

    const double dw = day_width;
    const double x = origin.secs_to(t_start) / DAY_SECS * dw;
    const double drawn = milestone ? DAY_SECS : std::max(HOUR_SECS, t_start.secs_to(t_end));
    const double width = drawn / DAY_SECS * dw;
    const double y = (row + 1) * ROW_HEIGHT;
    const QStringList tags = task_fields::read_tags(task.tags);

    const int id = static_cast<int>(task.id);
    const QString colour = bar_colour(task, tags, colors);
    const QString priority = task.priority.isEmpty() ? task_fields::kDefaultPriority : task.priority;
    const QString tip = tooltip(task, tags, milestone, t_start, t_end, colors);
    // What the bar is made of apart from its place and tooltip (a kept bar
    // is put in place and given its tooltip as a new one would be).
    const QString key = QStringList{task.title, QString::number(width, 'g', 17), colour, QString::number(day_width),
                                    QString::number(task.spent_sec), QString::number(task.estimate_sec),
                                    QString::number(int(milestone)), priority}
                            .join(QChar(0x1f));
    if (const auto kept = kept_bars_.find(id); kept != kept_bars_.end() && kept->second.key == key
                                               && kept->second.bar->rect().width() == width) {
        GanttTaskBar *bar = kept->second.bar.release();
        kept_bars_.erase(kept);
        titles_->keep(bar->text_item()->document());
        bar->setPos(x, y + 5);
        bar->setToolTip(tip);
        scene->addItem(bar);
        task_bars[id] = bar;
        bar_keys_[id] = key;
        placements_[id] = BarPlacement{x / dw, width / dw, stored_span};
        return;
    }
    auto *bar = new GanttTaskBar(id, task.title, x, y, width, colour, day_width, task.spent_sec, task.estimate_sec,
                                 milestone, priority, nullptr, titles_.get());
    bar->setToolTip(tip);

    GanttSignals *out = bar->signals();
    connect(out, &GanttSignals::date_changed, this, &GanttWidget::on_task_date_changed);
    connect(out, &GanttSignals::create_requested, this, [this] { on_create_requested(); });
    connect(out, &GanttSignals::create_milestone_requested, this, [this] { on_create_milestone_requested(); });
    connect(out, &GanttSignals::duplicate_requested, this, &GanttWidget::on_duplicate_requested);
    connect(out, &GanttSignals::edit_requested, this, &GanttWidget::on_edit_requested);
    connect(out, &GanttSignals::dependency_created, this, &GanttWidget::on_dependency_created);
    connect(out, &GanttSignals::task_deleted, this, &GanttWidget::on_task_deleted);
    connect(out, &GanttSignals::status_changed, this, &GanttWidget::on_status_changed);
    connect(out, &GanttSignals::tracking_started, this, &GanttWidget::on_tracking_started);
    connect(out, &GanttSignals::links_cleared, this, &GanttWidget::on_links_cleared);
    connect(out, &GanttSignals::move_requested, this, &GanttWidget::on_move_requested);

    scene->addItem(bar);
    task_bars[id] = bar;
    bar_keys_[id] = key;
    // As the bar reports itself: its x and width over the day's width.
    placements_[id] = BarPlacement{x / dw, width / dw, stored_span};
}

void GanttWidget::_add_links(const std::vector<TaskRecord> &tasks)
{
    const QString colour = colors_->text_dim;
    for (const TaskRecord &task : tasks) {
        const auto own = task_bars.find(static_cast<int>(task.id));
        if (own == task_bars.end())
            continue;
        for (const std::int64_t id : task_dependency_ids(task.depends_on)) {
            if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max())
                continue;
            const auto from = task_bars.find(static_cast<int>(id));
            if (from == task_bars.end())
                continue;
            auto *arrow = new GanttDependencyArrow(from->second, own->second, colour);
            from->second->add_arrow_out(arrow);
            own->second->add_arrow_in(arrow);
            scene->addItem(arrow);
            dependency_arrows.append(arrow);
        }
    }
}

void GanttWidget::safe_scroll_to_today()
{
    // Read when the timer fires: the line of the latest grid, if it still exists.
    if (!today_line || today_line->scene() != scene)
        return;
    view->horizontalScrollBar()->setValue(
        static_cast<int>(today_line->line().x1() - view->viewport()->width() / 2.0));
    centred_at_ = view->horizontalScrollBar()->value();
}
