#include "ui/boards/kanban_board.h"

#include "core/storage/task_store.h"
#include "core/tracker.h"
#include "ui/app_context.h"
#include "ui/background_jobs.h"
#include "ui/boards/board_actions.h"
#include "ui/boards/card_list.h"
#include "ui/boards/card_maker.h"
#include "ui/boards/kanban_list.h"
#include "ui/boards/task_actions.h"
#include "ui/page_freshness.h"
#include "ui/boards/task_card.h"
#include "ui/theme.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <memory>

namespace {

const QString kAllProjects = QStringLiteral("Все проекты");
const QString kInProgress = QStringLiteral("in_progress");
constexpr int kWipMin = 1;
constexpr int kWipMax = 20;

// Scoped to the frame itself: a sheet without a selector would reach every
// label of every card in the column and box it in the column's border.
QString frame_sheet(const QFrame *frame, const QString &background, const QString &border)
{
    return QStringLiteral("QFrame#") + frame->objectName() + QStringLiteral(" { background-color: ") + background
           + QStringLiteral("; border-radius: 8px; border: ") + border + QStringLiteral("; }");
}

QString header_sheet(const QString &colour)
{
    return QStringLiteral("font-weight: bold; color: ") + colour + QStringLiteral("; padding: 5px;");
}

// A new sheet restyles the widget and everything in it (a column: all its
// cards), so an unchanged one is not set again.
void restyle(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

} // namespace

const std::vector<QString> &KanbanBoardWidget::statuses()
{
    static const std::vector<QString> keys = {QStringLiteral("todo"), kInProgress, QStringLiteral("done")};
    return keys;
}

KanbanBoardWidget::KanbanBoardWidget(AppContext &context, QWidget *parent, bool build_now)
    : QWidget(parent), context_(context), colors_(&context.colors())
{
    setObjectName(QStringLiteral("kanban_board"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _build_top_row(layout);
    _build_columns(layout);

    // A change made anywhere (a dialog, the Gantt chart, the journal, the
    // REST thread) shows here; a drop or a deletion of the board's own too.
    connect(&context_, &AppContext::tasksChanged, this, &KanbanBoardWidget::request_rebuild);
    // The cards show the time tracked on each task: a stored session may
    // change it (shown at the next opening of the page).
    freshness_ = new PageFreshness(context_, PageFreshness::sessions, {}, this);

    apply_theme_colors();
    if (build_now)
        reload_board();
    else
        stale_ = true;
    constructing_ = false;
}

void KanbanBoardWidget::_build_top_row(QVBoxLayout *layout)
{
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("ЦЕНТР ЗАДАЧ"), this);
    title->setObjectName(QStringLiteral("card_title"));
    top->addWidget(title);
    top->addStretch();

    auto *wip = new QHBoxLayout;
    auto *wip_label = new QLabel(QStringLiteral("Лимит 'В работе':"), this);
    wip_label_ = wip_label;
    wip_label->setObjectName(QStringLiteral("wip_label"));
    wip_label->setToolTip(QStringLiteral(
        "<b>WIP Limit (Work In Progress)</b><br>Ограничивает количество одновременно выполняемых задач.<br>"
        "Помогает сфокусироваться и быстрее доводить дела до конца, а не плодить недоделки."));
    wip->addWidget(wip_label);
    spin_wip = new QSpinBox(this);
    spin_wip->setObjectName(QStringLiteral("spin_wip"));
    spin_wip->setRange(kWipMin, kWipMax);
    // Set before the change is followed: building the board writes nothing.
    spin_wip->setValue(wip_limit());
    spin_wip->setToolTip(QStringLiteral("Максимальное количество задач в колонке 'В работе'"));
    spin_wip->setFixedWidth(80);
    // The label names the box, for screen readers too.
    wip_label->setBuddy(spin_wip);
    connect(spin_wip, &QSpinBox::valueChanged, this, &KanbanBoardWidget::_on_wip_changed);
    wip->addWidget(spin_wip);
    top->addLayout(wip);
    top->addSpacing(15);

    filter_project = new QComboBox(this);
    filter_project->setObjectName(QStringLiteral("filter_project"));
    filter_project->addItem(kAllProjects);
    // The project names as they are now; the list is not refilled later.
    for (const config_values::ProjectEntry &project : config_values::project_entries(context_.config().projects()))
        filter_project->addItem(QString::fromStdString(project.name));
    connect(filter_project, &QComboBox::currentTextChanged, this, &KanbanBoardWidget::reload_board);
    top->addWidget(filter_project);

    auto *add = new QPushButton(QStringLiteral("+ Новая задача"), this);
    add->setObjectName(QStringLiteral("btn_primary"));
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, &KanbanBoardWidget::show_add_dialog);
    top->addWidget(add);
    layout->addLayout(top);
}

void KanbanBoardWidget::_build_columns(QVBoxLayout *layout)
{
    static const QString headers[] = {QStringLiteral("СДЕЛАТЬ"), QStringLiteral("В РАБОТЕ"), QStringLiteral("ГОТОВО")};
    board_layout = new QHBoxLayout;
    for (std::size_t i = 0; i < statuses().size(); ++i) {
        const QString &status = statuses()[i];
        auto *frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("kanban_column_") + status);
        auto *column = new QVBoxLayout(frame);
        auto *header = new QLabel(headers[i], frame);
        header->setObjectName(QStringLiteral("kanban_header_") + status);
        column->addWidget(header);
        auto *list = new KanbanListWidget(status, frame);
        connect(list, &KanbanListWidget::task_dropped, this, &KanbanBoardWidget::on_task_dropped);
        // A card moved within its column stores nothing: the next opening of
        // the page shows storage's order again.
        connect(list->model(), &QAbstractItemModel::rowsMoved, this, [this] { stale_ = true; });
        column->addWidget(list);
        lists[status] = list;
        col_frames.push_back(frame);
        col_labels.push_back(header);
        board_layout->addWidget(frame);
    }
    layout->addLayout(board_layout);
}

