#include "ui/gantt/gantt_widget.h"

#include "core/tracker_services.h"
#include "ui/app_context.h"
#include "ui/page_freshness.h"
#include "ui/gantt/gantt_dependency_arrow.h"
#include "ui/gantt/gantt_signals.h"
#include "ui/gantt/gantt_task_bar.h"
#include "ui/gantt/gantt_titles.h"
#include "ui/prompter.h"
#include "ui/theme.h"
#include "utils/local_time.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOptionGraphicsItem>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int HOUR_ZOOM = 480; // pixels per day at the hour zoom: 20 per hour
// Marks the items of the drawn columns (item data), which go when the view
// has moved on: found on the scene, never through kept pointers, so a scene
// cleared by other hands leaves nothing dangling.
constexpr int GRID_ITEM_KEY = 0x47726964;
// The scroll bars count in int: the widest scene they can scroll through.
constexpr double MAX_SCENE_WIDTH = 2.0e9;

int seconds_of_day(const QTime &time)
{
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

// Whether a day column carries its date at this zoom.
// The shading of a weekend column: the whole column, the border colour at a
// low alpha. Qt's raster engine hands the blending of a fill more than 64
// rows tall to its thread pool; a chart shows dozens of these columns at once
// (over 60 at the month zoom), and the hand-offs cost more than the blending
// itself. Painted in bands of 64 rows, each blend stays on this thread.
class WeekendShade final : public QGraphicsRectItem
{
public:
    using QGraphicsRectItem::QGraphicsRectItem;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *) override
    {
        constexpr double BAND = 64;
        const QRectF shade = rect().intersected(option->exposedRect);
        for (double top = shade.top(); top < shade.bottom(); top += BAND)
            painter->fillRect(QRectF(shade.left(), top, shade.width(), std::min(BAND, shade.bottom() - top)), brush());
    }
};

bool has_date_label(int day_width, const QDate &date)
{
    switch (day_width) {
    case 15: return date.dayOfWeek() == 1;
    case 5: return date.day() == 1;
    default: return true; // the hour and the day zoom
    }
}

// Marks an item as part of the drawn grid window.
void keep_in_grid(QGraphicsItem *item)
{
    item->setData(GRID_ITEM_KEY, true);
}

} // namespace

GanttWidget::GanttWidget(AppContext &context, QWidget *parent)
    : QWidget(parent), context_(context), colors_(&context.colors())
{
    start_date = context_.clock().now().date().addDays(-14);

    auto *layout = new QVBoxLayout(this);

    layout->addLayout(_build_zoom_row());

    layout->addWidget(_build_table_and_chart());

    // Vertical scrolling in step, values passed unchanged.
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, view->verticalScrollBar(), &QScrollBar::setValue);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, table->verticalScrollBar(), &QScrollBar::setValue);
    // The grid's columns follow the part of the chart in view.
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { draw_grid_window(false); });
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { draw_grid_window(false); });
    view->viewport()->installEventFilter(this);

    titles_ = std::make_unique<GanttTitles>();
    // A board's change, or any other, shows here too.
    connect(&context_, &AppContext::tasksChanged, this, &GanttWidget::_on_tasks_changed);
    // The bars show the time spent on each task: a stored session may change it.
    freshness_ = new PageFreshness(context_, PageFreshness::tasks | PageFreshness::sessions, {}, this);

    update_colors(*colors_);
    // The first build, for the first pass of the event loop, shown or not.
    reload_data();
    today_line = nullptr;

    time_timer = new QTimer(this);
    connect(time_timer, &QTimer::timeout, this, &GanttWidget::update_current_time_line);
    time_timer->start(60000);
}

// The zoom buttons (the day checked) and the auto-shift box.
QHBoxLayout *GanttWidget::_build_zoom_row()
{
    auto *zoom_row = new QHBoxLayout;
    btn_group = new QButtonGroup(this);
    btn_group->setExclusive(true);
    struct Zoom
    {
        const char *text;
        const char *name;
        int day_width;
    };
    const Zoom zooms[] = {{"Час", "zoom_hour", HOUR_ZOOM}, {"День", "zoom_day", 40},
                          {"Неделя", "zoom_week", 15}, {"Месяц", "zoom_month", 5}};
    for (const Zoom &zoom : zooms) {
        auto *button = new QPushButton(QString::fromUtf8(zoom.text), this);
        button->setObjectName(QLatin1String(zoom.name));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        if (zoom.day_width == 40)
            button->setChecked(true);
        btn_group->addButton(button, zoom.day_width);
        zoom_row->addWidget(button);
    }
    connect(btn_group, &QButtonGroup::idClicked, this, &GanttWidget::set_zoom);
    zoom_row->addSpacing(20);
    chk_auto_shift = new QCheckBox(QStringLiteral("🔗 Авто-сдвиг зависимых задач"), this);
    chk_auto_shift->setObjectName(QStringLiteral("chk_auto_shift"));
    chk_auto_shift->setChecked(true);
    chk_auto_shift->setToolTip(QStringLiteral(
        "Если включено, при перемещении задачи все зависящие от неё задачи сдвинутся автоматически."));
    zoom_row->addWidget(chk_auto_shift);
    zoom_row->addStretch();
    return zoom_row;
}

