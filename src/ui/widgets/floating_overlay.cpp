#include "ui/widgets/floating_overlay.h"

#include "utils/text_cut.h"

#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

namespace {

constexpr QSize PILL_SIZE(130, 40);
constexpr QSize TASK_SIZE(180, 50);
const QColor BACKGROUND(15, 23, 42, 200);
const QColor PRODUCTIVE(QStringLiteral("#10b981"));
const QColor UNPRODUCTIVE(QStringLiteral("#ef4444"));
const QColor IDLE_GREY(QStringLiteral("#94a3b8"));
const QColor RING(QStringLiteral("#3b82f6"));
const QColor TEXT(QStringLiteral("#f8fafc"));

// The ring's pieces are 24 x 24 with the 20 x 20 circle at (2, 2): its 2 px
// pen stays inside.
constexpr int PIECE = 24;

QImage draw_piece(QSize size, qreal pixel_ratio, const std::function<void(QPainter &)> &draw)
{
    QImage image(size * pixel_ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixel_ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return image;
}

QImage draw_pill(QSize size, qreal pixel_ratio)
{
    return draw_piece(size, pixel_ratio, [size](QPainter &p) {
        QPainterPath background;
        background.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 20, 20);
        p.fillPath(background, BACKGROUND);
    });
}

QImage draw_circle(qreal pixel_ratio, const QColor &colour)
{
    return draw_piece(QSize(PIECE, PIECE), pixel_ratio, [&colour](QPainter &p) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, 2));
        p.drawEllipse(QRect(2, 2, 20, 20));
    });
}

QFont overlay_font(int point_size, bool bold)
{
    QFont font(QStringLiteral("Segoe UI"), point_size);
    font.setBold(bold);
    return font;
}

} // namespace

