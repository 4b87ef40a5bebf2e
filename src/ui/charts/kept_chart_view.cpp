#include "ui/charts/kept_chart_view.h"

#include <QEvent>
#include <QGraphicsScene>
#include <QPaintEvent>
#include <QPainter>

KeptChartView::KeptChartView(QWidget *parent) : QChartView(parent)
{
    connect(scene(), &QGraphicsScene::changed, this, [this](const QList<QRectF> &region) {
        if (!region.isEmpty())
            picture_ = QPixmap();
    });
}

void KeptChartView::set_ground(const QColor &ground)
{
    ground_ = ground;
    picture_ = QPixmap();
}

void KeptChartView::paintEvent(QPaintEvent *event)
{
    QWidget *port = viewport();
    const qreal ratio = port->devicePixelRatioF();
    const QSize pixels = port->size() * ratio;
    if (picture_.isNull() || picture_.size() != pixels || picture_.devicePixelRatio() != ratio) {
        // The scene as the view shows it (the same hints, the same part).
        picture_ = QPixmap(pixels);
        picture_.setDevicePixelRatio(ratio);
        picture_.fill(ground_);
        QPainter painter(&picture_);
        painter.setRenderHints(renderHints());
        const QRect whole = port->rect();
        render(&painter, QRectF(whole), whole, Qt::IgnoreAspectRatio);
    }
    QPainter painter(port);
    painter.setClipRegion(event->region());
    painter.drawPixmap(0, 0, picture_);
}

bool KeptChartView::viewportEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show && shown_once_) || type == QEvent::Hide)
        return QAbstractScrollArea::viewportEvent(event);
    if (type == QEvent::Show)
        shown_once_ = true;
    return QChartView::viewportEvent(event);
}