// The task table beside the chart's view, in one splitter.
QSplitter *GanttWidget::_build_table_and_chart()
{
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("gantt_splitter"));
    table = new QTableWidget(0, 2, splitter);
    table->setObjectName(QStringLiteral("gantt_table"));
    table->setHorizontalHeaderLabels({QStringLiteral("Задача"), QStringLiteral("Статус")});
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(ROW_HEIGHT);
    table->setShowGrid(false);
    // Rows line up with the scene's bands: the header is one row high and
    // both sides scroll by pixels, so the linked scroll bars count alike.
    table->horizontalHeader()->setFixedHeight(ROW_HEIGHT);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    scene = new QGraphicsScene(this);
    view = new QGraphicsView(scene, splitter);
    view->setObjectName(QStringLiteral("gantt_view"));
    // For screen readers: the bars themselves are drawn, not widgets.
    view->setAccessibleName(QStringLiteral("График задач"));
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view->setFrameShape(QFrame::NoFrame);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &GanttWidget::show_view_context_menu);
    splitter->addWidget(table);
    splitter->addWidget(view);
    splitter->setSizes({300, 700});
    return splitter;
}

GanttWidget::~GanttWidget()
{
    // The scene goes with the widget; nothing may reach its items meanwhile.
    disconnect(view->horizontalScrollBar(), nullptr, this, nullptr);
    disconnect(view->verticalScrollBar(), nullptr, this, nullptr);
    view->viewport()->removeEventFilter(this);
    // The bars' titles share the cache's documents: the items go first.
    today_line = nullptr;
    task_bars.clear();
    dependency_arrows.clear();
    scene->clear();
}

// --- Frame ----------------------------------------------------------------------------

void GanttWidget::set_zoom(int width)
{
    day_width = width;
    reload_data();
}

void GanttWidget::update_colors(const ColorTable &colors)
{
    colors_ = &colors;
    // The rules name the view: a sheet without selector would also reach its
    // scroll bars. The horizontal one takes the colours of the vertical ones
    // at the style's own height, which the view counts on when it decides
    // whether the scene still fits in height.
    view->setStyleSheet(
        QStringLiteral("QGraphicsView { background-color: %1; border: none; }"
                       "QScrollBar:horizontal { background: %2; margin: 0; }"
                       "QScrollBar::handle:horizontal { background: %3; min-width: 20px; border-radius: 5px; "
                       "margin: 2px; }"
                       "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0px; }"
                       "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }")
            .arg(colors.bg_app, colors.scroll_bg, colors.scroll_handle));
    // The group rows' buttons take their look from here.
    table->setStyleSheet(QStringLiteral("QTableWidget { background-color: %1; color: %2; border: none; }"
                                        "QTableWidget::item { border-bottom: 1px solid %3; "
                                        "border-right: 1px solid %3; padding: 0px; }"
                                        "QPushButton#gantt_group { text-align: left; font-weight: bold; "
                                        "background: transparent; border: none; color: %2; padding-left: 5px; }")
                             .arg(colors.bg_card, colors.text_main, colors.border));
    // The checked zoom shows as the theme's accent.
    const QString zoom_style = QStringLiteral("QPushButton:checked { background-color: %1; border: 1px solid %1; "
                                              "color: #ffffff; }")
                                   .arg(colors.accent);
    for (QAbstractButton *button : btn_group->buttons())
        button->setStyleSheet(zoom_style);
    // The scene is drawn in the look's colours: off screen it is drawn
    // again when next shown.
    if (isVisible())
        reload_data();
    else
        redraw_owed_ = true;
}

void GanttWidget::draw_grid(int days_count, int rows_count)
{
    // Everything goes: grid, bars and links.
    today_line = nullptr;
    task_bars.clear();
    dependency_arrows.clear();
    placements_.clear();
    scene->clear();

    const LocalDateTime now = context_.clock().now();
    grid_ = Grid{};
    grid_.valid = true;
    grid_.days_count = days_count;
    grid_.rows_count = rows_count;
    grid_.day_width = day_width;
    grid_.start = start_date;
    grid_.today = now.date();
    grid_.seconds = seconds_of_day(now.time());
    layout_grid();
}

void GanttWidget::layout_grid()
{
    // A scroll bar that appears or goes resizes the viewport while the scene
    // rectangle changes: lay out again for the size it settled at.
    for (int pass = 0; pass < 3; ++pass) {
        relayout_again_ = false;
        layout_grid_once();
        if (!relayout_again_)
            break;
    }
}