int KanbanBoardWidget::wip_limit() const
{
    return std::clamp(context_.config().kanban_wip_limit(), kWipMin, kWipMax);
}

void KanbanBoardWidget::request_rebuild()
{
    if (!isVisible()) {
        // Not on screen: the cards are made when the board shows again; the
        // engine matches new sessions against the stored tasks meanwhile.
        stale_ = true;
        if (!cache_refresh_pending_) {
            cache_refresh_pending_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    cache_refresh_pending_ = false;
                    if (stale_)
                        context_.engine().update_tasks_cache();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    if (rebuild_pending_)
        return;
    rebuild_pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (rebuild_pending_)
                reload_board();
        },
        Qt::QueuedConnection);
}

void KanbanBoardWidget::update_colors(const ColorTable &colors)
{
    colors_ = &colors;
    apply_theme_colors();
    // The cards take the new colours now, or when the board shows again.
    if (isVisible())
        reload_board();
    else
        stale_ = true;
}

void KanbanBoardWidget::drop_cards()
{
    for (const auto &[status, list] : lists)
        card_list::drop(list);
    stale_ = true;
}

void KanbanBoardWidget::apply_theme_colors()
{
    // The column "В РАБОТЕ" as its WIP mark shows it.
    for (std::size_t i = 0; i < col_frames.size(); ++i) {
        if (i == 1)
            continue;
        col_frames[i]->setStyleSheet(
            frame_sheet(col_frames[i], colors_->bg_app, QStringLiteral("1px solid ") + colors_->border));
        col_labels[i]->setStyleSheet(header_sheet(colors_->text_dim));
    }
    _update_wip_mark(lists.at(kInProgress)->count());
    wip_label_->setStyleSheet(QStringLiteral("color: ") + colors_->text_dim
                              + QStringLiteral("; font-size: 12px; font-weight: bold;"));
}

void KanbanBoardWidget::set_active_task(std::optional<std::int64_t> task_id)
{
    if (active_task_id_ == task_id)
        return;
    active_task_id_ = task_id;
    request_rebuild();
}

void KanbanBoardWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page's own reload as it is opened makes it one read.
    if (stale_ && !reading_)
        _reload_in_background();
}

void KanbanBoardWidget::reload_when_changed()
{
    if (reading_)
        return; // its answer brings the news
    if (stale_ || rebuild_pending_ || freshness_->stale())
        _reload_in_background();
}

void KanbanBoardWidget::_reload_in_background()
{
    TaskStore *store = context_.tasks();
    if (!store) {
        reload_board();
        return;
    }
    // A rebuild queued before is this one.
    rebuild_pending_ = false;
    stale_ = false;
    reading_ = true;
    const quint64 serial = ++load_serial_;
    const PageFreshness::Mark mark = freshness_->mark();
    context_.jobs().run([store](const JobControl &) { return store->get_all_tasks_with_time(); },
                        [this, serial, mark](const std::vector<TaskRecord> &tasks) {
                            if (serial != load_serial_)
                                return; // a later rebuild read newer tasks
                            reading_ = false;
                            freshness_->mark_read(mark);
                            _show_tasks(tasks);
                        },
                        this);
}

