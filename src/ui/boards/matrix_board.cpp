#include "ui/boards/matrix_board.h"

#include "core/storage/task_store.h"
#include "core/tracker.h"
#include "ui/app_context.h"
#include "ui/boards/board_actions.h"
#include "ui/boards/card_list.h"
#include "ui/boards/card_maker.h"
#include "ui/boards/matrix_list.h"
#include "ui/page_freshness.h"
#include "ui/boards/task_actions.h"
#include "ui/boards/task_card.h"
#include "ui/boards/task_fields.h"
#include "ui/theme.h"
#include "utils/config_manager.h"
#include "utils/setting_keys.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

const QString kHigh = QStringLiteral("high");

// Scoped to the frame itself: a sheet for every QFrame would box each label
// of each card in the quadrant's border.
QString frame_sheet(const QFrame *frame, const ColorTable &colors, const QString &accent)
{
    return QStringLiteral("QFrame#") + frame->objectName() + QStringLiteral(" { background-color: ") + colors.bg_app
           + QStringLiteral("; border-radius: 8px; border: 1px solid ") + colors.border
           + QStringLiteral("; border-top: 4px solid ") + accent + QStringLiteral("; }");
}

// The last day a deadline may fall on and still be urgent; none when it
// lies outside the calendar.
std::optional<QDate> urgent_until(const QDate &today, int days)
{
    const QDate limit = today.addDays(days);
    if (!limit.isValid() || limit.year() < 1 || limit.year() > 9999)
        return std::nullopt;
    return limit;
}

bool is_urgent(const TaskRecord &task, const std::optional<QDate> &until)
{
    if (task_fields::read_tags(task.tags).contains(QStringLiteral("urgent")))
        return true;
    if (!task.end_date || task.end_date->isEmpty() || !until)
        return false;
    const std::optional<task_fields::TaskDate> end = task_fields::read_task_date(*task.end_date);
    // Only the day counts, its time of day not.
    return end && end->value.date() <= *until;
}

} // namespace

const std::array<MatrixBoardWidget::Quadrant, 4> &MatrixBoardWidget::quadrants_data()
{
    static const std::array<Quadrant, 4> table = {{
        {1, QStringLiteral("🔥 СДЕЛАТЬ СЕЙЧАС"), QStringLiteral("Важно и Срочно"), "error", 0, 0},
        {2, QStringLiteral("📅 ЗАПЛАНИРОВАНО"), QStringLiteral("Важно, Не срочно"), "accent", 0, 1},
        {3, QStringLiteral("🛠 РУТИНА / БЫСТРЫЕ ДЕЛА"), QStringLiteral("Не важно, Срочно"), "warning", 1, 0},
        {4, QStringLiteral("🗑 БЭКЛОГ / ОТЛОЖИТЬ"), QStringLiteral("Не важно, Не срочно"), "text_dim", 1, 1},
    }};
    return table;
}

std::optional<int> MatrixBoardWidget::quadrant_of(const TaskRecord &task, const QDate &today, int days)
{
    if (task.status == QLatin1String("done"))
        return std::nullopt;
    const bool important = task.priority == kHigh;
    const bool urgent = is_urgent(task, urgent_until(today, days));
    if (important)
        return urgent ? 1 : 2;
    return urgent ? 3 : 4;
}

MatrixBoardWidget::MatrixBoardWidget(AppContext &context, QWidget *parent)
    : QWidget(parent), context_(context), colors_(&context.colors())
{
    setObjectName(QStringLiteral("matrix_board"));
    _setup_ui();
    apply_theme_colors();
    // Followed from the first reload on (see request_rebuild).
    connect(&context_, &AppContext::tasksChanged, this, &MatrixBoardWidget::request_rebuild);
    // The cards show the time tracked on each task (a stored session may
    // change it) and urgency counts from today with the threshold setting.
    freshness_ = new PageFreshness(context_, PageFreshness::sessions | PageFreshness::tasks,
                                   {QString::fromLatin1(setting_keys::urgency_threshold_days)}, this);
}

