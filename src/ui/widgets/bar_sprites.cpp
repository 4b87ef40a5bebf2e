#include "ui/widgets/bar_sprites.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSteps = 8; // an eighth of a pixel
constexpr qsizetype kMaxKept = 2048; // a few megabytes at most

} // namespace

BarSprites &BarSprites::shared()
{
    static BarSprites sprites;
    return sprites;
}

const QImage &BarSprites::sprite(double phase, double width, int height, double radius, const QColor &color)
{
    const int phase_steps = std::clamp(static_cast<int>(std::lround(phase * kSteps)), 0, kSteps - 1);
    const int width_steps = std::clamp(static_cast<int>(std::lround(width * kSteps)), 0, int(kMaxWidth) * kSteps);
    const int radius_steps = std::clamp(static_cast<int>(std::lround(radius * kSteps)), 0, 255);
    const std::uint64_t key = (std::uint64_t(color.rgba()) << 32) | (std::uint64_t(width_steps) << 16) |
                              (std::uint64_t(phase_steps) << 13) | (std::uint64_t(radius_steps) << 5) |
                              std::uint64_t(std::clamp(height, 0, 31));
    const auto it = images_.constFind(key);
    if (it != images_.cend())
        return *it;

    if (images_.size() >= kMaxKept)
        images_.clear();
    const double x = double(phase_steps) / kSteps;
    const double w = double(width_steps) / kSteps;
    QImage image(int(std::ceil(x + w)) + 1, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(x, 0, w, height), radius, radius);
    painter.end();
    return *images_.insert(key, image);
}