FloatingOverlay::FloatingOverlay(QWidget *parent)
    : QWidget(parent, Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint | Qt::Tool)
{
    setObjectName(QStringLiteral("floating_overlay"));
    setWindowTitle(QStringLiteral("Tempovia Overlay"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Shown by a hotkey or the settings box: the program in front keeps the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(PILL_SIZE);
}

void FloatingOverlay::set_time_source(std::function<double()> seconds) { seconds_ = std::move(seconds); }

void FloatingOverlay::update_data(bool is_productive, const QString &timer_text, const QString &category_name,
                                  double current_focus_sec, const QString &task_title)
{
    is_productive_ = is_productive;
    timer_text_ = timer_text;
    current_focus_sec_ = current_focus_sec;
    task_title_ = task_title;

    // Window titles become task titles and categories are the user's: shown
    // as text inside the tooltip's markup.
    const QString category = category_name.toHtmlEscaped();
    if (!task_title.isEmpty()) {
        setToolTip(QStringLiteral("Задача: <b>") + task_title.toHtmlEscaped() + QStringLiteral("</b><br>Категория: ")
                   + category + QStringLiteral("<br><i>ПКМ - изменить</i>"));
        setFixedSize(TASK_SIZE);
    } else {
        setToolTip(QStringLiteral("Категория: <b>") + category + QStringLiteral("</b><br><i>ПКМ - изменить</i>"));
        setFixedSize(PILL_SIZE);
    }
    update();
}

QString FloatingOverlay::shown_title(const QString &title)
{
    if (text_cut::code_points(title) <= TITLE_MAX_CHARS)
        return title;
    return text_cut::first_code_points(title, TITLE_MAX_CHARS) + QStringLiteral("...");
}

std::optional<int> FloatingOverlay::ring_span(double focus_sec)
{
    if (focus_sec < RING_FROM_SEC || focus_sec >= RING_FULL_SEC)
        return std::nullopt;
    const double progress = (focus_sec - RING_FROM_SEC) / (RING_FULL_SEC - RING_FROM_SEC);
    return static_cast<int>(-(progress * 360 * 16));
}

int FloatingOverlay::pulse_alpha(double seconds)
{
    const double pulse = (std::sin(3 * seconds) + 1) / 2;
    return static_cast<int>(100 + 155 * pulse);
}

const FloatingOverlay::Pieces &FloatingOverlay::pieces(qreal pixel_ratio)
{
    if (pieces_.pixel_ratio != pixel_ratio) {
        pieces_.pixel_ratio = pixel_ratio;
        pieces_.pill = draw_pill(PILL_SIZE, pixel_ratio);
        pieces_.task_pill = draw_pill(TASK_SIZE, pixel_ratio);
        pieces_.track = draw_circle(pixel_ratio, QColor(255, 255, 255, 30));
        pieces_.ring = draw_circle(pixel_ratio, RING);
    }
    return pieces_;
}

void FloatingOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const int h = height();
    const Pieces &cached = pieces(painter.device()->devicePixelRatioF());

    // The rounded pill: a full pill at 130 x 40, a rounded rectangle at 180 x 50.
    if (size() == PILL_SIZE || size() == TASK_SIZE) {
        painter.drawImage(QPoint(0, 0), size() == PILL_SIZE ? cached.pill : cached.task_pill);
    } else {
        QPainterPath background;
        background.addRoundedRect(QRectF(0, 0, w, h), 20, 20);
        painter.fillPath(background, BACKGROUND);
    }

    QColor status = is_productive_ ? PRODUCTIVE : UNPRODUCTIVE;
    if (timer_text_ == QLatin1String("IDLE"))
        status = IDLE_GREY;

    const int cx = 18;
    const int cy = h / 2;
    const QRect ring_box(cx - 10, cy - 10, 20, 20);

    if (is_productive_ && current_focus_sec_ > 0 && current_focus_sec_ >= RING_FROM_SEC) {
        const QPoint piece_at(cx - PIECE / 2, cy - PIECE / 2);
        painter.drawImage(piece_at, cached.track);
        if (const std::optional<int> span = ring_span(current_focus_sec_)) {
            QPen arc(RING, 2);
            arc.setCapStyle(Qt::RoundCap);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(arc);
            painter.drawArc(ring_box, 90 * 16, *span);
        } else {
            // The ring's pen at the pulse's alpha: the opaque ring at that opacity.
            const double now = seconds_ ? seconds_() : QDateTime::currentMSecsSinceEpoch() / 1000.0;
            painter.setOpacity(pulse_alpha(now) / 255.0);
            painter.drawImage(piece_at, cached.ring);
            painter.setOpacity(1.0);
        }
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(status);
    painter.drawEllipse(QRect(cx - 6, cy - 6, 12, 12));

    painter.setPen(TEXT);
    if (!task_title_.isEmpty()) {
        painter.setFont(overlay_font(10, true));
        painter.drawText(QRect(40, 5, w - 45, 20), Qt::AlignLeft | Qt::AlignVCenter, timer_text_);
        const QFont title_font = overlay_font(8, false);
        painter.setFont(title_font);
        painter.setPen(IDLE_GREY);
        const QRect title_rect(40, 25, w - 45, 20);
        // Wide letters may still not fit the line: end it with an ellipsis
        // rather than clip a letter.
        const QString title =
            QFontMetrics(title_font).elidedText(shown_title(task_title_), Qt::ElideRight, title_rect.width());
        painter.drawText(title_rect, Qt::AlignLeft | Qt::AlignVCenter, title);
    } else {
        painter.setFont(overlay_font(11, true));
        painter.drawText(QRect(40, 0, w - 45, h), Qt::AlignLeft | Qt::AlignVCenter, timer_text_);
    }
}

void FloatingOverlay::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        drag_pos_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
    } else if (event->button() == Qt::RightButton) {
        event->accept();
        Q_EMIT change_requested(event->globalPosition().toPoint());
    }
}

void FloatingOverlay::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::LeftButton) {
        move(event->globalPosition().toPoint() - drag_pos_);
        event->accept();
    }
}