void MatrixBoardWidget::_setup_ui()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lbl_title = new QLabel(QStringLiteral("МАТРИЦА ЭЙЗЕНХАУЭРА"), this);
    lbl_title->setObjectName(QStringLiteral("lbl_title"));
    layout->addWidget(lbl_title);
    layout->addSpacing(10);

    grid = new QGridLayout;
    grid->setSpacing(15);
    for (const Quadrant &q : quadrants_data()) {
        auto *frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("matrix_quadrant_%1").arg(q.id));
        auto *column = new QVBoxLayout(frame);

        auto *header = new QVBoxLayout;
        header->setSpacing(2);
        auto *title = new QLabel(q.title, frame);
        title->setObjectName(QStringLiteral("matrix_title_%1").arg(q.id));
        auto *desc = new QLabel(q.subtitle, frame);
        desc->setObjectName(QStringLiteral("matrix_desc_%1").arg(q.id));
        header->addWidget(title);
        header->addWidget(desc);
        column->addLayout(header);

        auto *line = new QFrame(frame);
        line->setObjectName(QStringLiteral("matrix_line_%1").arg(q.id));
        line->setFrameShape(QFrame::HLine);
        // Drawn in the sheet's colour, not the palette's two shades.
        line->setFrameShadow(QFrame::Plain);
        column->addWidget(line);

        auto *list = new MatrixListWidget(q.id, frame);
        list->setAccessibleName(q.title);
        connect(list, &MatrixListWidget::task_dropped, this, &MatrixBoardWidget::on_task_dropped);
        column->addWidget(list);
        lists[q.id] = list;

        quadrant_frames.push_back(frame);
        quadrant_titles.push_back(title);
        quadrant_descs.push_back(desc);
        lines.push_back(line);
        grid->addWidget(frame, q.row, q.column);
    }
    layout->addLayout(grid);
}

void MatrixBoardWidget::apply_theme_colors()
{
    const ColorTable &c = *colors_;
    lbl_title->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 700; color: ") + c.text_dim
                             + QStringLiteral("; text-transform: uppercase; letter-spacing: 0.5px;"));
    for (std::size_t i = 0; i < quadrants_data().size(); ++i) {
        const Quadrant &q = quadrants_data()[i];
        quadrant_frames[i]->setStyleSheet(frame_sheet(quadrant_frames[i], c, c.value(q.colour)));
        quadrant_titles[i]->setStyleSheet(QStringLiteral("font-weight: bold; color: ") + c.text_main
                                          + QStringLiteral("; font-size: 14px; border: none; background: transparent;"));
        quadrant_descs[i]->setStyleSheet(QStringLiteral("color: ") + c.text_dim
                                         + QStringLiteral("; font-size: 11px; border: none; background: transparent;"));
        lines[i]->setStyleSheet(QStringLiteral("color: ") + c.border + QStringLiteral("; background: transparent;"));
    }
}

void MatrixBoardWidget::update_colors(const ColorTable &colors)
{
    colors_ = &colors;
    apply_theme_colors();
    // The cards take the new colours now, or when the board shows again.
    if (!loaded_)
        return;
    if (isVisible())
        reload_matrix();
    else
        stale_ = true;
}

void MatrixBoardWidget::drop_cards()
{
    if (!loaded_)
        return;
    for (const auto &[id, list] : lists)
        card_list::drop(list);
    stale_ = true;
}

void MatrixBoardWidget::request_rebuild()
{
    if (!loaded_)
        return; // never shown yet: the first showing reads everything
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    if (rebuild_pending_)
        return;
    rebuild_pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (rebuild_pending_)
                reload_matrix();
        },
        Qt::QueuedConnection);
}

void MatrixBoardWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Queued: the page's own reload as it is opened makes it one rebuild.
    if (stale_)
        request_rebuild();
}

void MatrixBoardWidget::set_active_task(std::optional<std::int64_t> task_id)
{
    if (active_task_id_ == task_id)
        return;
    active_task_id_ = task_id;
    request_rebuild();
}