void GanttWidget::layout_grid_once()
{
    if (!grid_.valid)
        return;
    const QScopedValueRollback<bool> busy(laying_out_, true);
    const QSize viewport = view->viewport()->size();
    const double dw = grid_.day_width;
    const int view_w = viewport.width();
    const int view_h = viewport.height();

    // Columns and rows reach at least the viewport's right and bottom edges.
    int columns = std::max(grid_.days_count, view_w / grid_.day_width + 1);
    columns = static_cast<int>(std::min<double>(columns, std::floor(MAX_SCENE_WIDTH / dw)));
    grid_.columns = std::max(columns, 0);
    grid_.max_x = std::min(std::max(double(grid_.days_count) * dw, double(view_w)), MAX_SCENE_WIDTH);
    grid_.max_y = std::max(double(grid_.rows_count + 1) * ROW_HEIGHT, double(view_h));
    scene->setSceneRect(0, 0, grid_.max_x, grid_.max_y);

    // The current-time line, within today's column at every zoom.
    const qint64 today_column = grid_.start.daysTo(grid_.today);
    if (today_column >= 0 && today_column < grid_.columns) {
        if (!today_line) {
            const double line_x = today_column * dw + dw * grid_.seconds / 86400.0;
            today_line = scene->addLine(line_x, 0, line_x, grid_.max_y, QPen(QColor(colors_->accent), 2));
            today_line->setZValue(50);
        } else {
            // Where the timer has put it, as tall as the chart.
            const double line_x = today_line->line().x1();
            today_line->setLine(line_x, 0, line_x, grid_.max_y);
        }
    } else if (today_line) {
        scene->removeItem(today_line);
        delete today_line;
        today_line = nullptr;
    }

    draw_grid_window(true);
}

void GanttWidget::clear_grid_window()
{
    const QList<QGraphicsItem *> items = scene->items(Qt::AscendingOrder);
    for (QGraphicsItem *item : items) {
        if (item->data(GRID_ITEM_KEY).toBool()) {
            scene->removeItem(item);
            delete item;
        }
    }
    grid_.drawn_first = 0;
    grid_.drawn_last = -1;
    grid_.drawn_top = 0;
    grid_.drawn_bottom = -1;
}

// The pens, fonts and colours of the grid in the look in force.
struct GanttWidget::GridLook
{
    explicit GridLook(const ColorTable &colors)
        : grid_pen(QColor(colors.border)), hour_pen(QColor(colors.border), 1, Qt::DotLine),
          hour_font(QStringLiteral("Segoe UI"), 7), today_font(QStringLiteral("Segoe UI"), 9),
          dim(colors.text_dim), accent(colors.accent)
    {
        weekend = QColor(colors.border);
        weekend.setAlpha(50);
        today_font.setBold(true);
    }

    QPen grid_pen;
    QColor weekend;
    QPen hour_pen;
    QFont hour_font;
    QFont today_font;
    QColor dim;
    QColor accent;
};

void GanttWidget::draw_grid_window(bool force)
{
    if (!grid_.valid || (laying_out_ && !force) || grid_.columns <= 0)
        return;
    const double dw = grid_.day_width;
    const QRectF visible = view->mapToScene(view->viewport()->rect()).boundingRect();
    const double last_row_line = std::floor(grid_.max_y / ROW_HEIGHT) * ROW_HEIGHT;
    if (!force && _grid_window_covers(visible, last_row_line))
        return;

    // The view and one view width on either side, in whole columns; the row
    // lines of the view and one view height above and below it.
    const double margin = std::max(1, view->viewport()->width());
    const int first = static_cast<int>(std::clamp(std::floor((visible.left() - margin) / dw), 0.0,
                                                  double(grid_.columns - 1)));
    const int last = static_cast<int>(std::clamp(std::floor((visible.right() + margin) / dw), 0.0,
                                                 double(grid_.columns - 1)));
    const double margin_y = std::max(1, view->viewport()->height());
    const double top = std::clamp(std::floor((visible.top() - margin_y) / ROW_HEIGHT) * ROW_HEIGHT, 0.0,
                                  last_row_line);
    const double bottom = std::clamp(std::ceil((visible.bottom() + margin_y) / ROW_HEIGHT) * ROW_HEIGHT, top,
                                     last_row_line);
    clear_grid_window();
    grid_.drawn_first = first;
    grid_.drawn_last = last;
    grid_.drawn_top = top;
    grid_.drawn_bottom = bottom;

    const GridLook look(*colors_);
    // Row lines, across the drawn columns.
    const double row_left = first * dw;
    const double row_right = std::min(grid_.max_x, (last + 1) * dw);
    for (double y = top; y <= bottom; y += ROW_HEIGHT)
        keep_in_grid(scene->addLine(row_left, y, row_right, y, look.grid_pen));
    for (int i = first; i <= last; ++i)
        _draw_grid_day(i, look);
}

