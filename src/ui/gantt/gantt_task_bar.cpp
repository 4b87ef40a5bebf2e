#include "ui/gantt/gantt_task_bar.h"

#include "ui/gantt/connector_point.h"
#include "ui/gantt/gantt_dependency_arrow.h"
#include "ui/gantt/gantt_titles.h"
#include "ui/prompter.h"

#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QPainterPath>
#include <QPen>
#include <QPointer>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

constexpr double BAR_HEIGHT = ROW_HEIGHT - 10;
// Width of the zone at either end of a task bar where a press drags that end.
constexpr double END_ZONE = 5;

} // namespace

GanttTaskBar::GanttTaskBar(int task_id, const QString &title, double x, double y, double width,
                           const QString &color, int day_width, std::int64_t spent_sec, std::int64_t estimate_sec,
                           bool is_milestone, const QString &priority, QGraphicsItem *parent,
                           GanttTitles *titles)
    : QGraphicsRectItem(parent),
      task_id_(task_id),
      day_width_(day_width),
      snap_step_(day_width == 480 ? 20 : day_width),
      is_milestone_(is_milestone),
      signals_(std::make_unique<GanttSignals>())
{
    setRect(0, 0, width, BAR_HEIGHT);
    setPos(x, y + 5);

    const QColor fill(color);
    if (is_milestone_) {
        // The rectangle stays invisible but counts for hovering, clicking and dragging.
        setBrush(Qt::NoBrush);
        setPen(Qt::NoPen);
        diamond_ = new QGraphicsPolygonItem(QPolygonF({QPointF(width / 2, 0), QPointF(width, BAR_HEIGHT / 2),
                                                       QPointF(width / 2, BAR_HEIGHT), QPointF(0, BAR_HEIGHT / 2)}),
                                            this);
        diamond_->setBrush(fill);
        diamond_->setPen(Qt::NoPen);
    } else {
        setBrush(fill);
        setPen(Qt::NoPen);
        if (estimate_sec > 0 && spent_sec > 0) {
            progress_pct_ = std::min(1.0, static_cast<double>(spent_sec) / static_cast<double>(estimate_sec));
            progress_rect_ = new QGraphicsRectItem(0, 0, width * progress_pct_, BAR_HEIGHT, this);
            progress_rect_->setBrush(fill.darker(130));
            progress_rect_->setPen(Qt::NoPen);
            // Below the title and the handle.
            progress_rect_->setZValue(-0.5);
        }
    }

    setFlags(ItemIsSelectable | ItemIsMovable);
    setAcceptHoverEvents(true);

    connector_ = new ConnectorPoint(this, *this);
    connector_->setPos(width, BAR_HEIGHT / 2);

    text_item_ = new QGraphicsTextItem(this);
    const QString text = priority_mark(priority) + QLatin1Char(' ') + title;
    if (titles) {
        text_item_->setDocument(titles->document(text));
    } else {
        text_item_->setPlainText(text);
        text_item_->setFont(GanttTitles::title_font());
    }
    const double text_y = (BAR_HEIGHT - text_item_->boundingRect().height()) / 2;
    if (is_milestone_) {
        text_item_->setDefaultTextColor(QColor(QStringLiteral("#94a3b8")));
        text_item_->setPos(width + 5, text_y);
    } else {
        text_item_->setDefaultTextColor(QColor(QStringLiteral("#ffffff")));
        text_item_->setPos(5, text_y);
        if (text_item_->boundingRect().width() > width - 10) {
            if (width < 50) {
                text_item_->hide();
            } else {
                const int room = static_cast<int>(width - 10);
                if (titles) {
                    text_item_->setDocument(titles->document(titles->elided(text, room)));
                } else {
                    const QFontMetrics metrics(text_item_->font());
                    text_item_->setPlainText(metrics.elidedText(text, Qt::ElideRight, room));
                }
            }
        }
    }
}

// The temporary curve of a link being drawn belongs to the scene: a cleared
// scene deletes it together with the bar.
GanttTaskBar::~GanttTaskBar() = default;

QString GanttTaskBar::priority_mark(const QString &priority)
{
    if (priority == QLatin1String("high"))
        return QStringLiteral("🚩");
    if (priority == QLatin1String("low"))
        return QStringLiteral("💤");
    return QStringLiteral("🔹");
}

const QStringList &GanttTaskBar::menu_entries()
{
    static const QStringList entries = {
        QStringLiteral("➕ Создать задачу"),    QStringLiteral("♦ Создать веху"),
        QStringLiteral("📋 Дублировать"),       QStringLiteral("✎ Открыть карточку"),
        QStringLiteral("▶️ Начать трекинг"),    QStringLiteral("⬆️ Поднять выше"),
        QStringLiteral("⬇️ Опустить ниже"),     QStringLiteral("⏳ В 'Сделать'"),
        QStringLiteral("▶️ В 'В работе'"),      QStringLiteral("✅ В 'Готово'"),
        QStringLiteral("🔗 Удалить все связи"), QStringLiteral("🗑 Удалить задачу"),
    };
    return entries;
}