void MatrixBoardWidget::reload_matrix()
{
    loaded_ = true;
    rebuild_pending_ = false;
    stale_ = false;
    freshness_->mark_read();

    TaskStore *store = context_.tasks();
    tasks_ = store ? store->get_all_tasks_with_time() : std::vector<TaskRecord>{};
    const LocalDateTime now = context_.clock().now();
    const QDate today = now.date();
    const int days = context_.config().urgency_threshold_days();
    // Each quadrant's cards in storage's order; the cards whose content did
    // not change are kept (card_list).
    std::map<int, std::vector<const TaskRecord *>> shown;
    for (const TaskRecord &task : tasks_)
        if (const std::optional<int> quadrant = quadrant_of(task, today, days))
            shown[*quadrant].push_back(&task);
    next_dust_change_.reset();
    for (const auto &[id, list] : lists) {
        const std::vector<const TaskRecord *> &quadrant = shown[id];
        std::vector<card_list::Entry> entries;
        entries.reserve(quadrant.size());
        for (const TaskRecord *task : quadrant) {
            const bool is_active = active_task_id_ && *active_task_id_ == task->id;
            entries.push_back({task->id, TaskCard::content_key(*task, *colors_, is_active, now), task->title,
                               TaskCard::shape_key(*task, is_active, now)});
            _note_dust_change(*task, now);
        }
        card_list::fill(list, entries, card_maker::for_board(this, quadrant, colors_, active_task_id_, now));
    }
}

void MatrixBoardWidget::_note_dust_change(const TaskRecord &task, const LocalDateTime &now)
{
    // A card's dust mark appears, or its count of days grows, each whole day
    // after the task's creation.
    const std::optional<LocalDateTime> created = LocalDateTime::parse(task.created_at);
    if (!created || !now.is_valid() || task.status == QLatin1String("done"))
        return;
    const double age = created->secs_to(now);
    if (age < 0)
        return;
    const LocalDateTime next = now.add_secs((std::floor(age / 86400.0) + 1) * 86400.0 - age);
    if (!next_dust_change_ || next < *next_dust_change_)
        next_dust_change_ = next;
}

void MatrixBoardWidget::reload_when_changed()
{
    if (!loaded_ || stale_ || rebuild_pending_ || freshness_->stale()
        || (next_dust_change_ && !(context_.clock().now() < *next_dust_change_)))
        reload_matrix();
}

const TaskRecord *MatrixBoardWidget::_listed(std::int64_t task_id) const
{
    const auto it = std::find_if(tasks_.begin(), tasks_.end(), [&](const TaskRecord &t) { return t.id == task_id; });
    return it == tasks_.end() ? nullptr : &*it;
}

void MatrixBoardWidget::on_task_dropped(qint64 task_id, int new_quadrant_id)
{
    TaskStore *store = context_.tasks();
    if (!store)
        return;
    // Read anew: the deadline as stored now, and nothing for a task gone meanwhile.
    const std::vector<TaskRecord> tasks = store->get_all_tasks_with_time();
    const auto it = std::find_if(tasks.begin(), tasks.end(), [&](const TaskRecord &t) { return t.id == task_id; });
    if (it == tasks.end())
        return;
    const LocalDateTime now = context_.clock().now();
    const QString today = now.date_str();
    const QString tomorrow = now.add_days(1).date_str();
    QString end = it->end_date.value_or(QString());
    if (end.isEmpty())
        end = tomorrow;
    // Compared as texts: a deadline of today with a time of day sorts after
    // today's date and is kept; an earlier one, or today's date alone, moves
    // to tomorrow.
    const QString later = end <= today ? tomorrow : end;

    TaskDetails details;
    switch (new_quadrant_id) {
    case 1: details.priority = kHigh; details.end_date = today; break;
    case 2: details.priority = kHigh; details.end_date = later; break;
    case 3: details.priority = QStringLiteral("medium"); details.end_date = today; break;
    case 4: details.priority = QStringLiteral("low"); details.end_date = later; break;
    default: return;
    }
    store->update_task_details(task_id, details, true);
    // The store's change rebuilds too; an unchanged row puts the card back.
    request_rebuild();
}

void MatrixBoardWidget::delete_task(qint64 task_id)
{
    const auto stop = board_actions::delete_task(context_, this, QStringLiteral("Удалить задачу?"), task_id,
                                                 active_task_id_, [this](std::int64_t id) { return _listed(id); });
    if (stop)
        Q_EMIT task_play_state_changed(stop->task_id, stop->keyword, stop->title, stop->project, false);
}

void MatrixBoardWidget::toggle_play(qint64 task_id, const QString &keyword, const QString &title,
                                    const QString &project)
{
    const board_actions::PlayChange change =
        board_actions::toggle_play(context_, active_task_id_, task_id, keyword, title, project);
    Q_EMIT task_play_state_changed(change.task_id, change.keyword, change.title, change.project, change.playing);
    request_rebuild();
}

void MatrixBoardWidget::edit_task(const TaskRecord &task)
{
    task_actions::edit_task(context_, this, task);
}
