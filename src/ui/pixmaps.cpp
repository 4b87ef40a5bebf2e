#include "ui/pixmaps.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>

QPixmap embedded_pixmap(const char *b64, QSize fit)
{
    QByteArray data = QByteArray::fromBase64(QByteArray(b64));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The images are PNG, which Qt decodes itself. Without this, a reader
    // told the format still loads every image-format plugin first (SVG, JPEG,
    // GIF, ICO and their libraries) to ask whether one of them reads it.
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    QPixmap pixmap = QPixmap::fromImage(reader.read());
    if (!pixmap.isNull() && fit.isValid())
        pixmap = pixmap.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}

namespace {

// What the copies of one deferred icon share: the maker until it has run,
// then the icon it made.
struct DeferredIconState
{
    std::function<QIcon()> make;
    QIcon made;

    const QIcon &icon()
    {
        if (make) {
            // Taken out first: a maker that draws its own icon cannot recurse.
            const std::function<QIcon()> maker = std::exchange(make, nullptr);
            made = maker();
        }
        return made;
    }
};

class DeferredIconEngine final : public QIconEngine
{
public:
    explicit DeferredIconEngine(std::shared_ptr<DeferredIconState> state) : state_(std::move(state)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        state_->icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return state_->icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The outer icon scales for the screen already: the made icon is
        // asked for exactly this many pixels.
        return state_->icon().pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return state_->icon().availableSizes(mode, state);
    }
    QString iconName() override { return state_->icon().name(); }
    // Not made for this: the icons deferred here are never null once made.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("tempovia.deferred"); }
    QIconEngine *clone() const override { return new DeferredIconEngine(state_); }

private:
    std::shared_ptr<DeferredIconState> state_;
};

} // namespace

QIcon deferred_icon(std::function<QIcon()> make)
{
    auto state = std::make_shared<DeferredIconState>();
    state->make = std::move(make);
    return QIcon(new DeferredIconEngine(std::move(state)));
}

QIcon deferred_embedded_icon(const char *b64)
{
    return deferred_icon([b64] { return QIcon(embedded_pixmap(b64)); });
}

QIcon deferred_standard_icon(QStyle::StandardPixmap which, const QWidget *widget)
{
    return deferred_icon([which, owner = QPointer<const QWidget>(widget)] {
        QStyle *style = owner ? owner->style() : QApplication::style();
        return style->standardIcon(which);
    });
}