const QList<int> &GanttTaskBar::menu_separators()
{
    // After creation and editing, tracking, order, status and links.
    static const QList<int> after = {3, 4, 6, 9};
    return after;
}

void GanttTaskBar::show_menu(const QPoint &screen_pos, Prompter &prompter)
{
    // The menu runs an event loop of its own, in which a pending rebuild of
    // the chart may delete this bar: the guard tells.
    const QPointer<GanttSignals> guard(signals_.get());
    const int id = task_id_;
    const std::optional<int> chosen =
        prompter.menu(nullptr, screen_pos, menu_entries(), -1, GANTT_MENU_STYLE, menu_separators());
    if (!chosen || !guard)
        return;
    GanttSignals *out = guard.data();
    switch (*chosen) {
    case 0: Q_EMIT out->create_requested(); break;
    case 1: Q_EMIT out->create_milestone_requested(); break;
    case 2: Q_EMIT out->duplicate_requested(id); break;
    case 3: Q_EMIT out->edit_requested(id); break;
    case 4: Q_EMIT out->tracking_started(id); break;
    case 5: Q_EMIT out->move_requested(id, QStringLiteral("up")); break;
    case 6: Q_EMIT out->move_requested(id, QStringLiteral("down")); break;
    case 7: Q_EMIT out->status_changed(id, QStringLiteral("todo")); break;
    case 8: Q_EMIT out->status_changed(id, QStringLiteral("in_progress")); break;
    case 9: Q_EMIT out->status_changed(id, QStringLiteral("done")); break;
    case 10: Q_EMIT out->links_cleared(id); break;
    case 11: Q_EMIT out->task_deleted(id); break;
    default: break;
    }
}

// --- Gestures ------------------------------------------------------------------

void GanttTaskBar::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    const double px = event->pos().x();
    const double width = rect().width();
    if (!is_milestone_ && (px < END_ZONE || width - px < END_ZONE))
        setCursor(Qt::SizeHorCursor);
    else
        setCursor(Qt::OpenHandCursor);
    QGraphicsRectItem::hoverMoveEvent(event);
}

void GanttTaskBar::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Only the left button drags. Taking another press would make the bar the
    // scene's mouse grabber: the context menu opens on the press, and the next
    // left press anywhere would then move or resize this bar.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    initial_pos_ = pos();
    initial_width_ = rect().width();
    // A gesture whose release never came (a menu took it) ends here.
    resizing_left_ = false;
    resizing_right_ = false;
    const double px = event->pos().x();
    // The left zone first: on a bar under 10 px wide the two overlap.
    if (px < END_ZONE && !is_milestone_) {
        resizing_left_ = true;
        return;
    }
    if (rect().width() - px < END_ZONE && !is_milestone_) {
        resizing_right_ = true;
        return;
    }
    setCursor(Qt::ClosedHandCursor);
    QGraphicsRectItem::mousePressEvent(event);
}

void GanttTaskBar::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (resizing_left_ || resizing_right_) {
        // Only the travel since the previous event: what the least width
        // swallowed is not made up later.
        const double dx = event->pos().x() - event->lastPos().x();
        const QRectF before = rect();
        const double step = snap_step_;
        if (resizing_left_) {
            const double new_width = std::max(step, before.width() - dx);
            if (new_width > step) {
                setPos(pos().x() + dx, pos().y());
                set_width(new_width);
            }
        } else {
            set_width(std::max(step, before.width() + dx));
        }
    } else {
        // Along the row only.
        const double y = pos().y();
        QGraphicsRectItem::mouseMoveEvent(event);
        setPos(pos().x(), y);
    }
    update_arrows();
}