void KanbanBoardWidget::reload_board()
{
    rebuild_pending_ = false;
    stale_ = false;
    reading_ = false;
    ++load_serial_; // the answer of a background read still running is older
    freshness_->mark_read();

    TaskStore *store = context_.tasks();
    _show_tasks(store ? store->get_all_tasks_with_time() : std::vector<TaskRecord>{});
}

void KanbanBoardWidget::_show_tasks(std::vector<TaskRecord> tasks)
{
    tasks_ = std::move(tasks);
    const QString filter = filter_project->currentText();
    const LocalDateTime now = context_.clock().now();
    // Each column's cards in storage's order; the cards whose content did
    // not change are kept (card_list).
    std::map<QString, std::vector<const TaskRecord *>> shown;
    for (const TaskRecord &task : tasks_) {
        if (lists.find(task.status) == lists.end())
            continue; // a status of no column
        // A task without a project shows under "Все проекты" only.
        if (filter != kAllProjects && task.project != filter)
            continue;
        shown[task.status].push_back(&task);
    }
    // The mark first: a new sheet on the column restyles every card in it.
    _update_wip_mark(static_cast<int>(shown[kInProgress].size()));
    for (const auto &[status, list] : lists) {
        const std::vector<const TaskRecord *> &column = shown[status];
        std::vector<card_list::Entry> entries;
        entries.reserve(column.size());
        for (const TaskRecord *task : column) {
            const bool is_active = active_task_id_ && *active_task_id_ == task->id;
            entries.push_back({task->id, TaskCard::content_key(*task, *colors_, is_active, now), task->title,
                               TaskCard::shape_key(*task, is_active, now)});
        }
        card_list::fill(list, entries, card_maker::for_board(this, column, colors_, active_task_id_, now));
    }
    if (!constructing_)
        context_.engine().update_tasks_cache();
}

void KanbanBoardWidget::_update_wip_mark(int count)
{
    const int limit = wip_limit();
    QFrame *frame = col_frames[1];
    QLabel *header = col_labels[1];
    QString text = QStringLiteral("В РАБОТЕ (%1/%2)").arg(count).arg(limit);
    if (count > limit) {
        restyle(frame, frame_sheet(frame, colors_->bg_app, QStringLiteral("2px solid ") + colors_->error));
        restyle(header, header_sheet(colors_->error));
        text += QStringLiteral(" ⚠️");
    } else {
        restyle(frame, frame_sheet(frame, colors_->bg_app, QStringLiteral("1px solid ") + colors_->border));
        restyle(header, header_sheet(colors_->text_dim));
    }
    header->setText(text);
}

void KanbanBoardWidget::_on_wip_changed(int value)
{
    context_.config().set_kanban_wip_limit(value);
    reload_board();
}

void KanbanBoardWidget::show_add_dialog()
{
    // The board follows the store's change (see task_actions).
    task_actions::add_task(context_, this);
}

void KanbanBoardWidget::edit_task(const TaskRecord &task)
{
    task_actions::edit_task(context_, this, task);
}

void KanbanBoardWidget::on_task_dropped(qint64 task_id, const QString &new_status)
{
    // The rebuild follows from the store's change; a failed write (logged by
    // the store) changes nothing, and the card never left its column.
    if (TaskStore *store = context_.tasks())
        store->update_task_status(task_id, new_status);
}

const TaskRecord *KanbanBoardWidget::_listed(std::int64_t task_id) const
{
    const auto it = std::find_if(tasks_.begin(), tasks_.end(), [&](const TaskRecord &t) { return t.id == task_id; });
    return it == tasks_.end() ? nullptr : &*it;
}

void KanbanBoardWidget::delete_task(qint64 task_id)
{
    const auto stop = board_actions::delete_task(
        context_, this, QStringLiteral("Удалить задачу?\nВремя в журнале останется, удалится только карточка."),
        task_id, active_task_id_, [this](std::int64_t id) { return _listed(id); });
    if (stop)
        Q_EMIT task_play_state_changed(stop->task_id, stop->keyword, stop->title, stop->project, false);
}

void KanbanBoardWidget::toggle_play(qint64 task_id, const QString &keyword, const QString &title,
                                    const QString &project)
{
    const board_actions::PlayChange change =
        board_actions::toggle_play(context_, active_task_id_, task_id, keyword, title, project);
    Q_EMIT task_play_state_changed(change.task_id, change.keyword, change.title, change.project, change.playing);
    request_rebuild();
}