bool GanttWidget::_grid_window_covers(const QRectF &visible, double last_row_line) const
{
    if (grid_.drawn_last < grid_.drawn_first)
        return false;
    const double dw = grid_.day_width;
    const bool left_covered = grid_.drawn_first == 0 || visible.left() >= grid_.drawn_first * dw;
    const bool right_covered = grid_.drawn_last == grid_.columns - 1 || visible.right() <= (grid_.drawn_last + 1) * dw;
    const bool top_covered = grid_.drawn_top <= 0 || visible.top() >= grid_.drawn_top;
    const bool bottom_covered = grid_.drawn_bottom >= last_row_line || visible.bottom() <= grid_.drawn_bottom;
    return left_covered && right_covered && top_covered && bottom_covered;
}

void GanttWidget::_draw_grid_day(int i, const GridLook &look)
{
    const double dw = grid_.day_width;
    const double max_y = grid_.max_y;
    const double x = i * dw;
    const QDate date = grid_.start.addDays(i);
    if (date.dayOfWeek() >= 6) {
        auto *shade = new WeekendShade(x, 0, dw, max_y);
        shade->setPen(Qt::NoPen);
        shade->setBrush(look.weekend);
        shade->setZValue(-2);
        // Painted with its exposed part only.
        shade->setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
        scene->addItem(shade);
        keep_in_grid(shade);
    }
    keep_in_grid(scene->addLine(x, 0, x, max_y, look.grid_pen));
    if (grid_.day_width == HOUR_ZOOM) {
        // Midnight is the day's own line; every hour a dotted one, every
        // fourth with its time centred on it.
        for (int h = 1; h <= 23; ++h) {
            const double hx = x + 20 * h;
            keep_in_grid(scene->addLine(hx, 0, hx, max_y, look.hour_pen));
            if (h % 4 == 0) {
                QGraphicsTextItem *label = scene->addText(QString::number(h) + QStringLiteral(":00"), look.hour_font);
                label->setDefaultTextColor(look.dim);
                label->setPos(hx - label->boundingRect().width() / 2, 15);
                keep_in_grid(label);
            }
        }
    }
    if (has_date_label(grid_.day_width, date)) {
        QGraphicsTextItem *label = scene->addText(date.toString(QStringLiteral("dd.MM")));
        if (date == grid_.today) {
            label->setDefaultTextColor(look.accent);
            label->setFont(look.today_font);
        } else {
            label->setDefaultTextColor(look.dim);
        }
        label->setPos(x + 2, 0);
        keep_in_grid(label);
    }
}

void GanttWidget::update_current_time_line()
{
    if (!today_line || today_line->scene() != scene)
        return;
    const LocalDateTime now = context_.clock().now();
    const qint64 days = grid_.start.daysTo(now.date());
    if (days < 0)
        return;
    const double dw = grid_.day_width;
    const double new_x = days * dw + dw * seconds_of_day(now.time()) / 86400.0;
    const QLineF line = today_line->line();
    today_line->setLine(new_x, line.y1(), new_x, line.y2());
}

void GanttWidget::show_view_context_menu(const QPoint &pos)
{
    const QPointF scene_pos = view->mapToScene(pos);
    QGraphicsItem *item = view->itemAt(pos);
    // The bar itself, or its title, progress, diamond or handle.
    GanttTaskBar *bar = qgraphicsitem_cast<GanttTaskBar *>(item);
    if (!bar && item && item->parentItem())
        bar = qgraphicsitem_cast<GanttTaskBar *>(item->parentItem());
    const QPoint global = view->viewport()->mapToGlobal(pos);
    if (bar) {
        bar->show_menu(global, context_.prompter());
        return;
    }
    const QStringList entries = {QStringLiteral("➕ Создать задачу здесь"), QStringLiteral("♦ Создать веху здесь")};
    const std::optional<int> chosen = context_.prompter().menu(this, global, entries, -1, GANTT_MENU_STYLE);
    if (!chosen)
        return;
    if (*chosen == 0)
        on_create_requested(scene_pos.x());
    else if (*chosen == 1)
        on_create_milestone_requested(scene_pos.x());
}

bool GanttWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view->viewport() && event->type() == QEvent::Resize) {
        // More columns and rows for a larger view, fewer for a smaller one.
        if (laying_out_)
            relayout_again_ = true;
        else
            layout_grid();
        // A scroll bar that came or went after the view was centred on the
        // current time (nobody scrolled since): centred again for the width
        // it has now.
        if (centred_at_ && view->horizontalScrollBar()->value() == *centred_at_)
            safe_scroll_to_today();
    }
    return QWidget::eventFilter(watched, event);
}
