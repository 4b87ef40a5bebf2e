#pragma once

#include <QColor>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPointF>
#include <QSize>

// The cards' drop shadow, drawn as QGraphicsDropShadowEffect draws it, with
// the blurred shadow kept: a card's outline (an opaque rounded box) changes
// only with its size, so the shadow is blurred again only for a new size, a
// new screen scale or other shadow settings. A card whose content changes
// every second (the live timer, the timelines) repaints without a blur.
class CardShadow : public QGraphicsDropShadowEffect
{
    Q_OBJECT
public:
    explicit CardShadow(QObject *parent = nullptr);

protected:
    void draw(QPainter *painter) override;

private:
    QImage shadow_;
    QSize shadow_size_;
    qreal shadow_ratio_ = 0;
    qreal shadow_radius_ = -1;
    QPointF shadow_offset_;
    QColor shadow_colour_;
};