void GanttTaskBar::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // Another button let go while the left one drags does not end the gesture.
    if (event->button() != Qt::LeftButton)
        return;
    const bool left_end = resizing_left_;
    const bool right_end = resizing_right_;
    resizing_left_ = false;
    resizing_right_ = false;
    setCursor(Qt::OpenHandCursor);
    QGraphicsRectItem::mouseReleaseEvent(event);

    if (!initial_pos_)
        return;
    const double width = rect().width();
    // A click, or a drag that ended where it began.
    if (pos() == *initial_pos_ && width == initial_width_)
        return;

    // Only what the gesture changed goes to the grid: the start after a move
    // (the width stays) or after a drag of the left end (the end stays), the
    // end after a drag of the right end (the start stays).
    const double step = snap_step_;
    double x = pos().x();
    double w = width;
    if (right_end) {
        double end = nearest_step(x + w);
        if (end <= x)
            end = (std::floor(x / step) + 1) * step; // the first grid line after the start
        w = end - x;
    } else if (left_end) {
        const double end = initial_pos_->x() + initial_width_;
        double start = nearest_step(std::max(0.0, x));
        if (start >= end)
            start = std::max(0.0, (std::ceil(end / step) - 1) * step); // the last grid line before the end
        x = start;
        w = end - start;
    } else {
        x = nearest_step(std::max(0.0, x));
    }
    setPos(x, pos().y());
    set_width(w);
    update_arrows();
    // Last: the handler may show a box; nothing of this bar is touched afterwards.
    Q_EMIT signals_->date_changed(task_id_, x / day_width_, w / day_width_);
}

void GanttTaskBar::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    connector_->show();
    QGraphicsRectItem::hoverEnterEvent(event);
}

void GanttTaskBar::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    connector_->hide();
    QGraphicsRectItem::hoverLeaveEvent(event);
}

bool GanttTaskBar::at_rest() const
{
    const bool grabbed = scene() && scene()->mouseGrabberItem() == this;
    return !temp_path_ && !resizing_left_ && !resizing_right_ && !grabbed && !isSelected() && !isUnderMouse()
           && !connector_->isVisible();
}

void GanttTaskBar::set_width(double width)
{
    setRect(0, 0, width, BAR_HEIGHT);
    connector_->setPos(width, BAR_HEIGHT / 2);
    if (progress_rect_)
        progress_rect_->setRect(0, 0, width * progress_pct_, BAR_HEIGHT);
}

double GanttTaskBar::nearest_step(double x) const
{
    // Ties to the even step (2.5 steps give 2, 3.5 give 4).
    return std::nearbyint(x / snap_step_) * snap_step_;
}

// --- Links -------------------------------------------------------------------------

void GanttTaskBar::update_arrows()
{
    for (GanttDependencyArrow *arrow : std::as_const(arrows_in_))
        arrow->update_position();
    for (GanttDependencyArrow *arrow : std::as_const(arrows_out_))
        arrow->update_position();
}

void GanttTaskBar::start_drawing_dependency(const QPointF &scene_pos)
{
    QGraphicsScene *chart = scene();
    if (!chart)
        return;
    drop_temp_path(); // a drawing whose release never came
    temp_path_ = new QGraphicsPathItem;
    temp_path_->setPen(QPen(QColor(QStringLiteral("#6366f1")), 2, Qt::DashLine));
    // Above everything else on the chart.
    temp_path_->setZValue(100);
    chart->addItem(temp_path_);
    update_drawing_dependency(scene_pos);
}

void GanttTaskBar::update_drawing_dependency(const QPointF &scene_pos)
{
    if (!temp_path_)
        return;
    const QRectF own = sceneBoundingRect();
    const QPointF start(own.right(), own.center().y());
    const double sx = start.x(), sy = start.y();
    const double px = scene_pos.x(), py = scene_pos.y();
    const double dx = px - sx;
    QPainterPath path(start);
    if (dx > 0) {
        const double ctrl_offset = std::max(20.0, dx / 2.0);
        path.cubicTo(QPointF(sx + ctrl_offset, sy), QPointF(px - ctrl_offset, py), scene_pos);
    } else {
        const double y_offset = py >= sy ? 30.0 : -30.0;
        path.cubicTo(QPointF(sx + 30, sy), QPointF(sx + 30, sy + y_offset), QPointF(sx, sy + y_offset));
        path.lineTo(QPointF(px - 30, sy + y_offset));
        path.cubicTo(QPointF(px - 30, py), QPointF(px - 30, py), scene_pos);
    }
    temp_path_->setPath(path);
}

void GanttTaskBar::finish_drawing_dependency(const QPointF &scene_pos)
{
    // Gone before the hit test, so the curve itself never counts.
    drop_temp_path();
    QGraphicsScene *chart = scene();
    if (!chart)
        return;
    // Topmost first, each item tested against its own shape: a bar's label
    // or handle never stands for the bar.
    const QList<QGraphicsItem *> under = chart->items(scene_pos);
    for (QGraphicsItem *item : under) {
        auto *target = qgraphicsitem_cast<GanttTaskBar *>(item);
        if (target && target != this) {
            Q_EMIT signals_->dependency_created(task_id_, target->task_id());
            return;
        }
    }
}

void GanttTaskBar::drop_temp_path()
{
    if (!temp_path_)
        return;
    if (QGraphicsScene *owner = temp_path_->scene())
        owner->removeItem(temp_path_);
    delete temp_path_;
    temp_path_ = nullptr;
}
