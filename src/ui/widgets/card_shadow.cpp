#include "ui/widgets/card_shadow.h"

#include <QPainter>
#include <QPixmap>
#include <QTransform>

// Qt's own blur, the one its drop shadow uses (exported by Qt Widgets).
void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly, int transposed);

CardShadow::CardShadow(QObject *parent) : QGraphicsDropShadowEffect(parent) {}

void CardShadow::draw(QPainter *painter)
{
    if (blurRadius() <= 0 && offset().isNull()) {
        drawSource(painter);
        return;
    }
    // In device coordinates, as the stock effect does: no pixmap scaling.
    QPoint pos;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &pos, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (source.isNull())
        return;

    if (shadow_.isNull() || source.size() != shadow_size_ || source.devicePixelRatio() != shadow_ratio_
        || blurRadius() != shadow_radius_ || offset() != shadow_offset_ || color() != shadow_colour_) {
        // The source moved by the offset, its alpha blurred, then coloured.
        QImage moved(source.size(), QImage::Format_ARGB32_Premultiplied);
        moved.setDevicePixelRatio(source.devicePixelRatio());
        moved.fill(0);
        QPainter mover(&moved);
        mover.setCompositionMode(QPainter::CompositionMode_Source);
        mover.drawPixmap(offset(), source);
        mover.end();

        QImage blurred(moved.size(), QImage::Format_ARGB32_Premultiplied);
        blurred.setDevicePixelRatio(source.devicePixelRatio());
        blurred.fill(0);
        QPainter blur(&blurred);
        qt_blurImage(&blur, moved, blurRadius(), false, true, 0);
        blur.end();

        QPainter tint(&blurred);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(blurred.rect(), color());
        tint.end();

        shadow_ = std::move(blurred);
        shadow_size_ = source.size();
        shadow_ratio_ = source.devicePixelRatio();
        shadow_radius_ = blurRadius();
        shadow_offset_ = offset();
        shadow_colour_ = color();
    }

    const QTransform restore = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    painter->drawImage(pos, shadow_);
    painter->drawPixmap(pos, source);
    painter->setWorldTransform(restore);
}
